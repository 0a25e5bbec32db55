/*
 * Tests the thread class and the synchronisation objects. A worker's Synchronize calls must run on
 * the main thread, served either by the application's message loop or by WaitFor on the main
 * thread. OnTerminate must fire there after Execute, exceptions must be reported or passed back,
 * and a thread can free itself. TLambdaThread lets each test give Execute as a lambda, and
 * ErrorSinkScope collects error reports for one test.
 */
#include "runtime/Thread.h"

#include "runtime/Application.h"
#include "runtime/Exception.h"
#include "runtime/Sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace {

// A thread whose body is a lambda, so each test states its own.
class TLambdaThread : public TThread {
  public:
    explicit TLambdaThread(std::function<void(TLambdaThread&)> body) : body_(std::move(body)) {}
    // Terminate then WaitFor lets a test leave scope while the body runs, provided the body checks
    // Terminated or ends on its own.
    ~TLambdaThread() override {
        Terminate();
        WaitFor();
    }
    using TThread::SetReturnValue;

  protected:
    void Execute() override { body_(*this); }

  private:
    std::function<void(TLambdaThread&)> body_;
};

class ErrorSinkScope {
  public:
    ErrorSinkScope() {
        // SetErrorSink returns the sink it replaces; the destructor puts that back, so the capture
        // lasts only for this object's scope.
        previous_ = SetErrorSink([this](const std::string& signature, const std::string& message) {
            reports.push_back(signature + ": " + message);
        });
    }
    ~ErrorSinkScope() { SetErrorSink(previous_); }
    std::vector<std::string> reports; // written on whichever thread reports

  private:
    TErrorSink previous_;
};

TEST(ThreadTest, SynchronizeRunsOnTheMainThreadWhileItsLoopRuns) {
    TApplication application;
    std::vector<DWORD> ranOn;
    TLambdaThread thread([&](TLambdaThread&) {
        for (int i = 0; i < 3; ++i)
            TThread::Synchronize([&] { ranOn.push_back(GetCurrentThreadId()); });
        TThread::Synchronize([&] { application.Terminate(); });
    });
    thread.Start();
    application.Run();
    thread.WaitFor();
    ASSERT_EQ(ranOn.size(), 3u);
    for (const DWORD id : ranOn)
        EXPECT_EQ(id, MainThreadID());
    EXPECT_NE(thread.ThreadID(), MainThreadID());
}

// With no message loop, the main thread's WaitFor runs the five Synchronize calls, and it also
// returns the worker's return value.
TEST(ThreadTest, WaitForOnTheMainThreadServesSynchronizeCalls) {
    int counter = 0;
    TLambdaThread thread([&](TLambdaThread& self) {
        for (int i = 0; i < 5; ++i)
            TThread::Synchronize([&] { ++counter; });
        self.SetReturnValue(77);
    });
    thread.Start();
    EXPECT_EQ(thread.WaitFor(), 77u) << "no message loop runs, yet nothing dead-locks";
    EXPECT_EQ(counter, 5);
    EXPECT_TRUE(thread.Finished());
}

