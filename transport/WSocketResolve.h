#pragma once
// Host, port and protocol texts turned into numbers (blocking, through Winsock 1.1), and the
// asynchronous host look-up that answers by a message to a window. GUI thread only.
#include "runtime/WinApi.h"
#include "transport/SocketTexts.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// IPv4 address in network order; throws ESocketException.
uint32_t WSocketResolveHost(const std::string& host);
// Port in host order; throws ESocketException.
int WSocketResolvePort(const std::string& port, const std::string& proto);
int WSocketResolveProto(const std::string& proto);
// The dotted text of an address in network order.
std::string WSocketDottedText(uint32_t address);

// One look-up at a time, by name (WSAAsyncGetHostByName) or by address
// (WSAAsyncGetHostByAddr); the answer is a message whose wParam is the look-up's handle.
class TAsyncHostLookup {
  public:
    bool Pending() const { return handle_ != 0; }
    // False when Winsock refused to start it (WSAGetLastError says why).
    bool StartByName(HWND window, UINT message, const std::string& name);
    bool StartByAddr(HWND window, UINT message, uint32_t address);
    // False when Winsock refused; the look-up is forgotten either way.
    bool Cancel();
    // True when the message answers the pending look-up, which is then over.
    bool TakeAnswer(WPARAM wParam);
    // Of the answer taken: every address as dotted text, or the host's official name.
    std::vector<std::string> Addresses() const;
    std::string OfficialName() const;

  private:
    alignas(8) std::array<char, 1025> buffer_{}; // the host entry Winsock writes
    uintptr_t handle_ = 0;
};
