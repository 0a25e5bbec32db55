/*
 * Wraps Windows shell, GDI, security and kernel calls in small helpers that share no state and
 * need no order of calls. Most run their body inside Guarded and return a default set before it
 * (-1, null, false or 0), so an early return from the body leaves that default. Handles and GDI
 * objects they open are closed before they return, except the bitmap handed to the caller.
 */
#include "engine/GeneralFunctions.h"

#include "runtime/Exception.h"

int GetFileIconIndex(const std::string& FileName) {
    int result = -1;
    Guarded("function GetFileIconIndex(FileName: string): integer", [&] {
        SHFILEINFOA info{};
        // SHGFI_USEFILEATTRIBUTES asks by the name alone, so files not yet downloaded get
        // the icon of their type.
        if (SHGetFileInfoA(FileName.c_str(), FILE_ATTRIBUTE_NORMAL, &info, sizeof(info),
                           SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES))
            result = info.iIcon;
    });
    return result;
}

HBITMAP GetFileIconBitmap(const std::string& FileName, COLORREF Background) {
    HBITMAP result = nullptr;
    Guarded("function GetFileIconBitmap(FileName: string): TBitmap", [&] {
        HICON small = nullptr;
        // ExtractIconExA returns how many icons it extracted; one small icon is asked for at index
        // 0 and no large one, and a zero count or null handle gives null.
        if (ExtractIconExA(FileName.c_str(), 0, nullptr, &small, 1) == 0 || !small) return;
        // The bitmap is square at the system's small-icon width, so the icon drawn at that size
        // fills it exactly.
        const int size = GetSystemMetrics(SM_CXSMICON);
        HDC screen = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screen);
        result = CreateCompatibleBitmap(screen, size, size);
        // The DC's previous bitmap is put back before DeleteDC, which leaves result free for the
        // caller to select into another DC.
        HGDIOBJ previous = SelectObject(memory, result);
        const RECT all{0, 0, size, size};
        HBRUSH brush = CreateSolidBrush(Background);
        // The fill comes first because the bitmap has no mask: the icon's transparent pixels take
        // the Background colour.
        FillRect(memory, &all, brush);
        DeleteObject(brush);
        DrawIconEx(memory, 0, 0, small, size, size, 0, nullptr, DI_NORMAL);
        SelectObject(memory, previous);
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);
        DestroyIcon(small);
    });
    return result;
}

void ForceForegroundWindow(HWND Handle) {
    Guarded("procedure ForceForegroundWindow(hwnd: THandle)", [&] {
        // SetForegroundWindow is refused while another thread owns the foreground, unless
        // this thread shares that thread's input state for the moment of the call.
        const DWORD foreground = GetWindowThreadProcessId(GetForegroundWindow(), nullptr);
        const DWORD own = GetCurrentThreadId();
        // Attaching a thread to its own input fails, so the attach is skipped when this thread
        // already owns the foreground, and the detach below runs only after an attach that
        // succeeded.
        const bool attached = foreground != own && AttachThreadInput(own, foreground, TRUE);
        SetForegroundWindow(Handle);
        BringWindowToTop(Handle);
        if (attached) AttachThreadInput(own, foreground, FALSE);
    });
}

bool SetPrivilege(const std::string& privilegeName, bool enable) {
    bool result = false;
    Guarded("function TWinReboot.SetPrivilege(privilegeName: string; enable: boolean): boolean",
            [&] {
                HANDLE token = nullptr;
                if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY,
                                      &token))
                    return;
                TOKEN_PRIVILEGES privileges{};
                privileges.PrivilegeCount = 1;
                if (LookupPrivilegeValueA(nullptr, privilegeName.c_str(),
                                          &privileges.Privileges[0].Luid)) {
                    // Attributes of 0 clear the enabled flag, which disables the privilege.
                    privileges.Privileges[0].Attributes = enable ? SE_PRIVILEGE_ENABLED : 0;
                    // AdjustTokenPrivileges succeeds even when it assigned nothing; only
                    // GetLastError tells ERROR_NOT_ALL_ASSIGNED.
                    result = AdjustTokenPrivileges(token, FALSE, &privileges, sizeof(privileges),
                                                   nullptr, nullptr) &&
                             GetLastError() == ERROR_SUCCESS;
                }
                CloseHandle(token);
            });
    return result;
}

int64_t FileSizeOf(const std::string& FileName) {
    int64_t result = 0;
    Guarded("function FileSizeOf(FileName: string): integer", [&] {
        // A part file being written by its part downloader is open for writing; sharing
        // read and write lets the size be read meanwhile.
        HANDLE file = CreateFileA(FileName.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return;
        LARGE_INTEGER size{};
        if (GetFileSizeEx(file, &size)) result = size.QuadPart;
        CloseHandle(file);
    });
    return result;
}

uint32_t GetTicks() {
    // The count is 32-bit, but the difference of two readings taken as uint32_t stays right across
    // one wrap.
    return GetTickCount();
}

std::string GetProgramFileName() {
    std::string path(MAX_PATH, '\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        // A truncated path returns the full buffer size, so only a shorter length is a whole path;
        // otherwise the buffer doubles (260, then 520) and the call repeats. A failure returns 0
        // and gives an empty string.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}