TEST(ThreadTest, SynchronizeOnTheMainThreadRunsAtOnce) {
    bool ran = false;
    TThread::Synchronize([&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST(ThreadTest, AnExceptionInASynchronizedCallReachesTheWorker) {
    std::string caught;
    TLambdaThread thread([&](TLambdaThread&) {
        try {
            // The main thread runs this lambda while it waits in WaitFor, and the exception it
            // throws reaches this catch in the worker.
            TThread::Synchronize([] { throw Exception("from the main thread"); });
        } catch (const Exception& e) {
            caught = e.Message();
        }
    });
    thread.Start();
    thread.WaitFor();
    EXPECT_EQ(caught, "from the main thread");
}

TEST(ThreadTest, OnTerminateFiresOnTheMainThreadAfterExecute) {
    TApplication application;
    std::atomic<bool> executed{false};
    DWORD firedOn = 0;
    bool executedFirst = false;
    TLambdaThread thread([&](TLambdaThread&) { executed = true; });
    thread.OnTerminate = [&](TThread* sender) {
        firedOn = GetCurrentThreadId();
        // executed is atomic because the worker sets it and the main thread reads it here.
        executedFirst = executed && sender == &thread;
        application.Terminate();
    };
    thread.Start();
    application.Run();
    EXPECT_EQ(firedOn, MainThreadID());
    EXPECT_TRUE(executedFirst);
}

TEST(ThreadTest, AFreeOnTerminateThreadDeletesItself) {
    TApplication application;
    // Static so the local class's destructor can reach it without a capture; reset here because a
    // static outlives one run.
    static std::atomic<int> destroyed;
    destroyed = 0;
    class TSelfFreeing : public TThread {
      public:
        ~TSelfFreeing() override { ++destroyed; }

      protected:
        void Execute() override {}
    };
    auto* thread = new TSelfFreeing;
    thread->SetFreeOnTerminate(true);
    thread->OnTerminate = [&](TThread*) { application.Terminate(); };
    thread->Start();
    application.Run();
    // Deletion may come after the loop returns, so the test polls for up to about ten seconds,
    // 5000 times 2 ms.
    for (int i = 0; i < 5000 && destroyed == 0; ++i)
        Sleep(2);
    EXPECT_EQ(destroyed, 1);
}

TEST(ThreadTest, AnExceptionInExecuteIsReportedAndTheThreadEndsNormally) {
    ErrorSinkScope sink;
    bool terminated = false;
    {
        TLambdaThread thread([](TLambdaThread&) { throw Exception("inside Execute"); });
        thread.OnTerminate = [&](TThread*) { terminated = true; };
        thread.Start();
        thread.WaitFor();
    }
    EXPECT_TRUE(terminated);
    ASSERT_EQ(sink.reports.size(), 1u);
    EXPECT_EQ(sink.reports[0], "procedure TThread.Execute: inside Execute");
}

TEST(ThreadTest, TerminateStopsAPollingLoop) {
    std::atomic<int> rounds{0};
    TLambdaThread thread([&](TLambdaThread& self) {
        while (!self.Terminated()) {
            ++rounds;
            Sleep(1);
        }
    });
    thread.Start();
    while (rounds == 0)
        Sleep(1);
    thread.Terminate();
    thread.WaitFor();
    EXPECT_TRUE(thread.Finished());
    EXPECT_THROW(thread.Start(), Exception) << "a thread runs once";
}

TEST(ThreadTest, PriorityIsAppliedToTheRunningThread) {
    // A manual-reset event that starts unset keeps the worker alive while its priority is read.
    TEvent release(true, false);
    TLambdaThread thread([&](TLambdaThread&) { release.WaitFor(); });
    // Set before Start and applied once the thread runs: tpLower must read as below normal, and
    // tpHighest as highest.
    thread.SetPriority(TThreadPriority::tpLower);
    thread.Start();
    EXPECT_EQ(GetThreadPriority(thread.Handle()), THREAD_PRIORITY_BELOW_NORMAL);
    thread.SetPriority(TThreadPriority::tpHighest);
    EXPECT_EQ(GetThreadPriority(thread.Handle()), THREAD_PRIORITY_HIGHEST);
    release.SetEvent();
}

TEST(SyncTest, AutoResetEventLetsOneWaiterThrough) {
    TEvent event(false, false);
    EXPECT_EQ(event.WaitFor(0), TWaitResult::wrTimeout);
    event.SetEvent();
    EXPECT_EQ(event.WaitFor(0), TWaitResult::wrSignaled);
    EXPECT_EQ(event.WaitFor(0), TWaitResult::wrTimeout) << "reset by the first wait";
}

TEST(SyncTest, ManualResetEventStaysSignalledUntilReset) {
    TEvent event(true, true);
    EXPECT_EQ(event.WaitFor(0), TWaitResult::wrSignaled);
    EXPECT_EQ(event.WaitFor(0), TWaitResult::wrSignaled);
    event.ResetEvent();
    EXPECT_EQ(event.WaitFor(10), TWaitResult::wrTimeout);
}

TEST(SyncTest, EventWakesAWaitingThread) {
    TEvent go(false, false);
    std::atomic<bool> woke{false};
    // SetEvent may come before the worker waits; the auto-reset event stays set until one wait
    // takes it.
    TLambdaThread thread(
        [&](TLambdaThread&) { woke = go.WaitFor(5000) == TWaitResult::wrSignaled; });
    thread.Start();
    go.SetEvent();
    thread.WaitFor();
    EXPECT_TRUE(woke);
}

TEST(SyncTest, CriticalSectionExcludesOtherThreads) {
    TCriticalSection lock;
    long long total = 0;
    std::vector<std::unique_ptr<TLambdaThread>> threads;
    for (int t = 0; t < 4; ++t) {
        threads.push_back(std::make_unique<TLambdaThread>([&](TLambdaThread&) {
            for (int i = 0; i < 20000; ++i) {
                std::lock_guard guard(lock);
                // The read and the write are split, with an occasional Sleep(0) between them, so
                // updates would be lost without exclusion. Four threads of 20000 rounds give
                // 80000.
                const long long seen = total;
                if (i % 1000 == 0) Sleep(0);
                total = seen + 1;
            }
        }));
    }
    for (auto& thread : threads)
        thread->Start();
    for (auto& thread : threads)
        thread->WaitFor();
    EXPECT_EQ(total, 80000);

    // The owner may enter again, and each entry needs its own Leave. The final Leave releases the
    // first Enter, so the other thread's TryEnter fails while the lock is held.
    lock.Enter();
    EXPECT_TRUE(lock.TryEnter()) << "re-entrant on the owner";
    lock.Leave();
    std::atomic<bool> otherGot{true};
    TLambdaThread other([&](TLambdaThread&) {
        otherGot = lock.TryEnter();
        if (otherGot) lock.Leave();
    });
    other.Start();
    other.WaitFor();
    lock.Leave();
    EXPECT_FALSE(otherGot);
}

} // namespace
