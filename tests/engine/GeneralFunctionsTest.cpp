/*
 * Runs the Windows-bound helpers against the real system, using a per-process folder under the
 * temp directory for the files each test makes. Sizes are checked on files made by extending an
 * empty handle, on a file still open for writing and on a missing path. The other tests cover the
 * program path, shell icons, foreground windows, privileges and starting a command line.
 */
#include "engine/GeneralFunctions.h"
#include "engine/RunFile.h"
#include "runtime/Files.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

class WindowsGeneralFunctionsTest : public testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps parallel test processes out of each other's folders, and the
        // trailing backslash lets tests append bare file names.
        FFolder =
            GetTempDirectory() + "bdm-general-" + std::to_string(GetCurrentProcessId()) + "\\";
        ForceDirectories(FFolder);
    }
    void TearDown() override {
        // Only these four names are deleted, and they go before the folder, which is removed last.
        for (const char* name : {"small.bin", "large.bin", "copy.txt", "source.txt"})
            DeleteFile(FFolder + name);
        RemoveDir(FFolder);
    }

    // Sets the length by moving the file pointer and calling SetEndOfFile, so no bytes are written
    // even for the 5 GiB file.
    static void MakeFile(const std::string& path, int64_t size) {
        HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        // A failed ASSERT here returns from MakeFile only, so the calling test carries on to its
        // checks.
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        LARGE_INTEGER end;
        end.QuadPart = size;
        SetFilePointerEx(file, end, nullptr, FILE_BEGIN);
        SetEndOfFile(file);
        CloseHandle(file);
    }

    std::string FFolder;
};

TEST_F(WindowsGeneralFunctionsTest, FileSizes) {
    MakeFile(FFolder + "small.bin", 1234);
    // 5LL << 30 is 5368709120 bytes, which is past 32 bits, so a size read through a 32-bit value
    // would differ.
    MakeFile(FFolder + "large.bin", 5LL << 30);
    EXPECT_EQ(FileSizeOf(FFolder + "small.bin"), 1234);
    EXPECT_EQ(FileSizeOf(FFolder + "large.bin"), 5LL << 30);
    EXPECT_EQ(FileSizeOf(FFolder + "missing.bin"), 0);
}

TEST_F(WindowsGeneralFunctionsTest, SizeOfAFileBeingWritten) {
    // A part downloader holds its part file open for writing, sharing reads only.
    HANDLE writer = CreateFileA((FFolder + "small.bin").c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(writer, "0123456789", 10, &written, nullptr);
    // The size must come out as 10 while the writer still holds the file and allows only other
    // readers.
    EXPECT_EQ(FileSizeOf(FFolder + "small.bin"), 10);
    CloseHandle(writer);
}

TEST_F(WindowsGeneralFunctionsTest, ProgramFile) {
    const std::string program = GetProgramFileName();
    EXPECT_NE(program.find("engine_tests"), std::string::npos);
    EXPECT_TRUE(FileExists(program));
}

TEST_F(WindowsGeneralFunctionsTest, IconsOfFileTypes) {
    EXPECT_GE(GetFileIconIndex("C:\\not\\downloaded\\yet.zip"), 0);
    char system[MAX_PATH];
    GetSystemDirectoryA(system, MAX_PATH);
    HBITMAP icon = GetFileIconBitmap(std::string(system) + "\\shell32.dll", RGB(255, 255, 255));
    ASSERT_NE(icon, nullptr);
    BITMAP info{};
    GetObjectA(icon, sizeof(info), &info);
    EXPECT_EQ(info.bmWidth, GetSystemMetrics(SM_CXSMICON));
    DeleteObject(icon);
    MakeFile(FFolder + "small.bin", 10);
    EXPECT_EQ(GetFileIconBitmap(FFolder + "small.bin", 0), nullptr);
}

TEST_F(WindowsGeneralFunctionsTest, WindowComesToTheFront) {
    auto make = [](const char* title) {
        return CreateWindowExA(0, "STATIC", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200,
                               100, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    };
    HWND back = make("back");
    HWND front = make("front");
    // A session without a display cannot make top-level windows, so the test is skipped rather
    // than failed.
    if (!back || !front) GTEST_SKIP() << "no display for top-level windows";
    SetForegroundWindow(front);
    // Another window is made foreground first, so ForceForegroundWindow has to take the front away
    // from it.
    ForceForegroundWindow(back);
    EXPECT_EQ(GetForegroundWindow(), back);
    DestroyWindow(front);
    DestroyWindow(back);
}

TEST_F(WindowsGeneralFunctionsTest, UnknownPrivilegeIsRefused) {
    EXPECT_FALSE(SetPrivilege("SeNoSuchPrivilege", true));
}

TEST_F(WindowsGeneralFunctionsTest, RunStartsTheCommandLineWithoutWaiting) {
    const std::unique_ptr<TSystemActions> actions = CreateWindowsSystemActions();
    HANDLE source = CreateFileA((FFolder + "source.txt").c_str(), GENERIC_WRITE, 0, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(source, "scanned", 7, &written, nullptr);
    CloseHandle(source);
    actions->Run("cmd.exe /c copy \"" + FFolder + "source.txt\" \"" + FFolder + "copy.txt\"");
    // Run returns before the copy finishes, so this polls up to 500 times at 10 ms, five seconds
    // in all, for the seven bytes of "scanned".
    for (int i = 0; i < 500 && FileSize(FFolder + "copy.txt") != 7; ++i)
        Sleep(10);
    EXPECT_EQ(FileSize(FFolder + "copy.txt"), 7);
}

} // namespace
