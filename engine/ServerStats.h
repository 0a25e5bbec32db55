#pragma once
// How fast each server answered pings and delivered data, per host and per top-level
// domain, kept across runs in "serverstats.txt", given to a download's mirrors so known-fast
// servers are tried first, and shown as two linked HTML pages. One TServerStats exists
// (ServerStats), made at start-up. Portable; GUI thread only.
#include <cstdint>
#include <string>
#include <vector>

class TMirrorList;

// One host (lower case) or top-level domain (without its dot). Averages are 64-bit, so a
// long run of fast samples cannot overflow them.
struct TServer {
    std::string Name;
    int64_t PingAvg = 0; // milliseconds; 0 when none
    int64_t PingCount = 0;
    int64_t SpeedAvg = 0; // bytes per second of one finished part; 0 when none
    int64_t SpeedCount = 0;
};

// A ping of this or more means no answer.
constexpr int64_t NoAnswerPing = 9999;
constexpr size_t MaxServerEntries = 100;
// The most samples one entry counts.
constexpr int64_t MaxSampleCount = 0x7FFFFFFF;

class TServerStats {
  public:
    // Loads the statistics file of the folder (which ends with a backslash).
    explicit TServerStats(const std::string& Folder);

    std::vector<TServer> Servers;
    std::vector<TServer> Domains;
    std::string StatsFile; // "serverstats.txt"
    std::string PingPage;  // "StatisticsPing.html"
    std::string SpeedPage; // "StatisticsSpeed.html"

    // A ping in milliseconds; ignored unless 0 <= Ping < 9999.
    void AddPing(const std::string& Host, int64_t Ping);
    // A part's speed in bytes per second, for hosts and domains that answered a ping.
    void AddSpeed(const std::string& Host, int64_t Speed);
    // Gives each mirror its host's and domain's statistics (9999 and 0 when unknown) and
    // orders the mirrors by host ping, else domain ping; unknown servers come last.
    void ApplyToMirrors(TMirrorList& Mirrors) const;

    void Save();
    void Load();
    // Deletes the file and both pages and forgets everything.
    void Clear();
    // Writes both pages, saves, and opens the ping page in the browser.
    void WriteHtml();

    // The page texts, as WriteHtml writes them.
    std::string PingPageText() const;
    std::string SpeedPageText() const;

  private:
    std::string PageText(bool BySpeed) const;
};

// The top-level domain of a host: the text after its last dot ("" without a dot).
std::string TopLevelDomain(const std::string& Host);

// The process's statistics; null until CreateServerStats.
extern TServerStats* ServerStats;
void CreateServerStats(const std::string& ProgramFolder);
