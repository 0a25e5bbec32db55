#pragma once
// What the program's benchmarks share (not tests): records written as the program writes
// them, the program's private memory and paint read from outside, and the settings a
// benchmark changed put back to their defaults.
#include "runtime/WinApi.h"

#include <initializer_list>
#include <string>
#include <vector>

// Empties the folder and writes Count records into it, the i-th with the status
// Statuses[i % size], all pointing at a loopback port that refuses (127.0.0.1:9).
void WriteBenchRecords(const std::string& Folder, int Count,
                       const std::vector<const char*>& Statuses);
// The committed private bytes of the window's process in MiB (Wine leaves PrivateUsage at
// 0); -1 when they cannot be read.
double PrivateMiB(HWND Window);
// Whether the window or a window inside it still waits for its paint.
bool AwaitsPaint(HWND Window);
// The settings of a benchmark's program: the records of the folder (a path without its
// trailing backslash) listed whether their targets exist or not, and nothing shown at start
// but the main window.
void WriteBenchOptions(const std::string& Folder);
// The prefix is shared with scripts/run.sh: those settings and the others named go back to
// their defaults, so the program does not find its records again.
void DeleteBenchOptions(std::initializer_list<const char*> Others = {});
