// The program end to end under Wine: the real BrioDownloader.exe started as a process of its
// own against nginx on 127.0.0.1, looked at from outside through its record files, its
// windows and the registry it shares with the test.
#include "engine/OptionsKeys.h"
#include "engine/Registry.h"
#include "runtime/FileNames.h"
#include "runtime/Files.h"
#include "runtime/WinApi.h"
#include "shell/RecordCache.h"
#include "tests/shell/ProgramRun.h"
#include "tests/support/Input.h"
#include "tests/support/NginxLog.h"
#include "tests/support/ServerEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int64_t MiB = 1024 * 1024;
constexpr int64_t BigFileSize = 64 * MiB;

// Pseudo-random bytes, so a part joined at the wrong place shows.
std::string TestBytes(size_t Size, uint64_t Seed) {
    std::string bytes(Size, '\0');
    uint64_t x = Seed * 0x9E3779B97F4A7C15ull;
    for (size_t i = 0; i + 8 <= Size; i += 8) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        memcpy(&bytes[i], &x, 8);
    }
    return bytes;
}

std::string ReadWhole(const std::string& Path) {
    std::ifstream in(Path, std::ios::binary);
    std::stringstream data;
    data << in.rdbuf();
    return data.str();
}

void WriteWhole(const std::string& Path, const std::string& Data) {
    std::ofstream out(Path, std::ios::binary | std::ios::trunc);
    out.write(Data.data(), static_cast<std::streamsize>(Data.size()));
}

