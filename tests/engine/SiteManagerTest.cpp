#include "engine/SiteManager.h"
#include "engine/Constants.h"
#include "engine/Translator.h"

#include <gtest/gtest.h>

namespace {

// Waiters are only compared by address here.
TPartDownloadSlot* Slot(int n) {
    return reinterpret_cast<TPartDownloadSlot*>(0x1000 * n);
}

class SiteManagerTest : public testing::Test {
  protected:
    void SetUp() override {
        Translator = nullptr;
        TranslateConstants();
    }
    TSiteManager sites;
};

TEST_F(SiteManagerTest, UnknownHostHasNoLogin) {
    const TUrl url("http://joe:secret@host.example/f.zip");
    EXPECT_EQ(sites.GetUser(url, "realm"), "");
    EXPECT_EQ(sites.GetPassword(url, "realm"), "");
    EXPECT_EQ(sites.FindAuthInfo("host.example", "realm"), nullptr);
    EXPECT_EQ(sites.TakeWaiting(url, "realm"), nullptr);
}

TEST_F(SiteManagerTest, FirstWaiterCreatesTheRecordWithTheUrlsLogin) {
    const TUrl url("http://joe:secret@host.example/f.zip");
    EXPECT_FALSE(sites.AddWaiting(url, "realm", Slot(1)));
    EXPECT_EQ(sites.GetUser(url, "realm"), "joe");
    EXPECT_EQ(sites.GetPassword(url, "realm"), "secret");
    EXPECT_FALSE(sites.AddWaiting(url, "realm", Slot(2)));
    EXPECT_EQ(sites.TakeWaiting(url, "realm"), Slot(1));
    EXPECT_EQ(sites.TakeWaiting(url, "realm"), Slot(2));
    EXPECT_EQ(sites.TakeWaiting(url, "realm"), nullptr);
    EXPECT_TRUE(sites.AddWaiting(url, "realm", Slot(3)));
}

TEST_F(SiteManagerTest, RealmsMakeRecordsOfTheirOwn) {
    const TUrl url("http://host.example/f.zip");
    sites.AddWaiting(url, "one", Slot(1));
    sites.AddWaiting(url, "two", Slot(2));
    sites.SetAuth(url, "one", "pw1", "user1");
    sites.SetAuth(url, "two", "pw2", "user2");
    EXPECT_EQ(sites.GetUser(url, "one"), "user1");
    EXPECT_EQ(sites.GetPassword(url, "two"), "pw2");
    // A third realm finds the host's first record...
    EXPECT_EQ(sites.GetUser(url, "three"), "user1");
    EXPECT_EQ(sites.TakeWaiting(url, "three"), Slot(1));
    // ...but waiting on it makes a record of its own.
    EXPECT_FALSE(sites.AddWaiting(url, "three", Slot(3)));
    EXPECT_EQ(sites.FAuthInfos.size(), 3u);
    EXPECT_EQ(sites.TakeWaiting(url, "three"), Slot(3));
}

TEST_F(SiteManagerTest, HostAndRealmCompareExactly) {
    const TUrl url("http://Host.example/f.zip");
    sites.AddWaiting(url, "Realm", Slot(1));
    sites.SetAuth(url, "Realm", "pw", "user");
    EXPECT_EQ(sites.GetUser(TUrl("http://host.example/f.zip"), "Realm"), "");
    EXPECT_EQ(sites.FindAuthInfo("Host.example", "realm")->FKey, "Realm");
    sites.SetAuth(TUrl("http://other.example/"), "Realm", "x", "y");
    EXPECT_EQ(sites.GetUser(url, "Realm"), "user");
}

// A login as it goes to the server: from a URL's text decoded, typed by the user as typed.
struct LoginFormCase {
    const char* Name;
    const char* Url;
    const char* TypedUser; // null: none typed
    const char* TypedPassword;
    const char* User;
    const char* Password;
};

const LoginFormCase LoginFormCases[] = {
    {"EscapedColonInTheUrlsPassword", "http://colon:pa%3Ass@host.example/f", nullptr, nullptr,
     "colon", "pa:ss"},
    {"EscapedPercentInTheUrlsPassword", "http://percent:pa%2541ss@host.example/f", nullptr, nullptr,
     "percent", "pa%41ss"},
    {"EscapedCharactersInTheUrlsUser", "http://me%2Fyou%3F:se%3Acr%40t%2F@host.example/f", nullptr,
     nullptr, "me/you?", "se:cr@t/"},
    {"LowerCaseHexAndABlank", "http://a%3ab:pa%20ss@host.example/f", nullptr, nullptr, "a:b",
     "pa ss"},
    {"PercentWithoutTwoHexDigitsStays", "http://joe:100%+%4@host.example/f", nullptr, nullptr,
     "joe", "100%+%4"},
    {"EscapedLineEndsStayEscaped", "http://joe:a%0D%0AQUIT%00@host.example/f", nullptr, nullptr,
     "joe", "a%0D%0AQUIT%00"},
    {"TypedLoginIsSentAsTyped", "http://colon:pa%3Ass@host.example/f", "per%41cent", "pa%41ss",
     "per%41cent", "pa%41ss"},
};

class LoginFormTable : public SiteManagerTest, public testing::WithParamInterface<LoginFormCase> {};

TEST_P(LoginFormTable, IsKeptAsItIsSent) {
    const LoginFormCase& c = GetParam();
    const TUrl url(c.Url);
    sites.AddWaiting(url, "realm", Slot(1));
    if (c.TypedUser) sites.SetAuth(url, "realm", c.TypedPassword, c.TypedUser);
    sites.SetUrlAuth(url, "realm");
    EXPECT_EQ(sites.GetUser(url, "realm"), c.User);
    EXPECT_EQ(sites.GetPassword(url, "realm"), c.Password);
    EXPECT_EQ(url.FUrl, c.Url) << "the URL text stays as written";
}

INSTANTIATE_TEST_SUITE_P(Logins, LoginFormTable, testing::ValuesIn(LoginFormCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(SiteManagerTest, RecordUserIsEditable) {
    const TUrl url("ftp://host.example/f.zip");
    sites.AddWaiting(url, "", Slot(1));
    TAuthInfo* info = sites.FindAuthInfo("host.example", "");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->User(), "anonymous");
    info->SetPassword("typed");
    EXPECT_EQ(sites.GetPassword(url, ""), "typed");
    EXPECT_EQ(info->WaitingCount(), 1);
}

} // namespace
