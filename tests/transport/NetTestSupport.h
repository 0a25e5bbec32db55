#pragma once
// Helpers of the socket and HTTP tests under Wine: the message pump, and a small fake server
// on 127.0.0.1 that plays a script per connection on a thread of its own with plain blocking
// Winsock 2 (so it shares nothing with the code under test).
#include "runtime/WinApi.h"
#include "tests/support/Pump.h"

#include <malloc.h>
#include <winsock2.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The bytes in use on the C runtime's heap, which the clients allocate from.
inline size_t HeapBytesInUse() {
    const HANDLE heap = reinterpret_cast<HANDLE>(_get_heap_handle());
    size_t used = 0;
    HeapLock(heap);
    PROCESS_HEAP_ENTRY entry{};
    while (HeapWalk(heap, &entry))
        if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) used += entry.cbData;
    HeapUnlock(heap);
    return used;
}

// The heap bytes that Count - 1 more objects of the kind take once the first is made.
template <class T> size_t HeapBytesOfMore(int Count) {
    std::vector<std::unique_ptr<T>> objects;
    objects.push_back(std::make_unique<T>());
    const size_t before = HeapBytesInUse();
    for (int i = 1; i < Count; ++i)
        objects.push_back(std::make_unique<T>());
    return HeapBytesInUse() - before;
}

// Everything the peer sends until it closes (or the limit).
inline std::string ReceiveAll(SOCKET s, size_t limit = SIZE_MAX) {
    std::string data;
    char buffer[65536];
    for (int n; data.size() < limit && (n = recv(s, buffer, sizeof buffer, 0)) > 0;)
        data.append(buffer, static_cast<size_t>(n));
    return data;
}

// Reads up to and including the empty line that ends a request header.
inline std::string ReceiveRequest(SOCKET s) {
    std::string data;
    char c;
    while (data.find("\r\n\r\n") == std::string::npos && recv(s, &c, 1, 0) == 1)
        data += c;
    return data;
}

// Binds the socket to a free port of 127.0.0.1, chosen by the system, and returns it.
inline int BindLoopback(SOCKET s) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = inet_addr("127.0.0.1");
    bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    int length = sizeof addr;
    getsockname(s, reinterpret_cast<sockaddr*>(&addr), &length);
    return ntohs(addr.sin_port);
}

inline void SendAll(SOCKET s, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        const int n = send(s, data.data() + sent, static_cast<int>(data.size() - sent), 0);
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
    }
}

class TFakeServer {
  public:
    using TScript = std::function<void(SOCKET connection, int index)>;

    explicit TFakeServer(TScript script) : script_(std::move(script)) {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        port_ = BindLoopback(listener_);
        listen(listener_, 16);
        thread_ = std::thread([this] {
            for (int index = 0;; ++index) {
                const SOCKET connection = accept(listener_, nullptr, nullptr);
                if (connection == INVALID_SOCKET) return;
                workers_.emplace_back([this, connection, index] {
                    script_(connection, index);
                    closesocket(connection);
                });
            }
        });
    }
    ~TFakeServer() {
        closesocket(listener_);
        thread_.join();
        for (auto& worker : workers_)
            worker.join();
        WSACleanup();
    }
    std::string Port() const { return std::to_string(port_); }

  private:
    TScript script_;
    SOCKET listener_;
    int port_ = 0;
    std::thread thread_;
    std::vector<std::thread> workers_;
};
