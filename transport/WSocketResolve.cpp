#include "transport/WSocketResolve.h"

#include "runtime/MessageWindow.h"
#include "runtime/Strings.h"
#include "transport/Winsock.h"

#include <cstring>
#include <map>
#include <memory>
#include <utility>

uint32_t WSocketResolveHost(const std::string& host) {
    if (host.empty() || host.size() > 256)
        throw ESocketException("WSocketResolveHost: '" + host + "' Invalid Hostname.");
    const std::string trimmed = Trim(host);
    if (WSocketIsDottedIP(trimmed)) {
        const unsigned long addr = Winsock::inet_addr(trimmed.c_str());
        if (addr == INADDR_NONE && trimmed != "255.255.255.255")
            throw ESocketException("WSocketResolveHost: '" + host + "' Invalid IP address.");
        return static_cast<uint32_t>(addr);
    }
    const hostent* entry = Winsock::gethostbyname(host.c_str());
    if (!entry || !entry->h_addr_list || !entry->h_addr_list[0])
        throw ESocketException(
            Format("WSocketResolveHost: Cannot convert host address '%s', Error #%d", host.c_str(),
                   Winsock::WSAGetLastError()));
    uint32_t addr;
    std::memcpy(&addr, entry->h_addr_list[0], sizeof addr);
    return addr;
}

int WSocketResolvePort(const std::string& port, const std::string& proto) {
    if (port.empty() || port.size() >= 32)
        throw ESocketException("WSocketResolvePort: Invalid Port.");
    if (proto.empty() || proto.size() >= 32)
        throw ESocketException("WSocketResolvePort: Invalid Proto.");
    if (const auto number = WSocketPortNumber(port)) return *number;
    const servent* service = Winsock::getservbyname(Trim(port).c_str(), Trim(proto).c_str());
    if (!service)
        throw ESocketException(Format("WSocketResolvePort: Cannot convert port '%s', Error #%d",
                                      port.c_str(), Winsock::WSAGetLastError()));
    return Winsock::ntohs(static_cast<u_short>(service->s_port));
}

int WSocketResolveProto(const std::string& proto) {
    if (proto.empty() || proto.size() >= 32)
        throw ESocketException("WSocketResolveProto: Invalid Protocol.");
    if (const auto number = WSocketPortNumber(proto)) return *number;
    const protoent* entry = Winsock::getprotobyname(Trim(proto).c_str());
    if (!entry)
        throw ESocketException(
            Format("WSocketResolveProto: Cannot convert protocol '%s', Error #%d", proto.c_str(),
                   Winsock::WSAGetLastError()));
    return entry->p_proto;
}

std::string WSocketDottedText(uint32_t address) {
    in_addr addr;
    addr.s_addr = address;
    const char* text = Winsock::inet_ntoa(addr);
    return text ? text : "";
}

namespace {

// Whether Winsock writes and sends nothing for a look-up it cancelled, as Windows does. Wine's
// builtin library says it cancelled and answers all the same (Wine 8), so there the buffer
// and the library wait for that answer. Wine marks its builtin modules behind the DOS header.
bool CancelStopsTheAnswer() {
    static constexpr char WineBuiltin[] = "Wine builtin DLL";
    const HMODULE library = GetModuleHandleA("wsock32.dll");
    return !library ||
           std::memcmp(reinterpret_cast<const char*>(library) + sizeof(IMAGE_DOS_HEADER),
                       WineBuiltin, sizeof WineBuiltin - 1) != 0;
}

} // namespace

// The answers of every look-up of a thread come to one window that outlives the sockets;
// it owns the buffers Winsock writes them into.
class TLookupAnswers {
  public:
    static TLookupAnswers& OfThread() {
        thread_local TLookupAnswers answers;
        return answers;
    }

    ~TLookupAnswers() {
        // The thread ends: a late answer may still be written, so its buffer is left to it.
        for (auto& entry : entries_)
            entry.second.Buffer.release();
    }

    // Starts a look-up through start(window, message, buffer, size) whose answer goes on to
    // window as message; its handle, 0 when Winsock refused.
    template <class Start>
    uintptr_t Begin(TAsyncHostLookup& owner, HWND window, UINT message, Start&& start) {
        auto buffer = std::make_unique<THostEntBuffer>();
        const HANDLE request = start(window_.Handle(), WM_LOOKUP_ANSWER, buffer->Data,
                                     static_cast<int>(sizeof buffer->Data));
        const auto handle = reinterpret_cast<uintptr_t>(request);
        if (handle == 0) return 0;
        // No message is handled before this entry exists: the answer is posted.
        entries_[handle] = {std::move(buffer), &owner, window, message};
        Winsock::AddLookup();
        return handle;
    }