std::vector<std::string> FileNamesIn(const std::string& Folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((Folder + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

bool WaitFor(const std::function<bool()>& Done, DWORD TimeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + TimeoutMs;
    while (!Done()) {
        if (GetTickCount64() > deadline) return Done();
        Sleep(50);
    }
    return true;
}

// The "key=value" lines of a record file.
std::map<std::string, std::string> ReadRecord(const std::string& Path) {
    std::map<std::string, std::string> values;
    std::istringstream lines(ReadWhole(Path));
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t equals = line.find('=');
        if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
}

// Keys pressed together and released, as a user types them into the window: real input, so
// the program's menus and shortcuts see them as the user's. Menus live in their process, so
// another process cannot pick an item any other way.
bool PressKeys(HWND Window, std::initializer_list<WORD> Keys) {
    SetForegroundWindow(Window);
    if (!WaitFor([&] { return GetForegroundWindow() == Window; }, 3000)) return false;
    const bool sent = SendChord(Keys);
    Sleep(200);
    return sent;
}

// File > Exit through the menu's keys.
bool ChooseExit(HWND Window) {
    return PressKeys(Window, {VK_MENU, 'F'}) && PressKeys(Window, {'X'});
}

bool RegistryValueExists(const std::string& Section, const std::string& Name) {
    HKEY key = nullptr;
    const std::string path = std::string(SettingsKey + 1) + Section;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    const bool found =
        RegQueryValueExA(key, Name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(key);
    return found;
}

void DeleteRegistryValue(const std::string& Section, const std::string& Name) {
    HKEY key = nullptr;
    const std::string path = std::string(SettingsKey + 1) + Section;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return;
    RegDeleteValueA(key, Name.c_str());
    RegCloseKey(key);
}

class ProgramE2E : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(Port.empty());
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        Folder = GetTempDirectory() + "bdm_program_e2e\\" + name + "\\";
        Partial = Folder + "partial\\";
        Target = Folder + "target\\";
        for (const std::string& folder : {Partial, Target}) {
            ForceDirectories(folder);
            for (const std::string& file : FileNamesIn(folder))
                DeleteFileA((folder + file).c_str());
        }
        WriteString(OptionsSection, "PartialDownloadsDirectory", ExcludeTrailingBackslash(Partial));
        WriteString(OptionsSection, "DefaultDownloadDirectory", ExcludeTrailingBackslash(Target));
        WriteBool(OptionsSection, "ShowSaveDialog", false);
        WriteBool(OptionsSection, "ShowCompletedDialog", false);
        WriteBool(OptionsSection, "ShowDownloadWindow", false);
        WriteBool(OptionsSection, "TryLocalMirrorlist", false);
        WriteBool(OptionsSection, "CheckForUpdates", false);
        WriteBool(OptionsSection, "MinimizeToTray", false);
        WriteBool(OptionsSection, "StartMinimized", false);
        // Other tests copy URLs to the display's clipboard meanwhile.
        WriteBool(OptionsSection, "MonitorClipboard", false);
        WriteInteger(OptionsSection, "SplitParts", 4);
        WriteInteger(OptionsSection, "MaxSimultaneousDownloads", 3);
    }
    // The prefix is shared with the other tests and scripts/run.sh: the settings go back to
    // their defaults.
    void TearDown() override {
        for (const char* name :
             {"PartialDownloadsDirectory", "DefaultDownloadDirectory", "ShowSaveDialog",
              "ShowCompletedDialog", "ShowDownloadWindow", "TryLocalMirrorlist", "CheckForUpdates",
              "MinimizeToTray", "StartMinimized", "MonitorClipboard", "SplitParts",
              "MaxSimultaneousDownloads"})
            DeleteRegistryValue(OptionsSection, name);
    }

    // A file of the size in the served folder (under Sub, a folder of nginx's), made once.
    std::string Serve(const std::string& Sub, const std::string& Name, int64_t Size) {
        const std::string folder = Root + Sub;
        ForceDirectories(folder);
        Content = TestBytes(static_cast<size_t>(Size), Size);
        if (FileSizeOf(folder + Name) != Size) WriteWhole(folder + Name, Content);
        std::string url = "http://127.0.0.1:" + Port + "/";
        for (char c : Sub)
            url += c == '\\' ? '/' : c;
        return url + Name;
    }

    static int64_t FileSizeOf(const std::string& Path) {
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (!GetFileAttributesExA(Path.c_str(), GetFileExInfoStandard, &data)) return -1;
        return (int64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    }

    std::vector<std::string> Records() const {
        std::vector<std::string> records;
        for (const std::string& name : FileNamesIn(Partial))
            if (name.size() > 4 && name.ends_with(".dat")) records.push_back(Partial + name);
        return records;
    }
    std::vector<std::string> PartFiles() const {
        std::vector<std::string> parts;
        for (const std::string& name : FileNamesIn(Partial))
            if (!name.ends_with(".dat") && name != RecordCacheFileName) parts.push_back(name);
        return parts;
    }
    int64_t PartBytes() const {
        int64_t total = 0;
        for (const std::string& name : PartFiles())
            total += std::max<int64_t>(0, FileSizeOf(Partial + name));
        return total;
    }
    std::string OnlyRecordStatus() const {
        const auto records = Records();
        return records.size() == 1 ? ReadRecord(records[0])["Status"] : "";
    }

    // Ends the program through its window's close box, as a user does, answering Yes when
    // it asks about running downloads.
    static void CloseProgram(TProgramRun& Program) {
        if (HWND window = Program.MainWindow()) PostMessageA(window, WM_CLOSE, 0, 0);
        if (HWND question = Program.WaitForQuestion(2000))
            PostMessageA(question, WM_COMMAND, IDYES, 0);
        EXPECT_EQ(Program.WaitForExit(15000), 0u);
    }

    void ExpectDoneAndIdentical() {
        const auto records = Records();
        ASSERT_EQ(records.size(), 1u);
        auto record = ReadRecord(records[0]);
        EXPECT_EQ(record["Status"], "Done");
        const std::string target = record["LocalFileName"];
        ASSERT_FALSE(target.empty());
        EXPECT_EQ(ExtractFilePath(target), Target);
        EXPECT_TRUE(ReadWhole(target) == Content) << "the target differs from the served file";
        EXPECT_TRUE(PartFiles().empty()) << "a part file is left";
    }

    const std::string Port = ServerEnv("BDM_NGINX_PORT");
    const std::string Root = IncludeTrailingBackslash(ServerEnv("BDM_NGINX_ROOT"));
    const std::string AccessLog = ServerEnv("BDM_NGINX_ACCESS_LOG");
    std::string Folder, Partial, Target;
    std::string Content;
};

TEST_F(ProgramE2E, CommandLineUrlArrivesWholeInFourPartsAndIsDone) {
    const std::string url = Serve("", "program-road.bin", BigFileSize);
    TProgramRun program("\"" + url + "\"");
    ASSERT_TRUE(program.Started());
    ASSERT_NE(program.WaitForMainWindow(20000), nullptr);
    std::vector<std::string> statuses;
    ASSERT_TRUE(WaitFor(
        [&] {
            const std::string status = OnlyRecordStatus();
            if (!status.empty() && (statuses.empty() || statuses.back() != status))
                statuses.push_back(status);
            return status == "Done";
        },
        120000))
        << "statuses seen: " << ::testing::PrintToString(statuses)
        << "; the program shows:" << program.VisibleWindows();
    ExpectDoneAndIdentical();
    CloseProgram(program);
}

// A visible window of the program's own class (the class library names window classes after
// the control's class), waiting up to TimeoutMs.
// WM_GETTEXT itself: GetWindowText of another process's window gives only the text the
// window was made with, not what its edit holds now.
std::string WindowText(HWND Window) {
    char text[1024] = "";
    SendMessageA(Window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    return text;
}

// The windows of the class inside a window, at any depth, in order.
std::vector<HWND> Descendants(HWND Parent, const char* ClassName) {
    struct TSearch {
        const char* ClassName;
        std::vector<HWND> Found;
    } search{ClassName, {}};
    EnumChildWindows(
        Parent,
        [](HWND Child, LPARAM Data) {
            auto& search = *reinterpret_cast<TSearch*>(Data);
            char name[64] = "";
            GetClassNameA(Child, name, sizeof name);
            if (lstrcmpiA(name, search.ClassName) == 0) search.Found.push_back(Child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

// Once the program's window shows, Downloads > Add URL... by its shortcut, the URL typed in
// and OK: the save-as window of the new download, or null.
HWND AddUrlThroughItsWindow(const TProgramRun& Program, const std::string& Url) {
    HWND main = Program.WaitForMainWindow(20000);
    if (!main || !PressKeys(main, {VK_CONTROL, VK_MENU, 'A'})) return nullptr;
    HWND addUrl = Program.WaitForOwnWindow("TForm_AddURL", 10000);
    HWND combo = addUrl ? FindWindowExA(addUrl, nullptr, "TComboBox", nullptr) : nullptr;
    if (!combo) return nullptr;
    SendMessageA(combo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Url.c_str()));
    // The buttons are clicked by message: other tests on the display may take typed keys.
    HWND ok = FindWindowExA(addUrl, nullptr, "TButton", "OK");
    if (!ok) return nullptr;
    PostMessageA(ok, BM_CLICK, 0, 0);
    HWND saveAs = Program.WaitForOwnWindow("TForm_DownloadFileInfo", 10000);
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(addUrl); }, 5000));
    return saveAs;
}

TEST_F(ProgramE2E, AddUrlWindowAndSaveAsWindowStartTheDownloadToDone) {
    WriteBool(OptionsSection, "ShowSaveDialog", true);
    const std::string url = Serve("", "program-add-url.bin", 4 * MiB);
    // A URL entered before keeps its place in the recent URLs: an earlier run on the same
    // port must not have left this one there.
    const std::string recentFile = ExtractFilePath(ProgramPath()) + "LastURLs";
    DeleteFileA(recentFile.c_str());
    TProgramRun program("");
    HWND saveAs = AddUrlThroughItsWindow(program, url);
    ASSERT_NE(saveAs, nullptr);
    HWND start = FindWindowExA(saveAs, nullptr, "TButton", "Start");
    ASSERT_NE(start, nullptr);
    PostMessageA(start, BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return OnlyRecordStatus() == "Done"; }, 60000)) << OnlyRecordStatus();
    ExpectDoneAndIdentical();
    // The program folder's recent URLs end with it.
    const std::string recent = ReadWhole(recentFile);
    EXPECT_TRUE(recent.ends_with(url + "\r\n")) << recent;
    CloseProgram(program);
}

TEST_F(ProgramE2E, ALoginTypedInTheLoginWindowReachesTheHostItWasTypedFor) {
    // One of nginx's logins of /auth/: a URL's user information could not hold it as it is,
    // and inside one it would name the host "evil.example".
    const std::string user = "at", password = "x@evil.example/";
    const std::string url = Serve("auth\\", "program-login.bin", 4 * MiB);
    TProgramRun program("\"" + url + "\"");
    ASSERT_TRUE(program.Started());
    HWND loginWindow = program.WaitForOwnWindow("TForm_Auth", 30000);
    ASSERT_NE(loginWindow, nullptr) << program.VisibleWindows();
    const std::vector<HWND> edits = Descendants(loginWindow, "TEdit");
    ASSERT_EQ(edits.size(), 2u);
    // The password's edit hides what is typed.
    for (HWND edit : edits) {
        const bool hidden = SendMessageA(edit, EM_GETPASSWORDCHAR, 0, 0) != 0;
        const std::string& text = hidden ? password : user;
        SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    HWND ok = FindWindowExA(loginWindow, nullptr, "TButton", "OK");
    ASSERT_NE(ok, nullptr);
    PostMessageA(ok, BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return OnlyRecordStatus() == "Done"; }, 60000))
        << OnlyRecordStatus() << "; the program shows:" << program.VisibleWindows();
    ExpectDoneAndIdentical();
    // Every answered request of the file came to 127.0.0.1 with exactly the typed login.
    const std::string log = ReadWhole(AccessLog);
    const std::string login = LoggedLogin(user, password, "127.0.0.1");
    int served = 0;
    for (const TLoggedRequest& request : LoggedRequestsFor(log, "/auth/program-login.bin")) {
        if (request.Refused) continue;
        EXPECT_NE(request.Line.find(login), std::string::npos) << request.Line;
        ++served;
    }
    EXPECT_GE(served, 1) << log;
    CloseProgram(program);
}

TEST_F(ProgramE2E, SaveAsOverAnExistingFileAnsweredYesReplacesItWhenTheDownloadEnds) {
    WriteBool(OptionsSection, "ShowSaveDialog", true);
    const std::string url = Serve("", "program-overwrite.bin", 4 * MiB);
    const std::string mine = Target + "program-overwrite.bin";
    WriteWhole(mine, "the user's older copy");
    TProgramRun program("");
    HWND saveAs = AddUrlThroughItsWindow(program, url);
    ASSERT_NE(saveAs, nullptr);
    // The path edit holds the proposed name beside the user's file: the user types that
    // file's own name instead.
    HWND path = nullptr;
    for (HWND edit : Descendants(saveAs, "TEdit"))
        if (!path && WindowText(edit).starts_with(Target)) path = edit;
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(WindowText(path), Target + "program-overwrite(1).bin");
    SendMessageA(path, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(mine.c_str()));
    HWND start = FindWindowExA(saveAs, nullptr, "TButton", "Start");
    ASSERT_NE(start, nullptr);
    PostMessageA(start, BM_CLICK, 0, 0);
    HWND question = program.WaitForQuestion(10000);
    ASSERT_NE(question, nullptr);
    std::vector<std::string> texts;
    for (HWND text : Descendants(question, "Static"))
        texts.push_back(WindowText(text));
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& Text) {
        return Text.ends_with("already exists. Do you want to overwrite it?");
    })) << ::testing::PrintToString(texts);
    PostMessageA(question, WM_COMMAND, IDYES, 0);
    ASSERT_TRUE(WaitFor([&] { return OnlyRecordStatus() == "Done"; }, 60000)) << OnlyRecordStatus();
    ExpectDoneAndIdentical();
    EXPECT_EQ(ReadRecord(Records()[0])["LocalFileName"], mine);
    EXPECT_EQ(FileNamesIn(Target), std::vector<std::string>{"program-overwrite.bin"})
        << "no second copy beside the user's file";
    CloseProgram(program);
}

