#pragma once
// The general functions that need Windows: file-type icons, bringing a window to the front,
// the shut-down privilege, file sizes, ticks and the program's own path. Windows only.
#include "runtime/WinApi.h"

#include <cstdint>
#include <string>

// Index in the system image list of the icon for the name's file type; the file need not
// exist. -1 when the shell has none.
int GetFileIconIndex(const std::string& FileName);
// The file's first small icon drawn on Background into a new 16x16 bitmap that the caller
// frees with DeleteObject; null when the file holds no icon.
HBITMAP GetFileIconBitmap(const std::string& FileName, COLORREF Background);
// Brings the window to the front even while another program has the focus.
void ForceForegroundWindow(HWND Handle);
// Enables or disables a privilege of the process token; true on success.
bool SetPrivilege(const std::string& privilegeName, bool enable);
// The size of the file, opened for reading with sharing allowed; 0 when it cannot be opened.
int64_t FileSizeOf(const std::string& FileName);
// Milliseconds since Windows started, for time-outs (wraps after 49.7 days).
uint32_t GetTicks();
// The full path of the running program file.
std::string GetProgramFileName();
