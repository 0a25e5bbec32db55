// A queue of downloads that the server refuses drains while the loop still paints: each one
// fails at once, and the next starts only after the loop has painted and taken input.
#include "gui/Edit.h"
#include "gui/Form.h"
#include "gui/Screen.h"
#include "shell/DownloadComplete.h"
#include "tests/dialogs/DialogsFixture.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int Queued = 12;

// A small window on the screen that counts its paints.
class TPaintCounter {
  public:
    TPaintCounter() {
        WNDCLASSA type{};
        type.lpfnWndProc = WindowProc;
        type.hInstance = GetModuleHandleA(nullptr);
        type.lpszClassName = "QueueDrainPaintCounter";
        RegisterClassA(&type);
        FWindow = CreateWindowExA(0, type.lpszClassName, "", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40,
                                  nullptr, nullptr, type.hInstance, nullptr);
        UpdateWindow(FWindow);
    }
    ~TPaintCounter() { DestroyWindow(FWindow); }
    TPaintCounter(const TPaintCounter&) = delete;
    TPaintCounter& operator=(const TPaintCounter&) = delete;

    void Invalidate() { InvalidateRect(FWindow, nullptr, FALSE); }
    static inline int Paints = 0;

  private:
    static LRESULT CALLBACK WindowProc(HWND Window, UINT Message, WPARAM W, LPARAM L) {
        if (Message != WM_PAINT) return DefWindowProcA(Window, Message, W, L);
        PAINTSTRUCT paint;
        BeginPaint(Window, &paint);
        EndPaint(Window, &paint);
        ++Paints;
        return 0;
    }
    HWND FWindow = nullptr;
};

class QueueDrainTest : public DialogsFixture {};

// The completion windows that exist, shown or hidden.
std::vector<TForm_DownloadComplete*> CompletionWindows() {
    std::vector<TForm_DownloadComplete*> windows;
    for (int i = 0; i < Screen.FormCount(); ++i)
        if (auto* window = dynamic_cast<TForm_DownloadComplete*>(Screen.Forms(i)))
            windows.push_back(window);
    return windows;
}

TEST_F(QueueDrainTest, TheLoopPaintsBetweenTwoStartsOfAQueueOfRefusedDownloads) {
    WriteInteger(OptionsSection, "MaxSimultaneousDownloads", 1);
    WriteInteger(OptionsSection, "RetryTimes", 0);
    WriteBool(OptionsSection, "ShowSaveDialog", false);
    WriteBool(OptionsSection, "ShowDownloadWindow", true);
    Start();
    TPaintCounter counter;
    std::vector<TLocalDownloadinfo*> records;
    for (int i = 0; i <= Queued; ++i)
        records.push_back(Add("http://127.0.0.1:9/refused" + std::to_string(i) + ".bin"));
    const auto waiting = [&] {
        return std::count_if(records.begin(), records.end(), [](const TLocalDownloadinfo* Info) {
            return Info->Status == StatusQueued;
        });
    };
    ASSERT_EQ(waiting(), Queued);

    const int paints = TPaintCounter::Paints;
    counter.Invalidate();
    ASSERT_TRUE(PumpUntil([&] { return TPaintCounter::Paints > paints; }, 60000));
    EXPECT_GE(waiting(), Queued - 2) << "the queue went on before the loop painted";

    EXPECT_TRUE(PumpUntil([&] { return waiting() == 0 && System->Downloaders.empty(); }, 60000))
        << "the queue drains";
    for (const TLocalDownloadinfo* info : records)
        EXPECT_EQ(info->State, StateFailed) << info->LocalFileName;
}

// The user types into a window of the program while the queue drains: the windows the queue
// opens (a download's window as it starts, a completion window as it ends) come up without
// taking the focus, and each completion window closed is freed.
TEST_F(QueueDrainTest, WindowsTheQueueOpensLeaveTheFocusWhereTheUserTypes) {
    constexpr int Downloads = 4;
    WriteInteger(OptionsSection, "MaxSimultaneousDownloads", 1);
    WriteBool(OptionsSection, "ShowSaveDialog", false);
    WriteBool(OptionsSection, "ShowDownloadWindow", true);
    WriteBool(OptionsSection, "ShowCompletedDialog", true);
    Start();
    TForm typing(nullptr);
    typing.SetBounds(0, 0, 300, 120);
    auto* edit = new TEdit(&typing);
    edit->SetParent(&typing);
    typing.SetActiveControl(edit);
    typing.Show();
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == edit->Handle(); }, 5000));

    std::vector<TLocalDownloadinfo*> records;
    for (int i = 0; i < Downloads; ++i)
        records.push_back(
            Add(Serve("drain" + std::to_string(i) + ".bin", DialogTestBytes(64 * 1024 + i))));
    int taken = 0;
    const bool drained = PumpUntil(
        [&] {
            if (GetForegroundWindow() != typing.Handle() || GetFocus() != edit->Handle()) {
                ++taken;
                SetForegroundWindow(typing.Handle());
                edit->SetFocus();
            }
            return std::all_of(
                       records.begin(), records.end(),
                       [](const TLocalDownloadinfo* Info) { return Info->Status == StatusDone; }) &&
                   CompletionWindows().size() == Downloads;
        },
        60000);
    ASSERT_TRUE(drained);
    EXPECT_EQ(taken, 0) << "a window the queue opened took the focus";
    for (TForm_DownloadComplete* window : CompletionWindows())
        EXPECT_TRUE(window->Visible());

    for (TForm_DownloadComplete* window : CompletionWindows())
        window->Button_Close->Click();
    EXPECT_TRUE(PumpUntil([] { return CompletionWindows().empty(); }, 5000))
        << CompletionWindows().size() << " closed completion windows left";
    EXPECT_TRUE(System->DownloadForms.empty());
}

