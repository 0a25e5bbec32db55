/*
 * Derives the per-download window's caption, size text, status check and progress position from
 * byte counts and texts, keeping no state.
 */
#include "shell/DownloadWindowTexts.h"

#include "engine/IndependentGeneralFunctions.h"
#include "engine/Translator.h"
#include "runtime/FileNames.h"

#include <algorithm>
#include <cmath>
#include <string_view>

std::string DownloadCaption(int64_t Done, int64_t Size, const std::string& LocalFileName) {
    const std::string name = ExtractFileName(LocalFileName);
    if (Size <= 0) return name;
    // Rounds to the nearest whole percent, so 2 of 3 bytes gives 66.67 and shows as "67% ". A Done
    // past Size shows more than 100.
    const auto percent = static_cast<int64_t>(std::llround(100.0 * double(Done) / double(Size)));
    return std::to_string(percent) + "% " + name;
}

std::string DownloadSizeText(int64_t Done, int64_t Size) {
    return BytesToPresentableString(Done) + " " + Translate("of") + " " +
           BytesToPresentableString(Size);
}

bool StatusLabelHolds(const std::string& Caption, const std::string& Status) {
    return Caption.find(Status) != std::string::npos;
}

size_t CountdownStart(const std::string& Text) {
    const size_t open = Text.rfind(" (");
    // The text needs room for " (", at least one digit and ")". In "Paused (12)", open is 6 and
    // the length is 11, so the digits are "12" and 6 is returned.
    if (open == std::string::npos || Text.size() < open + 4 || Text.back() != ')')
        return std::string::npos;
    const auto digits = std::string_view(Text).substr(open + 2, Text.size() - open - 3);
    return std::all_of(digits.begin(), digits.end(), [](char C) { return C >= '0' && C <= '9'; })
               ? open
               : std::string::npos;
}

int ProgressPosition(int64_t Done, int64_t Size) {
    if (Size <= 0 || Done <= 0) return 0;
    // Scaled in double, so 3 GiB of 6 GiB gives 5000. The min caps a Done beyond Size at
    // ProgressRange.
    return static_cast<int>(
        std::min<double>(ProgressRange, double(Done) * ProgressRange / double(Size)));
}