TEST_F(ProgramE2E, KilledAt40PercentResumesFromItsPartFiles) {
    const std::string url = Serve("paced\\", "program-resume.bin", BigFileSize);
    {
        TProgramRun program("\"" + url + "\"");
        ASSERT_TRUE(program.Started());
        ASSERT_TRUE(WaitFor([&] { return PartBytes() >= BigFileSize * 4 / 10; }, 120000));
        program.Kill();
    }
    ASSERT_EQ(Records().size(), 1u);
    const int64_t kept = PartBytes();
    EXPECT_GE(kept, BigFileSize * 4 / 10);
    EXPECT_LT(kept, BigFileSize) << "killed too late to show a resume";
    EXPECT_GT(PartFiles().size(), 1u) << "the download was split into parts";

    // nginx logs the cut requests as it notices them: wait until the log is still.
    size_t logBefore = 0;
    WaitFor(
        [&] {
            const size_t size = ReadWhole(AccessLog).size();
            Sleep(500);
            return std::exchange(logBefore, size) == size && size == ReadWhole(AccessLog).size();
        },
        10000);
    TProgramRun program("");
    HWND window = program.WaitForMainWindow(20000);
    ASSERT_NE(window, nullptr);
    // Stored as it was left, shown as paused until the user resumes it.
    ASSERT_TRUE(WaitFor(
        [&] { return OnlyRecordStatus() == "Downloading" || OnlyRecordStatus() == "Paused"; },
        2000));
    // Downloads > Resume All. Another test's window can take the foreground between the
    // check and the keys, which then reach that window: press them again while the part
    // files stay as they were (only paused downloads resume, so a second press changes
    // nothing once the first arrived).
    const auto resumed = [&] { return PartBytes() > kept || OnlyRecordStatus() == "Done"; };
    for (int attempt = 0; attempt < 5 && !resumed(); ++attempt)
        if (PressKeys(window, {VK_CONTROL, VK_MENU, 'R'})) WaitFor(resumed, 15000);
    ASSERT_TRUE(resumed()) << "the program never took the keys";
    ASSERT_TRUE(WaitFor([&] { return OnlyRecordStatus() == "Done"; }, 120000))
        << OnlyRecordStatus() << "; the program shows:" << program.VisibleWindows();
    ExpectDoneAndIdentical();
    CloseProgram(program);
    // Only what the part files lacked was fetched again.
    int64_t sent = 0;
    std::istringstream lines(ReadWhole(AccessLog).substr(logBefore));
    for (std::string line; std::getline(lines, line);) {
        if (line.find("/paced/program-resume.bin") == std::string::npos) continue;
        std::istringstream fields(line.substr(line.find("\" ", line.find('"') + 1) + 2));
        int status = 0;
        int64_t bytes = 0;
        fields >> status >> bytes;
        sent += bytes;
    }
    EXPECT_LE(sent, BigFileSize - kept + 4 * MiB);
}

