#pragma once
// What the per-download window shows of its download, as texts: the caption with the
// percentage done, the bytes done of the size, whether the status label keeps its text, and
// the thinning of the time left and rate to every ninth refresh. Portable; GUI thread only.
#include <cstdint>
#include <string>

// "<rounded percentage>% <file name>" while the size is known, else the file name alone.
std::string DownloadCaption(int64_t Done, int64_t Size, const std::string& LocalFileName);
// "<done> of <size>", both as the byte formatter writes them ("of" translated).
std::string DownloadSizeText(int64_t Done, int64_t Size);
// The status label is set to the status unless it already holds it (a countdown "Paused
// (12)" holds "Paused").
bool StatusLabelHolds(const std::string& Caption, const std::string& Status);
// Where a retry's countdown (" (12)") ends Text, else npos.
size_t CountdownStart(const std::string& Text);
// The progress bar's position in a range of ProgressRange, so sizes past 2 GiB fit.
constexpr int ProgressRange = 10000;
int ProgressPosition(int64_t Done, int64_t Size);

// Time left and rate change on the first refresh and then on every ninth.
class TRefreshThinning {
  public:
    bool Due() {
        if (FCountdown > 0) {
            --FCountdown;
            return false;
        }
        FCountdown = 8;
        return true;
    }

  private:
    int32_t FCountdown = 0;
};
