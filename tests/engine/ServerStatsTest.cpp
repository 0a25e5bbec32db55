#include "RecordsFixture.h"

#include "engine/FileMirror.h"
#include "engine/RunFile.h"
#include "engine/ServerStats.h"

namespace {

class ServerStatsTest : public RecordsFixture {
  protected:
    void SetUp() override {
        RecordsFixture::SetUp();
        Store->MakeFolder("C:\\Prog");
    }
    static std::vector<int64_t> Pings(const std::vector<TServer>& list) {
        std::vector<int64_t> pings;
        for (const TServer& s : list)
            pings.push_back(s.PingAvg);
        return pings;
    }
};

TEST_F(ServerStatsTest, NewHostsAreKeptInPingOrder) {
    TServerStats stats("C:\\Prog\\");
    stats.AddPing("c.example.com", 30);
    stats.AddPing("A.example.com", 10);
    stats.AddPing("b.example.org", 20);
    EXPECT_EQ(Pings(stats.Servers), (std::vector<int64_t>{10, 20, 30}));
    EXPECT_EQ(stats.Servers[0].Name, "a.example.com");
    ASSERT_EQ(stats.Domains.size(), 2u);
    EXPECT_EQ(stats.Domains[0].Name, "com");
    EXPECT_EQ(stats.Domains[0].PingAvg, 20) << "(10 + 30) / 2";
}

struct RoundingCase {
    const char* name;
    int64_t second;
    int64_t average;
};

const RoundingCase roundingCases[] = {
    {"plain average", 20, 15},
    {"half rounds to even upwards", 21, 16},
    {"half rounds to even downwards", 11, 10},
};

TEST_F(ServerStatsTest, RunningAverageRoundsHalvesToEven) {
    for (const auto& c : roundingCases) {
        SCOPED_TRACE(c.name);
        TServerStats stats("C:\\Prog\\none\\");
        stats.AddPing("h.example", 10);
        stats.AddPing("h.example", c.second);
        EXPECT_EQ(stats.Servers[0].PingAvg, c.average);
        EXPECT_EQ(stats.Servers[0].PingCount, 2);
    }
}

TEST_F(ServerStatsTest, IgnoredSamples) {
    TServerStats stats("C:\\Prog\\");
    stats.AddPing("h.example", 9999);
    stats.AddPing("h.example", -1);
    EXPECT_TRUE(stats.Servers.empty());
    stats.AddSpeed("never.pinged", 5000);
    EXPECT_TRUE(stats.Servers.empty());
    EXPECT_TRUE(stats.Domains.empty());
}

TEST_F(ServerStatsTest, FastSpeedsForALongTimeNeverTurnNegative) {
    TServerStats stats("C:\\Prog\\");
    stats.AddPing("fast.example", 5);
    for (int i = 0; i < 10000; ++i)
        stats.AddSpeed("fast.example", 50'000'000);
    EXPECT_EQ(stats.Servers[0].SpeedAvg, 50'000'000);
    EXPECT_EQ(stats.Servers[0].SpeedCount, 10000);
    EXPECT_EQ(stats.Domains[0].SpeedAvg, 50'000'000);
}

TEST_F(ServerStatsTest, AtMostOneHundredEntries) {
    TServerStats stats("C:\\Prog\\");
    for (int i = 0; i < 100; ++i)
        stats.AddPing("h" + std::to_string(i) + ".example", 100 + i);
    stats.AddPing("slow.example", 500);
    EXPECT_EQ(stats.Servers.size(), 100u);
    EXPECT_EQ(stats.Servers.back().Name, "h99.example");
    stats.AddPing("quick.example", 1);
    EXPECT_EQ(stats.Servers.size(), 100u);
    EXPECT_EQ(stats.Servers.front().Name, "quick.example");
    EXPECT_EQ(stats.Servers.back().Name, "h98.example");
}

TEST_F(ServerStatsTest, FileRoundTripAndDamagedLines) {
    {
        TServerStats stats("C:\\Prog\\");
        stats.AddPing("a.example.com", 10);
        stats.AddPing("b.example.net", 40);
        stats.AddSpeed("b.example.net", 123456);
    }
    EXPECT_EQ(Store->Read("C:\\Prog\\serverstats.txt"),
              "2\r\na.example.com\t10\t1\t0\t0\r\nb.example.net\t40\t1\t123456\t1\r\n"
              "com\t10\t1\t0\t0\r\nnet\t40\t1\t123456\t1\r\n");
    TServerStats loaded("C:\\Prog\\");
    ASSERT_EQ(loaded.Servers.size(), 2u);
    EXPECT_EQ(loaded.Servers[1].SpeedAvg, 123456);
    EXPECT_EQ(loaded.Domains.size(), 2u);

    Store->Write("C:\\Prog\\serverstats.txt", "1\nx.example\t12\tbad\t7\t1\nexample\t3\n");
    TServerStats damaged("C:\\Prog\\");
    ASSERT_EQ(damaged.Servers.size(), 1u);
    EXPECT_EQ(damaged.Servers[0].PingAvg, 12);
    EXPECT_EQ(damaged.Servers[0].SpeedAvg, 0) << "parsing stops at the bad field";
    ASSERT_EQ(damaged.Domains.size(), 1u);
    EXPECT_EQ(damaged.Domains[0].PingAvg, 3);

    Store->Write("C:\\Prog\\serverstats.txt", "many\nx\t1\t1\t1\t1\n");
    TServerStats unreadable("C:\\Prog\\");
    EXPECT_TRUE(unreadable.Servers.empty());
}

TEST_F(ServerStatsTest, ValuesReadAreClampedToWhatTheProgramWrites) {
    struct Row {
        const char* name;
        const char* line;
        TServer read;
    };
    const Row rows[] = {
        {"count at the 64-bit limit",
         "h\t10\t9223372036854775807\t0\t0",
         {"h", 10, MaxSampleCount, 0, 0}},
        {"ping past the no-answer value",
         "h\t99999\t1\t5\t9223372036854775807",
         {"h", NoAnswerPing - 1, 1, 5, MaxSampleCount}},
        {"negative values", "h\t-3\t-1\t-7\t-2", {"h", 0, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Store->Write("C:\\Prog\\serverstats.txt", std::string("1\r\n") + row.line + "\r\n");
        TServerStats stats("C:\\Prog\\");
        ASSERT_EQ(stats.Servers.size(), 1u);
        const TServer& s = stats.Servers[0];
        EXPECT_EQ(s.PingAvg, row.read.PingAvg);
        EXPECT_EQ(s.PingCount, row.read.PingCount);
        EXPECT_EQ(s.SpeedAvg, row.read.SpeedAvg);
        EXPECT_EQ(s.SpeedCount, row.read.SpeedCount);
        // The next samples are averaged in without overflowing.
        stats.AddPing("h", 20);
        stats.AddSpeed("h", 1000);
        EXPECT_GE(stats.Servers[0].PingAvg, 0);
        EXPECT_LT(stats.Servers[0].PingAvg, NoAnswerPing);
        EXPECT_GE(stats.Servers[0].SpeedAvg, 0);
    }
}

TEST_F(ServerStatsTest, MirrorsOrderedByHostThenDomainAndUnansweredLast) {
    // "silent.example.org" has a line but never answered a ping (count 0); an older
    // version could also leave a wrapped, negative speed.
    Store->Write("C:\\Prog\\serverstats.txt", "2\nsilent.example.org\t0\t0\t-5\t3\n"
                                              "fast.example.com\t40\t2\t900\t1\n"
                                              "de\t20\t4\t0\t0\n");
    TServerStats stats("C:\\Prog\\");
    TMirrorList mirrors;
    TFileMirror silent("http://silent.example.org/f.zip");
    TFileMirror fast("http://fast.example.com/f.zip");
    TFileMirror german("ftp://unknown.example.de/f.zip");
    TFileMirror unknown("http://nowhere.example.xyz/f.zip");
    for (TFileMirror* m : {&silent, &unknown, &fast, &german})
        mirrors.Add(m);
    stats.ApplyToMirrors(mirrors);
    ASSERT_EQ(mirrors.Count(), 4);
    EXPECT_EQ(mirrors.Get(0), &german) << "unknown host of a known domain: the domain's ping";
    EXPECT_EQ(mirrors.Get(1), &fast);
    EXPECT_EQ(fast.FHostPing, 40);
    EXPECT_EQ(fast.FHostSpeed, 900);
    EXPECT_EQ(german.FHostPing, 9999);
    EXPECT_EQ(german.FDomainPing, 20);
    EXPECT_EQ(silent.FHostPing, 9999) << "never answered";
    EXPECT_EQ(silent.FHostSpeed, 0);
    EXPECT_EQ(unknown.FDomainPing, 9999);
}

TEST_F(ServerStatsTest, PagesAreWrittenAndThePingPageOpened) {
    TServerStats stats("C:\\Prog\\");
    auto recorder = std::make_unique<TRecordingSystemActions>();
    const std::vector<std::string>& opened = recorder->Calls;
    auto oldActions = SetSystemActions(std::move(recorder));
    stats.AddPing("slow.example.com", 90);
    stats.AddPing("quick.example.net", 10);
    stats.AddPing("<b>evil</b>.example.org", 50);
    stats.AddSpeed("slow.example.com", 1234567);
    stats.AddSpeed("quick.example.net", 99);
    stats.WriteHtml();
    EXPECT_EQ(opened, std::vector<std::string>{"open C:\\Prog\\StatisticsPing.html"});
    const std::string ping = Store->Read("C:\\Prog\\StatisticsPing.html").value_or("");
    const std::string speed = Store->Read("C:\\Prog\\StatisticsSpeed.html").value_or("");
    EXPECT_EQ(ping.rfind("<HTML><HEAD><TITLE>Server Statistics</TITLE></HEAD><BODY>", 0), 0u);
    EXPECT_NE(ping.find("<a href=\"StatisticsSpeed.html\">Average Download Speed per "
                        "Connection [kB/s]</a>"),
              std::string::npos);
    EXPECT_NE(ping.find("<a href=\"StatisticsSpeed.html#section2\">Average Download Speed per "
                        "Connection[kB/s]</a>"),
              std::string::npos);
    EXPECT_NE(ping.find("<font size=\"2\" color=\"#000000\" face=\"verdana,arial\">1234.5</font>"),
              std::string::npos);
    EXPECT_NE(ping.find(">.net<"), std::string::npos) << "domains with a leading dot";
    EXPECT_EQ(ping.find("<b>evil"), std::string::npos);
    EXPECT_NE(ping.find("&lt;b&gt;evil"), std::string::npos);
    EXPECT_LT(ping.find("quick.example.net"), ping.find("slow.example.com"));
    EXPECT_NE(ping.find("<tr bgcolor=\"#eeeeee\">"), std::string::npos);
    EXPECT_NE(ping.find("</table><br><br>"), std::string::npos);
    EXPECT_NE(ping.find("<a name=\"section2\"></a>"), std::string::npos);
    EXPECT_EQ(ping.substr(ping.size() - 24), "</table></body></html>\r\n");

    EXPECT_NE(speed.find("<a href=\"StatisticsPing.html\">Average Ping [ms]</a>"),
              std::string::npos);
    EXPECT_NE(speed.find("<td>Average Download Speed [kB/s]</td>"), std::string::npos);
    EXPECT_NE(speed.find("<td>N/A</td>"), std::string::npos) << "no speed for the org host";
    EXPECT_NE(speed.find("<td>0</td>"), std::string::npos) << "99 B/s is 0 kB/s";
    EXPECT_LT(speed.find("slow.example.com"), speed.find("quick.example.net"));
    EXPECT_EQ(speed.find("<font"), std::string::npos);
    EXPECT_EQ(stats.Servers[0].Name, "quick.example.net") << "back in ping order";

    stats.Clear();
    EXPECT_TRUE(stats.Servers.empty());
    EXPECT_FALSE(Store->Exists("C:\\Prog\\StatisticsPing.html"));
    EXPECT_FALSE(Store->Exists("C:\\Prog\\serverstats.txt"));
    SetSystemActions(std::move(oldActions));
}

} // namespace
