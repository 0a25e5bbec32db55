// The status bar's total rate and longest time left, with pinned locales.
#include "shell/StatusBarTexts.h"

#include "runtime/FormatSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class StatusBarTexts : public ::testing::Test {
  protected:
    // Each test may pin its own locale, so the settings in force before it are saved here and put
    // back in TearDown; without this a comma locale pinned by one test would change how later
    // tests read and write rates.
    void SetUp() override { FSaved = FormatSettings(); }
    void TearDown() override { SetFormatSettings(FSaved); }
    // Sets the decimal separator and gives the thousands separator the other of '.' and ',', so
    // the two never coincide and "7,5" cannot be read as seven thousand five.
    void Pin(char Separator) {
        TFormatSettings settings;
        settings.DecimalSeparator = Separator;
        settings.ThousandSeparator = Separator == ',' ? '.' : ',';
        SetFormatSettings(settings);
    }

  private:
    TFormatSettings FSaved;
};

TEST_F(StatusBarTexts, TotalRateCountsOnlyDownloadingRecords) {
    Pin('.');
    const std::vector<TRateSample> samples = {
        {"12.5", "00:00:10", true},
        {"7,5", "00:00:20", true},    // written with a comma: read in the locale's form
        {"N/A", "N/A", true},         // no rate yet
        {" ", "", true},              //
        {"100.0", "00:01:00", false}, // "Contacting host": adds nothing
        {" 2.0 ", "00:00:01", true},  // blanks around
    };
    // Only the downloading rows with a readable rate count: 12.5 + 7.5 + 2.0 = 22.0. "N/A" and
    // blank rates are skipped, and the 100.0 row is flagged as not downloading. The text keeps one
    // decimal.
    EXPECT_DOUBLE_EQ(TotalTransferRate(samples), 22.0);
    EXPECT_EQ(TransferRateText(TotalTransferRate(samples)), "22.0 kB/s");
}

TEST_F(StatusBarTexts, RateFollowsACommaLocale) {
    Pin(',');
    EXPECT_DOUBLE_EQ(TotalTransferRate({{"3,25", "", true}, {"1,5", "", true}}), 4.75);
    // 4.75 is shown with one decimal in the pinned comma form, so it reads "4,8".
    EXPECT_EQ(TransferRateText(4.75), "4,8 kB/s");
}

TEST_F(StatusBarTexts, NothingRunningShowsZeroAndZeroTime) {
    Pin('.');
    EXPECT_EQ(TransferRateText(TotalTransferRate({})), "0.0 kB/s");
    EXPECT_EQ(TotalTimeLeft({}), "00:00:00");
}

// Times are compared by value and not as text: "120:00:00" wins over "99:59:59" although it sorts
// first as a string. The not-downloading flag is ignored here, and "N/A" is skipped.
TEST_F(StatusBarTexts, LongestTimeLeftWinsWhateverTheStatus) {
    EXPECT_EQ(TotalTimeLeft({{"1.0", "00:00:59", true},
                             {"N/A", "01:00:00", false}, // contacting host still counts
                             {"1.0", "00:59:59", true},
                             {"N/A", "N/A", true}}),
              "01:00:00");
    EXPECT_EQ(TotalTimeLeft({{"1.0", "120:00:00", true}, {"1.0", "99:59:59", true}}), "120:00:00");
}

} // namespace