    void Abandon(uintptr_t handle) {
        const auto found = entries_.find(handle);
        if (found != entries_.end()) found->second.Owner = nullptr;
    }

    // A look-up that no answer will end: its buffer and its hold on the library go now.
    void Cancelled(uintptr_t handle) {
        const auto found = entries_.find(handle);
        if (found == entries_.end()) return;
        entries_.erase(found);
        Winsock::RemoveLookup();
    }

  private:
    static constexpr UINT WM_LOOKUP_ANSWER = WM_USER + 1;

    struct THostEntBuffer {
        alignas(hostent) char Data[MAXGETHOSTSTRUCT];
    };
    struct TEntry {
        std::unique_ptr<THostEntBuffer> Buffer;
        TAsyncHostLookup* Owner = nullptr; // none once abandoned
        HWND Window = nullptr;
        UINT Message = 0;
    };

    TLookupAnswers()
        : window_([this](UINT message, WPARAM wParam, LPARAM lParam, LRESULT&) {
              if (message != WM_LOOKUP_ANSWER) return false;
              Answered(wParam, lParam);
              return true;
          }) {}

    void Answered(WPARAM wParam, LPARAM lParam) {
        const auto found = entries_.find(static_cast<uintptr_t>(wParam));
        if (found == entries_.end()) return;
        const TEntry entry = std::move(found->second);
        entries_.erase(found);
        if (entry.Owner) {
            if (WSAGETASYNCERROR(lParam) == 0) Read(*entry.Owner, *entry.Buffer);
            SendMessageA(entry.Window, entry.Message, wParam, lParam);
        }
        // Last, so that the library outlives whatever the owner's handler does with it.
        Winsock::RemoveLookup();
    }

    static void Read(TAsyncHostLookup& owner, const THostEntBuffer& buffer) {
        const auto* entry = reinterpret_cast<const hostent*>(buffer.Data);
        owner.addresses_.clear();
        for (char** addr = entry->h_addr_list; addr && *addr; ++addr) {
            uint32_t value;
            std::memcpy(&value, *addr, sizeof value);
            owner.addresses_.push_back(WSocketDottedText(value));
        }
        owner.officialName_ = entry->h_name ? entry->h_name : "";
    }

    TMessageWindow window_;
    std::map<uintptr_t, TEntry> entries_;
};

TAsyncHostLookup::~TAsyncHostLookup() {
    Abandon();
}

void TAsyncHostLookup::Abandon() {
    if (handle_ != 0) TLookupAnswers::OfThread().Abandon(std::exchange(handle_, 0));
}

bool TAsyncHostLookup::StartByName(HWND window, UINT message, const std::string& name) {
    Abandon();
    handle_ = TLookupAnswers::OfThread().Begin(
        *this, window, message, [&](HWND to, UINT answer, char* buffer, int length) {
            return Winsock::WSAAsyncGetHostByName(to, answer, name.c_str(), buffer, length);
        });
    return handle_ != 0;
}

bool TAsyncHostLookup::StartByAddr(HWND window, UINT message, uint32_t address) {
    Abandon();
    handle_ = TLookupAnswers::OfThread().Begin(
        *this, window, message, [&](HWND to, UINT answer, char* buffer, int length) {
            return Winsock::WSAAsyncGetHostByAddr(
                to, answer, reinterpret_cast<const char*>(&address), 4, PF_INET, buffer, length);
        });
    return handle_ != 0;
}

bool TAsyncHostLookup::Cancel() {
    const uintptr_t handle = handle_;
    Abandon();
    if (Winsock::WSACancelAsyncRequest(reinterpret_cast<HANDLE>(handle)) == SOCKET_ERROR)
        return false;
    if (CancelStopsTheAnswer()) TLookupAnswers::OfThread().Cancelled(handle);
    return true;
}

bool TAsyncHostLookup::TakeAnswer(WPARAM wParam) {
    if (handle_ == 0 || static_cast<uintptr_t>(wParam) != handle_) return false;
    handle_ = 0;
    return true;
}
