#pragma once
// How many of the program's window procedures run on this thread. A message a loop takes
// from the queue while one of them runs was taken by a loop nested inside a handler (a
// message box, a menu, a modal form, a common dialog): frees wait for the outermost loop.
// Every window procedure of ours opens a scope for the time it runs.
class THandlerScope {
  public:
    THandlerScope();
    ~THandlerScope();
    THandlerScope(const THandlerScope&) = delete;
    THandlerScope& operator=(const THandlerScope&) = delete;
};

int HandlerDepth();
