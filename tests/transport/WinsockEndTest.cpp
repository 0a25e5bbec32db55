// The socket library at the program's end: a program that ends with a socket left still lets
// "wsock32.dll" go. A second run of this test program is the program that ends so.
#include "transport/WSocket.h"

#include "runtime/WinApi.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Set for the second run: the file in which its very last static says whether the library
// was still loaded.
constexpr const char* EndReportVariable = "BDM_WINSOCK_END_REPORT";

struct TEndReport {
    ~TEndReport() {
        char path[MAX_PATH];
        if (GetEnvironmentVariableA(EndReportVariable, path, MAX_PATH) == 0) return;
        const std::string verdict = GetModuleHandleA("wsock32.dll") ? "loaded" : "unloaded";
        const HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return;
        DWORD written = 0;
        WriteFile(file, verdict.data(), static_cast<DWORD>(verdict.size()), &written, nullptr);
        CloseHandle(file);
    }
};
// Made before every static of the libraries, so it is the last one at the end.
__attribute__((init_priority(101))) TEndReport endReport;

// The second run: a listening socket, left to the program's end.
TEST(WinsockEndRun, DISABLED_EndsWithASocketLeft) {
    auto* socket = new TWSocket;
    socket->SetAddr("127.0.0.1");
    socket->SetPort("0");
    socket->Listen();
    ASSERT_EQ(socket->State(), wsListening);
    ASSERT_NE(GetModuleHandleA("wsock32.dll"), nullptr);
}

TEST(WinsockEndTest, LibraryIsLetGoAtTheProgramsEndWithASocketLeft) {
    char exe[MAX_PATH];
    ASSERT_NE(GetModuleFileNameA(nullptr, exe, MAX_PATH), 0u);
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string report = std::string(temp) + "bdm-winsock-end.txt";
    DeleteFileA(report.c_str());
    SetEnvironmentVariableA(EndReportVariable, report.c_str());
    std::string commandLine = std::string("\"") + exe +
                              "\" --gtest_also_run_disabled_tests"
                              " --gtest_filter=WinsockEndRun.DISABLED_EndsWithASocketLeft";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE,
                                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
    SetEnvironmentVariableA(EndReportVariable, nullptr);
    ASSERT_TRUE(started);
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_EQ(code, 0u) << "the second run failed";
    char verdict[16] = {};
    DWORD read = 0;
    const HANDLE file = CreateFileA(report.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ReadFile(file, verdict, sizeof verdict - 1, &read, nullptr);
    CloseHandle(file);
    DeleteFileA(report.c_str());
    EXPECT_STREQ(verdict, "unloaded");
}

} // namespace