// ---- One program per session: starts while one runs, and the ways out ----

TEST_F(ProgramE2E, LaterStartsHandOverAndEnd) {
    const std::string first = Serve("", "instance-first.bin", 64 * 1024);
    TProgramRun program("\"" + first + "\"");
    ASSERT_NE(program.WaitForMainWindow(20000), nullptr);
    ASSERT_TRUE(WaitFor([&] { return Records().size() == 1; }, 20000));

    // A URL with a blank, "?" and "&" arrives whole and is fetched.
    const std::string odd = Serve("odd dir\\", "a file.bin", 96 * 1024) + "?x=1&y=2";
    const ULONGLONG start = GetTickCount64();
    TProgramRun second("\"" + odd + "\"");
    EXPECT_EQ(second.WaitForExit(5000), 0u);
    EXPECT_LT(GetTickCount64() - start, 5000u);
    // A record file is read whole only once it is written.
    std::vector<std::string> urls;
    const bool arrived = WaitFor(
        [&] {
            urls.clear();
            for (const std::string& record : Records())
                urls.push_back(ReadRecord(record)["URL"]);
            return std::find(urls.begin(), urls.end(), odd) != urls.end();
        },
        2000);
    EXPECT_TRUE(arrived) << ::testing::PrintToString(urls);
    EXPECT_EQ(Records().size(), 2u);
    std::map<std::string, std::string> oddRecord;
    EXPECT_TRUE(WaitFor(
        [&] {
            for (const std::string& record : Records())
                if (auto values = ReadRecord(record); values["URL"] == odd) oddRecord = values;
            return oddRecord["Status"] == "Done";
        },
        30000))
        << oddRecord["Status"];
    EXPECT_EQ(oddRecord["LocalFileName"], Target + "a file.bin");
    EXPECT_TRUE(ReadWhole(oddRecord["LocalFileName"]) == Content);

    // Nothing, or "/uninstall", handed over changes nothing; neither process uninstalls.
    for (const std::string arguments : {"", "/uninstall"}) {
        TProgramRun later(arguments);
        EXPECT_EQ(later.WaitForExit(5000), 0u) << arguments;
    }
    Sleep(500);
    EXPECT_EQ(Records().size(), 2u) << "the command-line URL is added once";
    EXPECT_TRUE(program.Running());
    CloseProgram(program);
}

