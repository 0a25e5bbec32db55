/*
 * Works out each per-download command from the focused record's status alone; only
 * extract-and-install looks inside the file, through the optional SetupFound callback.
 */
#include "shell/CommandStates.h"

#include "engine/Constants.h"
#include "engine/LocalDownloadInfo.h"
#include "shell/DownloadList.h"

TCommandStates CommandStatesFor(const TLocalDownloadinfo* Focused,
                                bool (*SetupFound)(const std::string& ZipFile)) {
    TCommandStates states;
    if (!Focused) return states;
    const bool done = Focused->Status == StatusDone;
    states.Extract = done && FileNameEndsWith(Focused->LocalFileName, ".zip");
    // The && short-circuit keeps SetupFound from being called for records that are unfinished or
    // not zip files, and a null callback leaves the command off.
    states.ExtractAndInstall = states.Extract && SetupFound && SetupFound(Focused->LocalFileName);
    states.Pause = !done;
    states.Resume = !done;
    states.Schedule = !done;
    states.ViewAsText = done;
    states.Redownload =
        done || Focused->Status == StatusPaused || Focused->Status == StatusScheduled;
    states.Properties = true;
    return states;
}
