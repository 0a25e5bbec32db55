#pragma once
// Exceptions of the runtime and the rule that keeps them inside: a routine's body runs
// under Guarded(), which reports anything it throws with the routine's signature text and
// returns normally. Portable.
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// A text that is not a number, a date or another value it was read as.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// Where reports go. The default writes to the debugger output and shows nothing to the user;
// tests install their own to see what was reported. Returns the previous sink.
using TErrorSink = std::function<void(const std::string& signature, const std::string& message)>;
TErrorSink SetErrorSink(TErrorSink sink);

// Reports a failure in the routine named by its signature text, e.g. "procedure TDownloader.Pause".
void ReportError(const std::string& signature, const std::string& message = {});

// Reports the exception in flight (call it only inside a catch block).
void ReportCurrentException(const std::string& signature);

// Runs body; anything it throws is reported under signature and dropped.
// Returns false when the body threw.
template <class Body> bool Guarded(const char* signature, Body&& body) noexcept {
    try {
        std::forward<Body>(body)();
        return true;
    } catch (...) {
        ReportCurrentException(signature);
        return false;
    }
}