TEST_F(ProgramE2E, UninstallInTheFirstInstanceEndsWithNoWindow) {
    TProgramRun program("/uninstall");
    bool windowSeen = false;
    WaitFor(
        [&] {
            windowSeen = windowSeen || program.MainWindow() != nullptr;
            return !program.Running();
        },
        15000);
    EXPECT_EQ(program.WaitForExit(0), 0u);
    EXPECT_FALSE(windowSeen);
}

TEST_F(ProgramE2E, CloseWithMinimizeToTrayOnlyHidesTheWindow) {
    WriteBool(OptionsSection, "MinimizeToTray", true);
    TProgramRun program("");
    HWND window = program.WaitForMainWindow(20000);
    ASSERT_NE(window, nullptr);
    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(window); }, 3000));
    Sleep(500);
    EXPECT_TRUE(program.Running());
    // Back on the screen (as the tray icon would bring it), File > Exit still ends it.
    ShowWindow(window, SW_SHOWNORMAL);
    ASSERT_TRUE(ChooseExit(window));
    EXPECT_EQ(program.WaitForExit(15000), 0u);
}

TEST_F(ProgramE2E, WindowsEndingTheSessionEndsTheProgram) {
    TProgramRun program("");
    HWND window = program.WaitForMainWindow(20000);
    ASSERT_NE(window, nullptr);
    DWORD_PTR answer = 0;
    SendMessageTimeoutA(window, WM_QUERYENDSESSION, 0, 0, SMTO_BLOCK, 10000, &answer);
    EXPECT_EQ(program.WaitForExit(15000), 0u);
}

