#include "transport/WSocketResolve.h"

#include "runtime/Strings.h"
#include "transport/Winsock.h"

#include <cstring>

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

bool TAsyncHostLookup::StartByName(HWND window, UINT message, const std::string& name) {
    const HANDLE request = Winsock::WSAAsyncGetHostByName(window, message, name.c_str(),
                                                          buffer_.data(), int(buffer_.size()));
    handle_ = reinterpret_cast<uintptr_t>(request);
    return request != nullptr;
}

bool TAsyncHostLookup::StartByAddr(HWND window, UINT message, uint32_t address) {
    const HANDLE request =
        Winsock::WSAAsyncGetHostByAddr(window, message, reinterpret_cast<const char*>(&address), 4,
                                       PF_INET, buffer_.data(), int(buffer_.size()));
    handle_ = reinterpret_cast<uintptr_t>(request);
    return request != nullptr;
}

bool TAsyncHostLookup::Cancel() {
    const uintptr_t handle = handle_;
    handle_ = 0;
    return Winsock::WSACancelAsyncRequest(reinterpret_cast<HANDLE>(handle)) != SOCKET_ERROR;
}

bool TAsyncHostLookup::TakeAnswer(WPARAM wParam) {
    if (handle_ == 0 || static_cast<uintptr_t>(wParam) != handle_) return false;
    handle_ = 0;
    return true;
}

std::vector<std::string> TAsyncHostLookup::Addresses() const {
    std::vector<std::string> addresses;
    const auto* entry = reinterpret_cast<const hostent*>(buffer_.data());
    for (char** addr = entry->h_addr_list; addr && *addr; ++addr) {
        uint32_t value;
        std::memcpy(&value, *addr, sizeof value);
        addresses.push_back(WSocketDottedText(value));
    }
    return addresses;
}

std::string TAsyncHostLookup::OfficialName() const {
    const auto* entry = reinterpret_cast<const hostent*>(buffer_.data());
    return entry->h_name ? entry->h_name : "";
}
