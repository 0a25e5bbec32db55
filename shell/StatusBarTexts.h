#pragma once
// The texts of the main window's status bar that sum up the running downloads: the total
// rate and the longest time left, walked over the running downloaders only. Portable; GUI
// thread only.
#include <string>
#include <vector>

class TDownloader;

// One running download as the status bar sees it.
struct TRateSample {
    std::string RateText; // the downloader's rate: a number text, "N/A" or " "
    std::string TimeLeftText;
    bool Downloading = false; // its record's status is "Downloading"
};

// kB/s of the downloads whose status is "Downloading"; rate texts written with "," are read
// with the locale's separator.
double TotalTransferRate(const std::vector<TRateSample>& Samples);
// The longest time left among all running downloads, "00:00:00" when there is none.
std::string TotalTimeLeft(const std::vector<TRateSample>& Samples);
// Panel 3: the rate with one decimal in the locale's form, a blank and "kB/s".
std::string TransferRateText(double Rate);

// The running downloads' samples; failed ones and those counting down to a retry have none.
std::vector<TRateSample> RateSamples(const std::vector<TDownloader*>& Downloaders);
