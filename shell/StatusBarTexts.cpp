/*
 * Builds the status bar's summary of the running downloads: RateSamples takes each running
 * downloader's rate text, time-left text and whether its record is Downloading; TotalTransferRate
 * sums the rates it can read, TotalTimeLeft picks the longest time left, and TransferRateText
 * formats a total for panel 3.
 */
#include "shell/StatusBarTexts.h"

#include "engine/Constants.h"
#include "engine/DMDownloader.h"
#include "engine/IndependentGeneralFunctions.h"
#include "engine/LocalDownloadInfo.h"
#include "engine/Translator.h"
#include "runtime/FormatSettings.h"
#include "runtime/Strings.h"

#include <algorithm>

double TotalTransferRate(const std::vector<TRateSample>& Samples) {
    const char separator = FormatSettings().DecimalSeparator;
    double total = 0;
    for (const TRateSample& sample : Samples) {
        if (!sample.Downloading || sample.RateText == "N/A" || sample.RateText == " ") continue;
        std::string text = sample.RateText;
        // With "." as the separator, "12,5" becomes "12.5" and reads as 12.5; text that cannot be
        // read counts as 0.
        if (separator != ',') std::replace(text.begin(), text.end(), ',', separator);
        total += StrToFloatDef(Trim(text), 0);
    }
    return total;
}

std::string TotalTimeLeft(const std::vector<TRateSample>& Samples) {
    std::string longest = "00:00:00";
    int64_t longestSeconds = 0;
    for (const TRateSample& sample : Samples) {
        const int64_t seconds = TimeStringToSeconds(sample.TimeLeftText);
        // Only a time above zero replaces the default, and a tie keeps the earlier sample's text.
        if (seconds > longestSeconds) {
            longestSeconds = seconds;
            longest = sample.TimeLeftText;
        }
    }
    return longest;
}

std::string TransferRateText(double Rate) {
    return FloatToStrF(Rate, ffFixed, 6, 1) + " " + Translate("kB/s");
}

std::vector<TRateSample> RateSamples(const std::vector<TDownloader*>& Downloaders) {
    std::vector<TRateSample> samples;
    samples.reserve(Downloaders.size());
    for (TDownloader* downloader : Downloaders) {
        // A failed download or one counting down to its retry has no rate or time left.
        if (!downloader->Running()) continue;
        samples.push_back({downloader->TransferRate(), downloader->TimeLeft(),
                           downloader->FInfo && downloader->FInfo->Status == StatusDownloading});
    }
    return samples;
}