// The windows of the test's thread by class, shown ("+") or hidden ("-"); not the system's
// input-method window, made once with the thread's first window.
std::map<std::string, int> ThreadWindows() {
    std::map<std::string, int> windows;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND Window, LPARAM Windows) -> BOOL {
            char name[256] = {};
            GetClassNameA(Window, name, sizeof name);
            if (std::string(name) == "IME") return TRUE;
            ++(*reinterpret_cast<std::map<std::string, int>*>(
                Windows))[std::string(name) + (IsWindowVisible(Window) ? "+" : "-")];
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    return windows;
}

// Downloads at a limit of three that end "Done", or fail and retry until they give up, leave
// no window behind but the completion windows shown; closed, those go too. With the
// completion dialog switched off none is ever made.
class QueueWindowsTest : public DialogsFixture {
  protected:
    void DrainAndCloseCompletionWindows(bool Completion);
};

void QueueWindowsTest::DrainAndCloseCompletionWindows(bool Completion) {
    WriteInteger(OptionsSection, "MaxSimultaneousDownloads", 3);
    WriteInteger(OptionsSection, "RetryTimes", 2);
    WriteInteger(OptionsSection, "RetryDelay", 1);
    WriteBool(OptionsSection, "ShowSaveDialog", false);
    WriteBool(OptionsSection, "ShowDownloadWindow", true);
    WriteBool(OptionsSection, "ShowCompletedDialog", Completion);
    Start();
    PumpFor(200);
    const std::map<std::string, int> before = ThreadWindows();

    std::vector<TLocalDownloadinfo*> records;
    int served = 0;
    for (int i = 0; i < 15; ++i) {
        const std::string name = "pile" + std::to_string(i) + ".bin";
        if (i % 5 == 1) {
            records.push_back(Add("http://127.0.0.1:9/" + name));
        } else if (i % 5 == 3) {
            records.push_back(Add(Url("missing\\" + name)));
        } else {
            records.push_back(Add(Serve(name, DialogTestBytes(48 * 1024 + i))));
            ++served;
        }
    }
    size_t mostCompletionWindows = 0;
    const bool ended = PumpUntil(
        [&] {
            mostCompletionWindows = std::max(mostCompletionWindows, CompletionWindows().size());
            return System->Downloaders.empty() &&
                   std::all_of(records.begin(), records.end(), [](const TLocalDownloadinfo* Info) {
                       return (Info->Status == StatusDone || Info->State == StateFailed) &&
                              !Info->RetryTimer;
                   });
        },
        120000);
    ASSERT_TRUE(ended);
    ASSERT_EQ(
        std::count_if(records.begin(), records.end(),
                      [](const TLocalDownloadinfo* Info) { return Info->Status == StatusDone; }),
        served);
    PumpFor(500);

    std::map<std::string, int> expected = before;
    if (Completion) expected["TForm_DownloadComplete+"] += served;
    EXPECT_EQ(ThreadWindows(), expected);
    EXPECT_EQ(mostCompletionWindows, Completion ? static_cast<size_t>(served) : 0u);

    for (TForm_DownloadComplete* window : CompletionWindows())
        window->Button_Close->Click();
    EXPECT_TRUE(PumpUntil([] { return CompletionWindows().empty(); }, 5000));
    PumpFor(300);
    EXPECT_EQ(ThreadWindows(), before);
    EXPECT_TRUE(System->DownloadForms.empty());
}

TEST_F(QueueWindowsTest, OnlyTheCompletionWindowsOfTheDoneDownloadsStay) {
    DrainAndCloseCompletionWindows(true);
}

TEST_F(QueueWindowsTest, NoWindowStaysWithTheCompletionDialogSwitchedOff) {
    DrainAndCloseCompletionWindows(false);
}

} // namespace
