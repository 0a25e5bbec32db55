#pragma once
// OLE for the program's main thread: drag and drop and the OLE clipboard need it. The
// program makes one session at start, on the main thread before the first window, and ends
// it at exit; never from a static constructor, which runs before the runtime is ready and
// on no defined thread. Sessions nest (OLE counts them per thread).
class TOleSession {
  public:
    // Throws EOSError with OLE's code when OLE cannot start.
    TOleSession();
    ~TOleSession();
    TOleSession(const TOleSession&) = delete;
    TOleSession& operator=(const TOleSession&) = delete;
};
