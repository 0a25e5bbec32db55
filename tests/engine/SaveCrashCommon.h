#pragma once
// What SaveCrashTest and the program it kills (SaveLoop) agree on: the files of the folder
// and the two versions of each that the program saves in turn.
#include <string>

constexpr int SaveCrashRecords = 4;
constexpr const char* CrashHosts[] = {"a.example", "b.example", "c.example"};

// The folder ends with a backslash.
inline std::string CrashRecordBase(const std::string& Folder, int Index) {
    return Folder + "CRASH00" + std::to_string(Index);
}

// Long, so that a file is a while in the writing.
inline std::string CrashDescription(bool Odd) {
    return std::string(Odd ? "odd " : "even ") + std::string(6000, Odd ? 'o' : 'e') + " end";
}

inline std::string CrashExtensions(bool Odd) {
    return Odd ? "pdf doc" : "txt rtf odt";
}
