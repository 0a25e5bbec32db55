// The queue benchmark (not a test; scripts/bench-queue.sh runs it under Wine): the program
// is started with N records on disk (2,000 by default), every second one paused, each
// pointing at a loopback port that refuses. Resume All and Pause All are typed as their
// shortcuts and timed from the key until the records on disk show them done (Resume All: every
// paused record queued or started; Pause All: every one paused again); meanwhile a
// corner of the window is made to repaint every few milliseconds, and the time the loop
// held it back (what opening a menu waits for) is added up. Then the queue drains: with
// retries off each refused download fails for good and the next queued one starts, watched
// the same way for a minute. The private memory is printed before, at its peak and after each step.
// Last, the program is started again over half as many records, all paused with four part
// files each; all are selected (Ctrl+A), deleted (Ctrl+D, Yes) and watched the same way until
// their files are gone.
// Usage: queue_bench <records> <folder>
#include "engine/OptionsKeys.h"
#include "engine/Registry.h"
#include "runtime/FileNames.h"
#include "runtime/Files.h"
#include "runtime/WinApi.h"
#include "tests/shell/ProgramBench.h"
#include "tests/shell/ProgramRun.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int Limit = 3;
constexpr DWORD ProbeGapMs = 20;
constexpr DWORD PaintPollMs = 2;
constexpr DWORD AnswerTimeoutMs = 300000;
constexpr DWORD CommandTimeoutMs = 1200000;
constexpr DWORD DrainWatchMs = 60000;
constexpr DWORD AfterMs = 3000;
constexpr DWORD CountGapMs = 500;
constexpr DWORD SampleGapMs = 25;
// A repaint later than this: the loop was held, a menu would open late.
constexpr double Frame = 0.05;

constexpr int PartsPerRecord = 4;
constexpr int PartBytes = 4096;

