/*
 * Keeps one process-wide error sink behind a mutex and sends reports to it. SetErrorSink swaps the
 * sink under the lock and puts the default back when given an empty function. ReportError copies
 * the sink under the lock and calls the copy after releasing it, so a sink may itself call
 * SetErrorSink without deadlocking.
 */
#include "runtime/Exception.h"

#include <exception>
#include <mutex>

#ifdef _WIN32
#include "runtime/WinApi.h"
#endif

namespace {

void DefaultSink(const std::string& signature, const std::string& message) {
#ifdef _WIN32
    const std::string line = "Error in " + signature + ": " + message + "\n";
    OutputDebugStringA(line.c_str());
#else
    (void)signature;
    (void)message;
#endif
}

std::mutex sinkLock;
TErrorSink& Sink() {
    static TErrorSink sink = DefaultSink;
    return sink;
}

} // namespace

TErrorSink SetErrorSink(TErrorSink sink) {
    std::lock_guard guard(sinkLock);
    return std::exchange(Sink(), sink ? std::move(sink) : TErrorSink(DefaultSink));
}

void ReportError(const std::string& signature, const std::string& message) {
    TErrorSink sink;
    {
        std::lock_guard guard(sinkLock);
        sink = Sink();
    }
    try {
        sink(signature, message);
    } catch (...) {
        // A report must never throw out of the handler that made it.
    }
}

void ReportCurrentException(const std::string& signature) {
    try {
        // Rethrows the exception in flight so the handlers below can get its text; with none in
        // flight, throw; calls std::terminate.
        throw;
    } catch (const std::exception& e) {
        ReportError(signature, e.what());
    } catch (...) {
        ReportError(signature, "unknown exception");
    }
}
