#include "transport/Icmp.h"

#include <algorithm>
#include <cstring>

namespace {

// Carried at the start of every echo payload, so a capture shows who sent the request.
constexpr char EchoIdentification[] = "Brio Downloader ICMP echo request for mirrors";
static_assert(sizeof(EchoIdentification) - 1 == 45);

// IcmpSendEcho wants room for one ICMP error message beyond the reply records and the
// echoed data; without these 8 bytes a 64-bit caller gets IP_BUF_TOO_SMALL.
constexpr size_t ReplySlack = 8;

template <class TFunction> TFunction DllFunction(HMODULE Module, const char* Name) {
    return reinterpret_cast<TFunction>(reinterpret_cast<void*>(GetProcAddress(Module, Name)));
}

} // namespace

TICMP::TICMP(const std::string& LibraryName) {
    WSADATA data;
    if (WSAStartup(0x0101, &data) != 0) throw TICMPException("Error initialising Winsock");
    WinsockStarted_ = true;
    try {
        hICMPdll = LoadLibraryA(LibraryName.c_str());
        if (!hICMPdll) throw TICMPException("Unable to register icmp.dll");
        IcmpCreateFile = DllFunction<TIcmpCreateFile>(hICMPdll, "IcmpCreateFile");
        IcmpCloseHandle = DllFunction<TIcmpCloseHandle>(hICMPdll, "IcmpCloseHandle");
        IcmpSendEcho = DllFunction<TIcmpSendEcho>(hICMPdll, "IcmpSendEcho");
        if (!IcmpCreateFile || !IcmpCloseHandle || !IcmpSendEcho) {
            throw TICMPException("Error loading dll functions");
        }
        hICMP = IcmpCreateFile();
        if (hICMP == INVALID_HANDLE_VALUE) throw TICMPException("Unable to get ping handle");
    } catch (...) {
        if (hICMPdll) FreeLibrary(hICMPdll);
        WSACleanup();
        throw;
    }
}

TICMP::~TICMP() {
    if (hICMP != INVALID_HANDLE_VALUE) IcmpCloseHandle(hICMP);
    FreeLibrary(hICMPdll);
    if (WinsockStarted_) WSACleanup();
}

void TICMP::SetAddress(const std::string& Value) {
    if (Value == Address_) return;
    Address_ = Value;
    AddrResolved_ = false;
}

void TICMP::Display(const std::string& Msg) {
    if (OnDisplay) OnDisplay(*this, Msg);
}

void TICMP::Resolve() {
    IPAddress_ = inet_addr(Address_.c_str());
    if (IPAddress_ == INADDR_NONE) {
        const hostent* host = gethostbyname(Address_.c_str());
        if (!host || !host->h_addr_list || !host->h_addr_list[0]) {
            LastError_ = WSAGetLastError();
            Display("Unable to resolve " + Address_);
            return;
        }
        std::memcpy(&IPAddress_, host->h_addr_list[0], sizeof IPAddress_);
        HostName_ = host->h_name;
    } else {
        HostName_ = Address_;
    }
    in_addr address{};
    address.s_addr = IPAddress_;
    HostIP_ = inet_ntoa(address);
    AddrResolved_ = true;
}

int TICMP::Ping() {
    LastError_ = 0;
    if (!AddrResolved_) Resolve();
    if (!AddrResolved_ || IPAddress_ == INADDR_NONE) {
        // A host that does not resolve ends the ping here instead of waiting for an echo.
        LastError_ = ErrorInvalidHost;
        Display("Invalid host address");
        return 0;
    }

    const size_t size = static_cast<WORD>(Size_);
    std::vector<char> request(size, ' ');
    std::copy_n(EchoIdentification, std::min(size, sizeof(EchoIdentification) - 1),
                request.begin());
    ReplyBuffer_.assign(size + sizeof(ICMP_ECHO_REPLY) + ReplySlack, 0);

    if (OnEchoRequest) OnEchoRequest(*this);

    IP_OPTION_INFORMATION options{};
    options.Ttl = static_cast<UCHAR>(TTL_);
    options.Flags = static_cast<UCHAR>(Flags_);

    int result = static_cast<int>(IcmpSendEcho(
        hICMP, IPAddress_, request.data(), static_cast<WORD>(size), &options, ReplyBuffer_.data(),
        static_cast<DWORD>(ReplyBuffer_.size()), static_cast<DWORD>(Timeout_)));
    LastError_ = static_cast<int>(GetLastError());
    std::memcpy(&Reply_, ReplyBuffer_.data(), sizeof Reply_);
    // An ICMP error message (unreachable, TTL expired) is counted by IcmpSendEcho as a
    // reply, but the host never answered: its round-trip time would rank a dead mirror
    // first.
    if (result > 0 && Reply_.Status != IP_SUCCESS) {
        LastError_ = static_cast<int>(Reply_.Status);
        result = 0;
    }

    if (OnEchoReply) OnEchoReply(*this, result);
    return result;
}
