#pragma once
// Failures of the operating system as exceptions: the system's text for an error code and
// the exception that carries the code. Any thread.
#include "runtime/Exception.h"
#include "runtime/WinApi.h"

#include <string>

class EOSError : public Exception {
  public:
    EOSError(DWORD errorCode, const std::string& message)
        : Exception(message), errorCode_(errorCode) {}
    DWORD ErrorCode() const { return errorCode_; }

  private:
    DWORD errorCode_;
};

// The system's message for an error code without its trailing line break; "" when the
// system has none.
std::string SysErrorMessage(DWORD errorCode);

// Throws EOSError for GetLastError(): "System Error.  Code: <n>.\r\n<text>".
[[noreturn]] void RaiseLastOSError();
[[noreturn]] void RaiseOSError(DWORD errorCode);
