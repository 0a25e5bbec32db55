#pragma once
// Runs the tests' second process (tests/peer) and collects its output, handling the test's
// own messages meanwhile: the peer's SendMessage and its requests for delayed clipboard data
// are answered by this thread.
#include "runtime/Handle.h"
#include "runtime/WinApi.h"
#include "tests/support/Pump.h"

#include <string>

struct TPeerResult {
    DWORD exitCode = 0xFFFFFFFF;
    std::string output;
};

// The peer is built into tests/peer, beside the folder of every test executable.
inline std::string PeerPath() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    folder.resize(folder.find_last_of("\\/") + 1);
    return folder + "..\\peer\\bdm_peer.exe";
}

// One start; false when the process could not be made (the reason is in the output).
inline bool RunPeerOnce(const std::string& arguments, DWORD timeoutMs, TPeerResult& result) {
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
        result.output = "CreatePipe failed: " + std::to_string(GetLastError());
        return false;
    }
    THandle reader(readEnd), writer(writeEnd);
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION process{};
    std::string commandLine = "\"" + PeerPath() + "\" " + arguments;
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
        result.output = "CreateProcess failed: " + std::to_string(GetLastError());
        return false;
    }
    THandle processHandle(process.hProcess), thread(process.hThread);
    writer.Reset();
    auto drain = [&] {
        DWORD available = 0;
        while (PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr) && available) {
            char buffer[512];
            DWORD got = 0;
            if (!ReadFile(readEnd, buffer, sizeof(buffer), &got, nullptr) || !got) break;
            result.output.append(buffer, got);
        }
    };
    PumpUntil(
        [&] {
            drain();
            return WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0;
        },
        timeoutMs);
    if (WaitForSingleObject(process.hProcess, 0) != WAIT_OBJECT_0)
        TerminateProcess(process.hProcess, 1);
    drain();
    GetExitCodeProcess(process.hProcess, &result.exitCode);
    return true;
}

// Wine can fail to make a process while many tests start theirs at once: a few more tries.
inline TPeerResult RunPeer(const std::string& arguments, DWORD timeoutMs = 20000) {
    TPeerResult result;
    for (int attempt = 0; attempt < 3; ++attempt) {
        result = {};
        if (RunPeerOnce(arguments, timeoutMs, result)) break;
        PumpFor(500);
    }
    return result;
}