// Presses the keys together in the window, as a user types a shortcut.
void PressKeys(HWND Window, const std::vector<WORD>& Keys) {
    SetForegroundWindow(Window);
    std::vector<INPUT> inputs(2 * Keys.size());
    for (size_t i = 0; i < Keys.size(); ++i) {
        INPUT& down = inputs[i];
        INPUT& up = inputs[inputs.size() - 1 - i];
        down.type = up.type = INPUT_KEYBOARD;
        down.ki.wVk = up.ki.wVk = Keys[i];
        up.ki.dwFlags = KEYEVENTF_KEYUP;
    }
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// Presses Ctrl+Alt+Key in the window, as a user types a menu's shortcut. (Wine keeps a
// process's menus to itself: another process cannot read their command ids.)
void PressShortcut(HWND Window, WORD Key) {
    PressKeys(Window, {VK_CONTROL, VK_MENU, Key});
}

// Part files beside each of the first Count records, as a paused split download leaves.
void WritePartFiles(const std::string& Folder, int Count) {
    const std::string bytes(PartBytes, 'x');
    for (int i = 0; i < Count; ++i)
        for (int part = 0; part < PartsPerRecord; ++part) {
            char name[32];
            snprintf(name, sizeof(name), "B%07d.%d", i, part * PartBytes);
            std::ofstream(Folder + name, std::ios::binary | std::ios::trunc) << bytes;
        }
}

// The files of records and parts left in the folder.
int RecordFilesLeft(const std::string& Folder) {
    int count = 0;
    for (TFileSearch search(Folder + "B*.*"); search.Found(); search.Next())
        if (!search.Current().IsDirectory()) ++count;
    return count;
}

// The process's private memory, sampled on a thread of its own from construction on: the
// peak is seen while a command holds the window.
class TMemoryWatch {
  public:
    explicit TMemoryWatch(HWND Window) : FWindow(Window), FThread([this] { Run(); }) {}
    ~TMemoryWatch() {
        FStop = true;
        FThread.join();
    }
    TMemoryWatch(const TMemoryWatch&) = delete;
    TMemoryWatch& operator=(const TMemoryWatch&) = delete;

    // The highest sample since the last call.
    double TakePeak() {
        const double now = PrivateMiB(FWindow);
        return std::max(FPeak.exchange(now), now);
    }

  private:
    void Run() {
        while (!FStop) {
            const double now = PrivateMiB(FWindow);
            double peak = FPeak;
            while (now > peak && !FPeak.compare_exchange_weak(peak, now)) {
            }
            Sleep(SampleGapMs);
        }
    }

    HWND FWindow;
    std::atomic<bool> FStop{false};
    std::atomic<double> FPeak{0};
    std::thread FThread;
};

// The innermost window at the main window's top left corner: the toolbar, which nothing
// but a repaint asked for paints.
HWND CornerWindow(HWND Window) {
    POINT corner{1, 1};
    for (;;) {
        const HWND child = ChildWindowFromPointEx(Window, corner, CWP_SKIPINVISIBLE);
        if (!child || child == Window) return Window;
        MapWindowPoints(Window, child, &corner, 1);
        Window = child;
    }
}

// How long a small part of the window waits for its repaint, in seconds. Painting comes
// after every other message and input: this is how long a menu or a click would wait.
double RepaintTime(HWND Window) {
    const HWND corner = CornerWindow(Window);
    const RECT small{0, 0, 8, 8};
    const ULONGLONG start = GetTickCount64();
    RedrawWindow(corner, &small, nullptr, RDW_INVALIDATE);
    while (GetUpdateRect(corner, nullptr, FALSE) && GetTickCount64() - start < AnswerTimeoutMs)
        Sleep(PaintPollMs);
    return double(GetTickCount64() - start) / 1000.0;
}

// The paused records' files (every second one) whose status is the text.
int CountStatus(const std::string& Folder, int Records, const std::string& Status) {
    int count = 0;
    const std::string line = "Status=" + Status;
    for (int i = 0; i < Records; i += 2) {
        char base[16];
        snprintf(base, sizeof(base), "B%07d", i);
        std::ifstream dat(Folder + base + ".dat");
        for (std::string text; std::getline(dat, text);)
            if (text.substr(0, text.find_last_not_of('\r') + 1) == line) ++count;
    }
    return count;
}

// The windows the program shows besides its main window: those of the started downloads.
int OtherWindowsShown(HWND Main) {
    struct TCount {
        HWND Main;
        DWORD Process;
        int Shown;
    } count{Main, 0, 0};
    GetWindowThreadProcessId(Main, &count.Process);
    EnumWindows(
        [](HWND Window, LPARAM Count) -> BOOL {
            auto& c = *reinterpret_cast<TCount*>(Count);
            DWORD process = 0;
            GetWindowThreadProcessId(Window, &process);
            if (process == c.Process && Window != c.Main && IsWindowVisible(Window)) ++c.Shown;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&count));
    return count.Shown;
}

struct TWatch {
    double Seconds = 0;       // until done
    double SlowestAnswer = 0; // the latest repaint, in seconds
    double Held = 0;          // seconds spent waiting for repaints later than a frame
    std::vector<double> Answers;
    bool Done = false;

    void Add(const TWatch& Other) {
        SlowestAnswer = std::max(SlowestAnswer, Other.SlowestAnswer);
        Held += Other.Held;
        Answers.insert(Answers.end(), Other.Answers.begin(), Other.Answers.end());
    }
    // The repaint time that half of the repaints took at most: what a click usually waits.
    double MedianAnswer() const {
        if (Answers.empty()) return 0;
        std::vector<double> sorted = Answers;
        std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
        return sorted[sorted.size() / 2];
    }
};

// Asks the window for repaints until Done says so (asked twice a second) or Ms pass.
TWatch Watch(HWND Window, DWORD Ms, const std::function<bool()>& Done) {
    TWatch watch;
    const ULONGLONG start = GetTickCount64();
    ULONGLONG checked = start;
    while (GetTickCount64() - start < Ms) {
        const double answer = RepaintTime(Window);
        watch.SlowestAnswer = std::max(watch.SlowestAnswer, answer);
        watch.Answers.push_back(answer);
        if (answer > Frame) watch.Held += answer;
        if (Done && GetTickCount64() - checked >= CountGapMs) {
            checked = GetTickCount64();
            watch.Done = Done();
            if (watch.Done) break;
        }
        Sleep(ProbeGapMs);
    }
    watch.Seconds = double(GetTickCount64() - start) / 1000.0;
    return watch;
}

// Presses the shortcut and watches the loop until Done, then for a while after it.
TWatch Command(HWND Window, WORD Key, DWORD TimeoutMs, const std::function<bool()>& Done) {
    PressShortcut(Window, Key);
    TWatch watch = Watch(Window, TimeoutMs, Done);
    watch.Add(Watch(Window, AfterMs, nullptr));
    return watch;
}

void PrintCommand(const char* Name, const TWatch& Watch, const std::string& Result) {
    printf("%-20s %s in %.1f s%s; the loop held %.2f s in all, the latest repaint %.3f s, the "
           "median %.3f s\n",
           Name, Result.c_str(), Watch.Seconds, Watch.Done ? "" : " (not finished)", Watch.Held,
           Watch.SlowestAnswer, Watch.MedianAnswer());
    fflush(stdout);
}

void PrintMemory(double Peak, double After) {
    printf("%-20s peak %.1f MiB, %.0f s later %.1f MiB\n", "", Peak, AfterMs / 1000.0, After);
    fflush(stdout);
}

// The program started again over Count paused records with their part files, all of them
// selected and deleted.
bool DeleteAllPaused(const std::string& Folder, int Count) {
    WriteBenchRecords(Folder, Count, {"Paused"});
    WritePartFiles(Folder, Count);
    // The "All" view, whatever an earlier run left chosen.
    WriteInteger(OptionsSection, "ChoosenCategory", 0);
    TProgramRun program("");
    const HWND window = program.WaitForMainWindow(120000);
    if (!window) {
        printf("the program did not show its window again\n");
        return false;
    }
    Watch(window, AfterMs, nullptr);
    TMemoryWatch memory(window);
    const int files = RecordFilesLeft(Folder);
    printf("%d paused records with %d files, all selected\n", Count, files);
    printf("%-20s %.1f MiB\n", "memory before:", memory.TakePeak());
    PressKeys(window, {VK_CONTROL, 'A'});
    Watch(window, AfterMs, nullptr);
    PressKeys(window, {VK_CONTROL, 'D'});
    const HWND question = program.WaitForQuestion(AnswerTimeoutMs);
    if (!question) {
        printf("no question before the delete\n");
        return false;
    }
    PostMessageA(question, WM_COMMAND, IDYES, 0);
    TWatch watch = Watch(window, CommandTimeoutMs, [&] { return RecordFilesLeft(Folder) == 0; });
    watch.Add(Watch(window, AfterMs, nullptr));
    PrintCommand("Delete:", watch,
                 std::to_string(files - RecordFilesLeft(Folder)) + " files deleted");
    PrintMemory(memory.TakePeak(), PrivateMiB(window));
    PostMessageA(window, WM_CLOSE, 0, 0);
    if (program.WaitForExit(30000) == STILL_ACTIVE) program.Kill();
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 2000;
    const std::string folder = IncludeTrailingBackslash(
        IncludeTrailingBackslash(argc > 2 ? argv[2] : GetTempDirectory() + "bdm_bench_queue") +
        "records");
    ForceDirectories(folder);
    WriteBenchRecords(folder, count, {"Paused", "Done"});
    WriteBenchOptions(ExcludeTrailingBackslash(folder));
    WriteInteger(OptionsSection, "MaxSimultaneousDownloads", Limit);
    // Refused downloads count down to their retries: the queue stays until it drains.
    WriteInteger(OptionsSection, "RetryTimes", 10);
    const auto restore = [] {
        DeleteBenchOptions({"MaxSimultaneousDownloads", "RetryTimes", "ChoosenCategory"});
    };
    const auto queued = [&] { return CountStatus(folder, count, "Queued"); };
    const auto stillPaused = [&] { return CountStatus(folder, count, "Paused"); };

    TProgramRun program("");
    const HWND window = program.WaitForMainWindow(120000);
    if (!window) {
        restore();
        printf("the program did not show its window\n");
        return 1;
    }
    Watch(window, AfterMs, nullptr);
    const int paused = CountStatus(folder, count, "Paused");
    // A refused download's record tells "Paused" on disk: the started ones are told by their
    // windows.
    const auto started = [&] { return OtherWindowsShown(window); };

    TMemoryWatch memory(window);
    printf("%d records, %d of them paused, on 127.0.0.1:9; the limit %d\n", count, paused, Limit);
    printf("%-20s %.1f MiB\n", "memory before:", memory.TakePeak());

    // A refused download counts down to its retry and lends its place, within a bound: the
    // rest of the records stay queued.
    TWatch watch =
        Command(window, 'R', CommandTimeoutMs, [&] { return queued() + started() >= paused; });
    PrintCommand("Resume All:", watch,
                 std::to_string(queued()) + " records queued, " + std::to_string(started()) +
                     " started, each with its window");
    PrintMemory(memory.TakePeak(), PrivateMiB(window));

    watch = Command(window, 'P', CommandTimeoutMs, [&] { return stillPaused() == paused; });
    PrintCommand("Pause All:", watch, std::to_string(stillPaused()) + " records paused");
    PrintMemory(memory.TakePeak(), PrivateMiB(window));

    // Without retries a refused download fails for good at once and the next queued one
    // starts: the queue drains, watched for a while.
    WriteInteger(OptionsSection, "RetryTimes", 0);
    PressShortcut(window, 'R');
    watch = Watch(window, DrainWatchMs, nullptr);
    PrintCommand("draining the queue:", watch,
                 "Resume All, then " + std::to_string(paused - Limit - queued()) +
                     " queued records started in turn and failed");
    PrintMemory(memory.TakePeak(), PrivateMiB(window));
    PressShortcut(window, 'P');
    Watch(window, AfterMs, nullptr);

    PostMessageA(window, WM_CLOSE, 0, 0);
    if (program.WaitForExit(30000) == STILL_ACTIVE) program.Kill();
    const bool deleted = DeleteAllPaused(folder, count / 2);
    restore();
    return deleted ? 0 : 1;
}