TEST_F(ProgramE2E, ExitWhileDownloadingAsksAndNoKeepsItRunning) {
    const char* const savedAtExit[] = {"ChoosenCategory",
                                       "VDT_Downloads_SortByColumn",
                                       "VDT_Downloads_SortDirectionAscending",
                                       "VDT_Downloads_ColWidth_FileName",
                                       "VDT_Downloads_ColPos_SavePath",
                                       "VDT_Downloads_ColVisible_Description"};
    for (const char* name : savedAtExit)
        DeleteRegistryValue(OptionsSection, name);
    const std::string url = Serve("slow\\", "instance-exit.bin", 8 * MiB);
    TProgramRun program("\"" + url + "\"");
    HWND window = program.WaitForMainWindow(20000);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitFor([&] { return PartBytes() > 0; }, 20000));

    PostMessageA(window, WM_CLOSE, 0, 0);
    HWND question = program.WaitForQuestion(10000);
    ASSERT_NE(question, nullptr);
    PostMessageA(question, WM_COMMAND, IDNO, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(question); }, 5000));
    const int64_t before = PartBytes();
    Sleep(1500);
    EXPECT_TRUE(program.Running());
    EXPECT_GT(PartBytes(), before) << "the download goes on";
    EXPECT_EQ(OnlyRecordStatus(), "Downloading");

    PostMessageA(window, WM_CLOSE, 0, 0);
    question = program.WaitForQuestion(10000);
    ASSERT_NE(question, nullptr);
    PostMessageA(question, WM_COMMAND, IDYES, 0);
    EXPECT_EQ(program.WaitForExit(15000), 0u);
    for (const char* name : savedAtExit)
        EXPECT_TRUE(RegistryValueExists(OptionsSection, name)) << name;
}

} // namespace
