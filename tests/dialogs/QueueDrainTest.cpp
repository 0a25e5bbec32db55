// A queue of downloads that the server refuses drains while the loop still paints: each one
// fails at once, and the next starts only after the loop has painted and taken input.
#include "tests/dialogs/DialogsFixture.h"

#include <algorithm>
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

} // namespace
