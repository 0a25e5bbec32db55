// The browser integration's decisions that touch no browser.
#include "shell/BrowserRules.h"

#include <gtest/gtest.h>

namespace {

// The check is on the start of the key name and ignores case.
TEST(BrowserRules, OnlyKeysStartingWithMozillaAreProfiles) {
    EXPECT_TRUE(IsMozillaKey("Mozilla"));
    EXPECT_TRUE(IsMozillaKey("mozilla 1.7"));
    EXPECT_TRUE(IsMozillaKey("MOZILLA Firebird"));
    EXPECT_FALSE(IsMozillaKey("SeaMonkey Mozilla"));
    EXPECT_FALSE(IsMozillaKey("Mozill"));
}

TEST(BrowserRules, AnOperaValueNamesAFolderOrAFileInOne) {
    // The flag says whether the value names a folder or a file. A folder only gains a backslash; a
    // file has its name cut off. A bare file name leaves "", which the integration skips.
    EXPECT_EQ(OperaFolderOf("C:\\Opera", true), "C:\\Opera\\");
    EXPECT_EQ(OperaFolderOf("C:\\Program Files\\Opera\\opera.exe", false),
              "C:\\Program Files\\Opera\\");
    EXPECT_EQ(OperaFolderOf("C:opera.exe", false), "C:");
    EXPECT_EQ(OperaFolderOf("opera.exe", false), "");
}

TEST(BrowserRules, TwelveFileTypesNameThePlugin) {
    const auto types = OperaFileTypes("C:\\Opera\\plugins\\");
    ASSERT_EQ(types.size(), 12u);
    EXPECT_EQ(types[0].first, "audio/mpeg");
    EXPECT_EQ(types[0].second,
              "6,,C:\\Opera\\plugins\\vezuvi.dll,Brio Downloader Opera plugin,mp3,mp2,|");
    // Entry 2 has nothing between the description and the closing bar.
    EXPECT_EQ(types[2].second, "6,,C:\\Opera\\plugins\\vezuvi.dll,Brio Downloader Opera plugin,,|");
    EXPECT_EQ(types[11].first, "application/rar");
    EXPECT_EQ(WithBackslash("C:\\x"), "C:\\x\\");
    EXPECT_EQ(WithBackslash("C:\\x\\"), "C:\\x\\");
    // An empty path stays empty instead of becoming a lone backslash.
    EXPECT_EQ(WithBackslash(""), "");
}

} // namespace
