#pragma once
// Which of the main window's commands for one download may run, by the record of the list's
// focused row. The window also disables every command whose window the program lacks.
// Portable.
#include <string>

class TLocalDownloadinfo;

struct TCommandStates {
    bool Pause = false;
    bool Resume = false;
    bool Schedule = false;
    bool Redownload = false;
    bool ViewAsText = false;
    bool Extract = false;
    bool ExtractAndInstall = false;
    bool Properties = false;
    bool operator==(const TCommandStates&) const = default;
};

// No focused record: nothing of these runs. SetupFound is asked only for a finished zip
// archive: whether the archive holds a setup program at its root.
TCommandStates CommandStatesFor(const TLocalDownloadinfo* Focused,
                                bool (*SetupFound)(const std::string& ZipFile) = nullptr);
