/*
 * Tests the application's message loop through a TMessageWindow whose handler reacts to one
 * private message. Release must defer freeing an object until the current message's handler, and
 * any loop nested in it, has returned. Exceptions from a handler or from the message filter go to
 * the error sink while the loop keeps going. Queued idle work runs only once the queue is empty.
 * Each test posts WM_STEP with a step number in wParam, records events in a vector and compares
 * their order. All but the last test build their own TApplication, and tests that replace the
 * error sink put the previous one back.
 */
#include "runtime/Application.h"

#include "runtime/Exception.h"
#include "runtime/IdleWork.h"
#include "runtime/Thread.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Private message for these tests; every handler returns false for any other message, so the
// window's other traffic is never reported as handled.
constexpr UINT WM_STEP = WM_USER + 20;

// Records its own end, so a test sees when a deferred free happened.
struct TTracked {
    explicit TTracked(std::vector<std::string>& log) : log_(log) {}
    // Logging from the destructor puts the free into the same log as the handler's events; each
    // test declares the log before the object, so the log outlives it.
    ~TTracked() { log_.push_back("freed"); }
    std::vector<std::string>& log_;
};

TEST(ApplicationTest, ReleaseFreesAfterTheCurrentMessage) {
    TApplication application;
    std::vector<std::string> log;
    auto object = std::make_unique<TTracked>(log);
    // Declared before the window so the handler can capture it by reference; it is assigned before
    // the first Post, so *holder is valid whenever the handler runs.
    std::unique_ptr<TMessageWindow> holder;
    holder = std::make_unique<TMessageWindow>([&](UINT message, WPARAM wParam, LPARAM, LRESULT&) {
        TMessageWindow& window = *holder;
        if (message != WM_STEP) return false;
        if (wParam == 1) {
            // After the move, object is null (checked at the end); the expected log puts the free
            // after this handler returns but before step 2 is handled.
            application.Release(std::move(object));
            window.Post(WM_STEP, 2);
            log.push_back("handler ends");
        } else {
            log.push_back("next message");
            application.Terminate();
        }
        return true;
    });
    holder->Post(WM_STEP, 1);
    application.Run();
    EXPECT_EQ(log, (std::vector<std::string>{"handler ends", "freed", "next message"}));
    EXPECT_EQ(object, nullptr);
}

TEST(ApplicationTest, LoopsNestedInAHandlerFreeNothing) {
    TApplication application;
    std::vector<std::string> log;
    auto object = std::make_unique<TTracked>(log);
    TMessageWindow window([&](UINT message, WPARAM, LPARAM, LRESULT&) {
        if (message != WM_STEP) return false;
        // While this handler is still running, a PeekMessage loop and a nested ProcessMessages
        // both dispatch messages; neither may free the released object, so the free appears only
        // after "handler ends".
        application.Release(std::move(object));
        // What a message box or a menu does while the handler waits for its answer.
        const ULONGLONG end = GetTickCount64() + 50;
        MSG msg;
        while (GetTickCount64() < end)
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageA(&msg);
        // And a modal form's loop.
        application.ProcessMessages();
        log.push_back("handler ends");
        return true;
    });
    window.Post(WM_STEP);
    application.ProcessMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"handler ends", "freed"}));
}

TEST(ApplicationTest, ReleaseTakesSharedObjectsAndCallsFromOtherThreads) {
    TApplication application;
    std::vector<std::string> log;
    std::shared_ptr<TTracked> shared = std::make_shared<TTracked>(log);
    // The application keeps its own reference, so resetting the test's pointer frees nothing yet.
    application.Release(shared);
    shared.reset();
    EXPECT_TRUE(log.empty()) << "nothing is freed before the loop runs";

    class TReleaser : public TThread {
      public:
        TReleaser(TApplication& application, std::vector<std::string>& log)
            : application_(application), object_(std::make_unique<TTracked>(log)) {}
        // Waiting in the destructor keeps Execute from touching members that are already
        // destroyed.
        ~TReleaser() override { WaitFor(); }

      protected:
        void Execute() override { application_.Release(std::move(object_)); }

      private:
        TApplication& application_;
        std::unique_ptr<TTracked> object_;
    } releaser(application, log);
    releaser.Start();
    // Waiting first makes sure the worker's Release is done before the loop runs; ProcessMessages
    // then frees both objects.
    releaser.WaitFor();

    application.ProcessMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"freed", "freed"}));
}

