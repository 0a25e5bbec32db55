/*
 * Turns a Windows error code into an exception whose message joins the code and the system's text
 * for it; SysErrorMessage supplies that text, and RaiseLastOSError passes on the calling thread's
 * last error.
 */
#include "runtime/OSError.h"

std::string SysErrorMessage(DWORD errorCode) {
    char* text = nullptr;
    const DWORD length =
        FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                           FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ARGUMENT_ARRAY,
                       nullptr, errorCode, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = length ? std::string(text, length) : std::string();
    if (text) LocalFree(text);
    // System texts end in a line break and sometimes a space, so trimming them makes the thrown
    // message end at its text.
    while (!message.empty() &&
           (message.back() == '\r' || message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    return message;
}

void RaiseLastOSError() {
    RaiseOSError(GetLastError());
}

void RaiseOSError(DWORD errorCode) {
    throw EOSError(errorCode, "System Error.  Code: " + std::to_string(errorCode) + ".\r\n" +
                                  SysErrorMessage(errorCode));
}
