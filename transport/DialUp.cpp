#include "transport/DialUp.h"

#include "runtime/Application.h"
#include "runtime/Exception.h"

#include <algorithm>
#include <vector>

namespace {

using TRasEnumConnections = DWORD(WINAPI*)(LPRASCONNA, LPDWORD, LPDWORD);
using TRasEnumEntries = DWORD(WINAPI*)(LPCSTR, LPCSTR, LPRASENTRYNAMEA, LPDWORD, LPDWORD);
using TRasGetConnectStatus = DWORD(WINAPI*)(HRASCONN, LPRASCONNSTATUSA);
using TRasGetErrorString = DWORD(WINAPI*)(UINT, LPSTR, DWORD);
using TRasHangUp = DWORD(WINAPI*)(HRASCONN);

constexpr int MaxEnumerated = 100;
constexpr size_t MaxErrorTextLength = 100;
// How often the hang-up asks whether the connection is gone, at most.
constexpr DWORD HangUpPollMs = 25;

template <class TFunction> TFunction RasFunction(TRasLibrary& Library, const char* Name) {
    return reinterpret_cast<TFunction>(reinterpret_cast<void*>(Library.Function(Name)));
}

DWORD GetConnectStatus(TRasLibrary& Library, HRASCONN Handle, RASCONNSTATUSA& Status) {
    Status = {};
    Status.dwSize = sizeof(RASCONNSTATUSA);
    return RasFunction<TRasGetConnectStatus>(Library, "RasGetConnectStatus")(Handle, &Status);
}

} // namespace

TRasLibrary::TRasLibrary(std::string RasName, std::string FallbackName)
    : RasName_(std::move(RasName)), FallbackName_(std::move(FallbackName)) {}

TRasLibrary::~TRasLibrary() {
    // The system's own library stays for the process; only the old fallback is released.
    if (Mode_ == TMode::Rnaph) FreeLibrary(Module_);
}

TRasLibrary& TRasLibrary::Process() {
    static TRasLibrary library;
    return library;
}

FARPROC TRasLibrary::Find(const std::string& Name, bool WithSuffix) const {
    if (WithSuffix) {
        if (FARPROC entry = GetProcAddress(Module_, (Name + "A").c_str())) return entry;
    }
    return GetProcAddress(Module_, Name.c_str());
}

FARPROC TRasLibrary::Function(const std::string& Name) {
    if (Mode_ == TMode::NotLoaded) {
        HMODULE ras = LoadLibraryA(RasName_.c_str());
        if (!ras) throw Exception("Error opening rasapi.dll");
        Module_ = ras;
        if (FARPROC entry = Find(Name, true)) {
            Mode_ = TMode::Rasapi32;
            return entry;
        }
        Module_ = nullptr;
        FreeLibrary(ras);
        HMODULE rnaph = LoadLibraryA(FallbackName_.c_str());
        if (!rnaph) throw Exception("Error opening rnaph.dll");
        Module_ = rnaph;
        Mode_ = TMode::Rnaph;
    }
    FARPROC entry = Find(Name, Mode_ == TMode::Rasapi32);
    if (!entry) throw Exception("Function " + Name + " not found!");
    return entry;
}

TDialUp::TDialUp(TRasLibrary& Library)
    : Library_(Library), Entries_(std::make_unique<TStringList>()),
      DUNA_(std::make_unique<TStringList>()) {
    AsyncTimer = std::make_unique<TTimer>();
    AsyncTimer->SetEnabled(false);
    AsyncTimer->SetInterval(1);
    AsyncTimer->OnTimer = [this](TTimer*) {
        Guarded("procedure TDialUp.AsyncTimerTimer", [this] { AsyncTimerTimer(); });
    };
    ReadConnectionSpeed();
}

TDialUp::~TDialUp() {
    *Alive_ = false;
}

