/*
 * Pure mappings from a download's status text and byte counts to what its tray icon shows: a fill
 * category, the height of the progress bar and a tip. The functions share no state and can be
 * called in any order.
 */
#include "shell/TrayProgressRules.h"

#include "engine/Constants.h"
#include "shell/ProgressBars.h"

TTrayProgressFill TrayProgressFill(const std::string& Status) {
    if (Status == StatusDownloading) return TTrayProgressFill::Downloading;
    for (const std::string* error :
         {&StatusTimeout, &StatusFileNotFound, &StatusFilesizeMismatch, &StatusCouldntConnect,
          &StatusLostConnection, &StatusCouldntLogin})
        if (Status == *error) return TTrayProgressFill::Error;
    return TTrayProgressFill::Other;
}

int TrayProgressBarHeight(int64_t BytesDone, int64_t FileSize, int Height) {
    // The progress is scaled into Height - 2 pixels, and 1 is added on top.
    return ProgressWidth(BytesDone, FileSize, Height - 2) + 1;
}

std::string TrayProgressTip(int64_t BytesDone, int64_t FileSize, const std::string& FileName) {
    // A size not yet known shows 0 % instead of failing the whole redraw.
    const int64_t percent = FileSize > 0 ? BytesDone * 100 / FileSize : 0;
    std::string tip = std::to_string(percent) + "% " + FileName;
    // The cut counts bytes, so a long file name simply loses its end.
    if (tip.size() > MaxTrayTipLength) tip.resize(MaxTrayTipLength);
    return tip;
}