TEST(ApplicationTest, AnExceptionInAWindowProcedureIsReportedAndTheLoopGoesOn) {
    TApplication application;
    std::vector<std::string> reports;
    auto previous = SetErrorSink([&](const std::string& signature, const std::string& message) {
        reports.push_back(signature + ": " + message);
    });
    int handled = 0;
    TMessageWindow window([&](UINT message, WPARAM wParam, LPARAM, LRESULT&) {
        if (message != WM_STEP) return false;
        ++handled;
        // Step 1 throws out of the window procedure; the report carries the procedure's signature,
        // and step 2 is still dispatched and ends the loop.
        if (wParam == 1) throw Exception("thrown in the window procedure");
        application.Terminate();
        return true;
    });
    window.Post(WM_STEP, 1);
    window.Post(WM_STEP, 2);
    application.Run();
    // Restored before the assertions, so an ASSERT that returns early cannot leave the test's sink
    // installed.
    SetErrorSink(previous);
    EXPECT_EQ(handled, 2);
    EXPECT_TRUE(application.Terminated());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "function TMessageWindow.WindowProc: thrown in the window procedure");
}

TEST(ApplicationTest, TheMessageFilterSeesMessagesBeforeDispatch) {
    TApplication application;
    std::vector<WPARAM> dispatched;
    TMessageWindow window([&](UINT message, WPARAM wParam, LPARAM, LRESULT&) {
        if (message != WM_STEP) return false;
        dispatched.push_back(wParam);
        return true;
    });
    int filtered = 0;
    // Returning true consumes the message. Step 1 never reaches the window. Step 2 throws, is
    // reported under the loop's signature and is still dispatched. Step 3 passes through.
    application.SetMessageFilter([&](MSG& message) {
        if (message.message != WM_STEP) return false;
        ++filtered;
        if (message.wParam == 2) throw Exception("filter failed");
        return message.wParam == 1; // consumed
    });
    std::vector<std::string> reports;
    auto previous = SetErrorSink(
        [&](const std::string& signature, const std::string&) { reports.push_back(signature); });
    window.Post(WM_STEP, 1);
    window.Post(WM_STEP, 2);
    window.Post(WM_STEP, 3);
    application.ProcessMessages();
    SetErrorSink(previous);
    EXPECT_EQ(filtered, 3);
    EXPECT_EQ(dispatched, (std::vector<WPARAM>{2, 3})) << "a failing filter consumes nothing";
    EXPECT_EQ(reports, (std::vector<std::string>{"function TApplication.ProcessMessage"}));

    const auto mine = application.SetMessageFilter(nullptr);
    EXPECT_TRUE(mine != nullptr) << "the replaced filter is handed back for chaining";
}

TEST(ApplicationTest, ProcessMessagesReturnsWhenTheQueueIsEmpty) {
    TApplication application;
    int handled = 0;
    TMessageWindow window([&](UINT message, WPARAM, LPARAM, LRESULT&) {
        if (message != WM_STEP) return false;
        ++handled;
        return true;
    });
    window.Post(WM_STEP);
    window.Post(WM_STEP);
    application.ProcessMessages();
    EXPECT_EQ(handled, 2);
    EXPECT_FALSE(application.Terminated());
    application.SetTitle("Brio Downloader");
    EXPECT_EQ(application.Title(), "Brio Downloader");
}

TEST(ApplicationTest, IdleWorkRunsOnceTheQueueIsEmptyAndWhatItPostsIsHandledAtOnce) {
    TApplication application;
    std::vector<std::string> log;
    std::unique_ptr<TMessageWindow> holder;
    holder = std::make_unique<TMessageWindow>([&](UINT message, WPARAM wParam, LPARAM, LRESULT&) {
        if (message != WM_STEP) return false;
        log.push_back("message " + std::to_string(wParam));
        return true;
    });
    holder->Post(WM_STEP, 1);
    holder->Post(WM_STEP, 2);
    // The idle work posts step 3 and queues more idle work; the expected log shows step 3 handled
    // first, because the second piece waits for the queue to empty again.
    RunWhenIdle([&] {
        log.push_back("idle");
        holder->Post(WM_STEP, 3);
        RunWhenIdle([&] { log.push_back("idle again"); });
    });
    application.ProcessMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"message 1", "message 2", "idle", "message 3",
                                             "idle again"}))
        << "work queued while idle work runs waits for the next empty queue";
    EXPECT_FALSE(RunIdleWork()) << "each piece of work runs once";
}

} // namespace

TEST(ApplicationTest, HelpGoesToTheProgramsHelpService) {
    // Uses the program's global application rather than a local one, so state set here outlives
    // the test.
    TApplication& app = Application();
    EXPECT_FALSE(app.HelpContext(12)) << "no help service";
    std::vector<int> shown;
    app.OnHelp = [&](int Context) {
        shown.push_back(Context);
        return true;
    };
    EXPECT_TRUE(app.HelpContext(12));
    EXPECT_EQ(shown, std::vector<int>{12});
    // Cleared because the global application outlives this test, and the handler captures the
    // local vector.
    app.OnHelp = nullptr;
}
