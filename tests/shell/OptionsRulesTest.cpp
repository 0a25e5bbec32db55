// The options dialog's rules that need no window.
#include "shell/OptionsRules.h"

#include "engine/OptionsKeys.h"
#include "engine/Registry.h"
#include "engine/RegistryBackend.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// One case of FindSystemProxy: the setting, the protocol asked for, and the address and port
// expected. In every row with a null Address, Port is null too.
struct TProxyRow {
    const char* Name;
    const char* ProxyServer;
    const char* Protocol;
    const char* Address; // nullptr: nothing found
    const char* Port;
};

// Entry names match in any case, and a bare host:port serves every protocol. A scheme prefix, a
// trailing slash and IPv6 brackets are stripped. "8080" has no colon, so all of it is the port and
// the address is empty.
const TProxyRow ProxyRows[] = {
    {"HttpEntryOfTwo", "http=web.example:3128;ftp=files.example:2121", "http", "web.example",
     "3128"},
    {"FtpEntryOfTwo", "http=web.example:3128;ftp=files.example:2121", "ftp", "files.example",
     "2121"},
    {"EntryNamesAreFoundInAnyCase", "HTTP=web.example:80", "http", "web.example", "80"},
    {"OneProxyForAll", "proxy.example:8080", "http", "proxy.example", "8080"},
    {"OneProxyForAllFtp", "proxy.example:8080", "ftp", "proxy.example", "8080"},
    {"OnlyFtpGivesNoHttp", "ftp=files.example:21", "http", nullptr, nullptr},
    {"NoColonIsAllPort", "8080", "http", "", "8080"},
    {"EmptyGivesNothing", "", "http", nullptr, nullptr},
    {"SchemePrefixIsDropped", "http://p:8080", "http", "p", "8080"},
    {"SchemePrefixInsideAnEntry", "ftp=ftp://files.example:2121/;http=web.example:80", "ftp",
     "files.example", "2121"},
    {"BracketedIpv6AddressIsWhole", "[1::]:8080", "http", "1::", "8080"},
    {"BracketedIpv6WithSchemeAndPath", "http=http://[fe80::1]:3128/", "http", "fe80::1", "3128"},
};

class SystemProxy : public ::testing::TestWithParam<TProxyRow> {};

TEST_P(SystemProxy, IsFoundForItsProtocol) {
    const TProxyRow& row = GetParam();
    const auto proxy = FindSystemProxy(row.ProxyServer, row.Protocol);
    // Presence must match the row before any field is read, and ASSERT ends the test so an empty
    // result is never dereferenced.
    ASSERT_EQ(proxy.has_value(), row.Address != nullptr);
    if (!proxy) return;
    EXPECT_EQ(proxy->Address, row.Address);
    EXPECT_EQ(proxy->Port, row.Port);
}

// Each row runs as its own test, named after Name, so names must stay unique and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, SystemProxy, ::testing::ValuesIn(ProxyRows),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Only plain digits count, and the product must fit in a signed 32-bit number. 2147483 × 1000 =
// 2147483000 fits under 2147483647, but 2147484 × 1000 = 2147484000 does not.
TEST(OptionsRules, NumbersAreDigitsThatFitAfterTheirFactor) {
    EXPECT_EQ(OptionNumber("45"), 45);
    EXPECT_EQ(OptionNumber("0", 1000), 0);
    EXPECT_EQ(OptionNumber("45", 1000), 45000);
    EXPECT_EQ(OptionNumber("2147483", 1000), 2147483000);
    EXPECT_FALSE(OptionNumber("2147484", 1000));
    EXPECT_FALSE(OptionNumber("99999999999"));
    EXPECT_FALSE(OptionNumber(""));
    EXPECT_FALSE(OptionNumber("-1"));
    EXPECT_FALSE(OptionNumber("4 "));
}

// Words match in exact case: "56.6K" is no item and falls to OtherConnectionType, and "year" gives
// 0, the same as "none". Slots run from 0 to 47, and any other slot becomes 0.
TEST(OptionsRules, ComboItemsMapToStoredWords) {
    EXPECT_EQ(ConnectionTypeIndex("56.6k"), 3);
    EXPECT_EQ(ConnectionTypeIndex("T1"), 9);
    EXPECT_EQ(ConnectionTypeIndex("56.6K"), OtherConnectionType);
    EXPECT_EQ(ConnectionTypeIndex("Other"), OtherConnectionType);
    EXPECT_EQ(ConnectionTypeBps(8), 512000);
    EXPECT_EQ(DatePartIndex("Year"), 1);
    EXPECT_EQ(DatePartIndex("Day"), 3);
    EXPECT_EQ(DatePartIndex("none"), 0);
    EXPECT_EQ(DatePartIndex("year"), 0);
    EXPECT_EQ(DatePartWord(2), "Month");
    EXPECT_EQ(DatePartWord(0), "none");
    EXPECT_EQ(DividerIndex("_"), 2);
    EXPECT_EQ(DividerIndex("."), 0);
    EXPECT_EQ(DividerWord(1), "-");
    EXPECT_EQ(DividerWord(0), "none");
    EXPECT_EQ(ValidTimeSlot(47), 47);
    EXPECT_EQ(ValidTimeSlot(48), 0);
    EXPECT_EQ(ValidTimeSlot(-1), 0);
    // Slots are half hours given as a fraction of a day: 33 × 0.5 = 16.5 hours, which is 16:30.
    EXPECT_DOUBLE_EQ(TimeSlotTime(33), 16.5 / 24);
}

TEST(OptionsRules, ExtensionsAreStoredAsOneSpacedLowerCaseLine) {
    // Runs of blanks and line breaks fold into one space, the ends are trimmed and letters are
    // lowered.
    EXPECT_EQ(NormaliseExtensions("  EXE    zip\r\nMp3  "), "exe zip mp3");
    EXPECT_EQ(NormaliseExtensions(""), "");
}

TEST(OptionsRules, GatheredWritesLandOnlyWhenApplied) {
    // SetRegistryBackend hands back the backend it replaced. Keeping it in old lets the last line
    // put it back for later tests.
    auto old = SetRegistryBackend(std::make_unique<TMemoryRegistry>());
    TOptionWrites writes;
    writes.Bool("GridLines", true);
    writes.Integer("TimeOutTime", 45000);
    writes.String("DefaultDownloadDirectory", "D:\\Files");
    writes.DateTime("StartTime", 0.75);
    EXPECT_EQ(writes.Count(), 4u);
    EXPECT_FALSE(ReadBool(OptionsSection, "GridLines", false));
    writes.Apply();
    EXPECT_TRUE(ReadBool(OptionsSection, "GridLines", false));
    EXPECT_EQ(ReadInteger(OptionsSection, "TimeOutTime", 0), 45000);
    EXPECT_EQ(ReadString(OptionsSection, "DefaultDownloadDirectory", ""), "D:\\Files");
    EXPECT_DOUBLE_EQ(ReadDateTime(OptionsSection, "StartTime", 0), 0.75);
    SetRegistryBackend(std::move(old));
}

} // namespace
