#include "transport/Ping.h"

#include "runtime/Strings.h"

#include <cstring>

TPing::TPing(const std::string& IcmpLibraryName) : Icmp_(std::make_unique<TICMP>(IcmpLibraryName)) {
    Icmp_->OnDisplay = [this](TICMP& Icmp, const std::string& Msg) {
        if (OnDisplay) OnDisplay(*this, Icmp, Msg);
    };
    Icmp_->OnEchoRequest = [this](TICMP& Icmp) {
        if (OnEchoRequest) OnEchoRequest(*this, Icmp);
    };
    Icmp_->OnEchoReply = [this](TICMP& Icmp, int Error) {
        if (OnEchoReply) OnEchoReply(*this, Icmp, Error);
    };
    Window_ =
        std::make_unique<TMessageWindow>([this](UINT Msg, WPARAM wParam, LPARAM lParam, LRESULT&) {
            return WndProc(Msg, wParam, lParam);
        });
}

TPing::~TPing() {
    Guarded("destructor TPing.Destroy", [this] { CancelDnsLookup(); });
    // The system may still write the answer of a cancelled look-up (Wine's cancel does not
    // stop it), and its message can no longer arrive: the buffers are left to it.
    for (auto& abandoned : Abandoned_)
        abandoned.second.release();
}

void TPing::BeginHostLookup(const std::string& HostName) {
    CancelDnsLookup();
    DnsResult_.clear();
    const unsigned long address = inet_addr(HostName.c_str());
    if (address != INADDR_NONE) {
        in_addr dotted{};
        dotted.s_addr = address;
        DnsResult_ = inet_ntoa(dotted);
        if (OnDnsLookupDone) OnDnsLookupDone(*this, 0);
        return;
    }
    // Each look-up gets its own buffer, so a late answer to a cancelled one cannot overwrite it.
    Pending_ = std::make_unique<THostEntBuffer>();
    DnsLookupHandle_ =
        WSAAsyncGetHostByName(Window_->Handle(), WM_ASYNCGETHOSTBYNAME, HostName.c_str(),
                              Pending_->Data, sizeof Pending_->Data);
    if (!DnsLookupHandle_) {
        Pending_.reset();
        throw Exception(
            Format("%s: can't start DNS lookup, error #%d", HostName.c_str(), WSAGetLastError()));
    }
}

void TPing::CancelDnsLookup() {
    if (!DnsLookupHandle_) return;
    if (WSACancelAsyncRequest(DnsLookupHandle_) != 0) {
        throw Exception(Format("WSACancelAsyncRequest failed, error #%d", WSAGetLastError()));
    }
    Abandoned_[DnsLookupHandle_] = std::move(Pending_);
    DnsLookupHandle_ = nullptr;
    if (OnDnsLookupDone) OnDnsLookupDone(*this, WSAEINTR);
}

bool TPing::WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (Msg != WM_ASYNCGETHOSTBYNAME) return false;
    const auto handle = reinterpret_cast<HANDLE>(wParam);
    // An answer to a look-up cancelled meanwhile may still arrive; only the pending one counts.
    if (handle != DnsLookupHandle_) {
        Abandoned_.erase(handle);
        return true;
    }
    DnsLookupHandle_ = nullptr;
    const std::unique_ptr<THostEntBuffer> answer = std::move(Pending_);
    const uint16_t error = WSAGETASYNCERROR(lParam);
    if (error == 0) {
        const auto* host = reinterpret_cast<const hostent*>(answer->Data);
        if (host->h_addr_list && host->h_addr_list[0]) {
            in_addr address{};
            std::memcpy(&address, host->h_addr_list[0], sizeof address);
            DnsResult_ = inet_ntoa(address);
        }
    }
    if (OnDnsLookupDone) OnDnsLookupDone(*this, error);
    return true;
}
