#pragma once
// What a running download's progress icon in the notification area shows: the fill by its
// status, the height of its bar and its tip. Portable.
#include <cstddef>
#include <cstdint>
#include <string>

enum class TTrayProgressFill { Downloading, Error, Other };

// The shell keeps at most this many characters of a tip.
constexpr size_t MaxTrayTipLength = 63;

// "Downloading" is yellow, the six errors of a part red, anything else button face; the
// status is the record's translated text.
TTrayProgressFill TrayProgressFill(const std::string& Status);
// The height of the green bar rising in an icon Height pixels high: at least one pixel.
int TrayProgressBarHeight(int64_t BytesDone, int64_t FileSize, int Height);
// The whole percent done, "% " and the file name, cut to MaxTrayTipLength; 0 % while the
// size is unknown.
std::string TrayProgressTip(int64_t BytesDone, int64_t FileSize, const std::string& FileName);
