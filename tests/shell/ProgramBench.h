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
// The prefix is shared with scripts/run.sh: the settings of "Options" a benchmark changed
// go back to their defaults, so the program does not find its records again.
void DeleteOptions(std::initializer_list<const char*> Names);