int TDialUp::ListEntries() {
    Entries_->Clear();
    std::vector<RASENTRYNAMEA> names(MaxEnumerated);
    names[0].dwSize = sizeof(RASENTRYNAMEA);
    DWORD bytes = static_cast<DWORD>(names.size() * sizeof(RASENTRYNAMEA));
    DWORD count = 0;
    const DWORD result = RasFunction<TRasEnumEntries>(Library_, "RasEnumEntries")(
        nullptr, nullptr, names.data(), &bytes, &count);
    if (result != 0) return static_cast<int>(result);
    count = std::min<DWORD>(count, MaxEnumerated);
    for (DWORD i = 0; i < count; ++i) {
        const std::string name = names[i].szEntryName;
        Entries_->Add(name);
        if (OnEntryGet) OnEntryGet(*this, name);
    }
    return 0;
}

int TDialUp::FindActiveConnection() {
    std::vector<RASCONNA> connections(MaxEnumerated);
    connections[0].dwSize = sizeof(RASCONNA);
    DWORD bytes = static_cast<DWORD>(connections.size() * sizeof(RASCONNA));
    DWORD count = 0;
    const DWORD result = RasFunction<TRasEnumConnections>(Library_, "RasEnumConnections")(
        connections.data(), &bytes, &count);
    if (result != 0) return static_cast<int>(result);
    count = std::min<DWORD>(count, MaxEnumerated);
    const std::shared_ptr<const bool> alive = Alive_;
    for (DWORD i = 0; i < count && *alive; ++i) {
        const RASCONNA& connection = connections[i];
        RASCONNSTATUSA status;
        GetConnectStatus(Library_, connection.hrasconn, status);
        const std::string text = StatusText(status.rasconnstate, static_cast<int>(status.dwError));
        if (OnActiveConnection) {
            OnActiveConnection(*this, connection.hrasconn, status, text, connection.szEntryName,
                               connection.szDeviceType, connection.szDeviceName);
        }
    }
    return static_cast<int>(result);
}

int TDialUp::HangUpConnection(HRASCONN Handle) {
    const DWORD result = RasFunction<TRasHangUp>(Library_, "RasHangUp")(Handle);
    if (result != 0) return static_cast<int>(result);
    // RasHangUp returns before the port is closed; the connection is gone only when its
    // status query fails with ERROR_INVALID_HANDLE. Some services never get there (Wine
    // answers every handle), so the wait is bounded.
    // The messages handled meanwhile may free this component (the program closing): from
    // here on only locals are used, and the wait ends when that happens.
    TRasLibrary& library = Library_;
    const std::shared_ptr<const bool> alive = Alive_;
    const ULONGLONG deadline = GetTickCount64() + HangUpTimeout_;
    for (;;) {
        RASCONNSTATUSA status;
        if (GetConnectStatus(library, Handle, status) == ERROR_INVALID_HANDLE) return 0;
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline) return HangUpTimedOut;
        const DWORD wait = static_cast<DWORD>(std::min<ULONGLONG>(HangUpPollMs, deadline - now));
        MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        Application().ProcessMessages();
        if (!*alive) return HangUpTimedOut;
    }
}

void TDialUp::ReadConnectionSpeed() {
    // The adapters' speeds are read from the performance statistics keys that only the
    // Windows 9x family keeps (HKEY_DYN_DATA); a 64-bit program never runs there, so there
    // is nothing to read and DUNA stays as it is.
}

std::string TDialUp::StatusText(int State, int Error) {
    if (Error == 0) return DialUpStateText(State, Language_);
    // A generous buffer: the service fails outright when its text does not fit.
    char buffer[512] = {};
    const DWORD result = RasFunction<TRasGetErrorString>(Library_, "RasGetErrorString")(
        static_cast<UINT>(Error), buffer, sizeof buffer);
    if (result != 0) return {};
    std::string text = buffer;
    if (text.size() > MaxErrorTextLength) text.resize(MaxErrorTextLength);
    return text;
}

void TDialUp::AsyncTimerTimer() {
    AsyncTimer->SetEnabled(false);
    if (!AsyncPending) return;
    const std::string text = StatusText(AsyncState, AsyncError);
    if (OnAsyncEvent) OnAsyncEvent(*this, AsyncState, AsyncError, text);
    AsyncPending = false;
}
