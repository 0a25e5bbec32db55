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
