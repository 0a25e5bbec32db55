#pragma once
// Host, port and protocol texts turned into numbers (blocking, through Winsock 1.1), and the
// asynchronous host look-up that answers by a message to a window. GUI thread only.
#include "runtime/WinApi.h"
#include "transport/SocketTexts.h"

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
// (WSAAsyncGetHostByAddr); its answer is forwarded, sent to the window given, as the message
// given, whose wParam is the look-up's handle. Winsock writes the answer into a buffer of the
// look-up's own that lives until the answer has arrived, also when the look-up was cancelled
// or this object is gone: a cancelled look-up may still write it (Wine's cancel does not stop
// it). Until then the socket library stays loaded. One thread per object.
class TAsyncHostLookup {
  public:
    TAsyncHostLookup() = default;
    ~TAsyncHostLookup();
    TAsyncHostLookup(const TAsyncHostLookup&) = delete;
    TAsyncHostLookup& operator=(const TAsyncHostLookup&) = delete;

    bool Pending() const { return handle_ != 0; }
    // False when Winsock refused to start it (WSAGetLastError says why).
    bool StartByName(HWND window, UINT message, const std::string& name);
    bool StartByAddr(HWND window, UINT message, uint32_t address);
    // False when Winsock refused; the look-up is forgotten either way.
    bool Cancel();
    // True when the message answers the pending look-up, which is then over.
    bool TakeAnswer(WPARAM wParam);
    // Of the answer taken: every address as dotted text, or the host's official name.
    const std::vector<std::string>& Addresses() const { return addresses_; }
    const std::string& OfficialName() const { return officialName_; }

  private:
    friend class TLookupAnswers;

    void Abandon();

    uintptr_t handle_ = 0;
    std::vector<std::string> addresses_;
    std::string officialName_;
};
