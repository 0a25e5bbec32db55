/*
 * Collects ping and speed samples per host and per top-level domain, keeps them in a tab-separated
 * text file, hands them to mirrors and renders them as two HTML tables. Each accepted AddPing or
 * AddSpeed updates both lists and rewrites the file at once. AddPingTo expects Servers and Domains
 * ordered by PingKey, and WriteHtml restores that order after sorting by speed. The file starts
 * with the number of host lines, followed by host lines and then domain lines. Each line holds a
 * name, ping average, ping count, speed average and speed count.
 */
#include "engine/ServerStats.h"

#include "engine/FileMirror.h"
#include "engine/FileStore.h"
#include "engine/IndependentGeneralFunctions.h"
#include "engine/RunFile.h"
#include "runtime/Exception.h"
#include "runtime/FormatSettings.h"
#include "runtime/Strings.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

// Set by CreateServerStats to the instance it owns.
TServerStats* ServerStats = nullptr;

namespace {

// An entry made by a ping has answered; one read with no ping samples has not, whatever
// average its line holds, and must not pass for the fastest server.
int64_t PingKey(const TServer& s) {
    return s.PingCount > 0 ? s.PingAvg : NoAnswerPing;
}

// Round((Avg * Count + Sample) / (Count + 1)) with halves to even, exact in 64 bits while
// the total fits, which it does for any realistic number of samples.
int64_t RunningAverage(int64_t Avg, int64_t Count, int64_t Sample) {
    // Halves go to the even neighbour: an average of 10 over 1 sample plus 11 gives 21/2 and stays
    // 10, while an average of 11 plus 12 gives 23/2 and is raised to 12.
    const int64_t divisor = Count + 1;
    int64_t total = 0;
    if (__builtin_mul_overflow(Avg, Count, &total) || __builtin_add_overflow(total, Sample, &total))
        return static_cast<int64_t>(std::nearbyint(
            (static_cast<long double>(Avg) * Count + Sample) / static_cast<long double>(divisor)));
    int64_t quotient = total / divisor;
    const int64_t twice = 2 * (total % divisor);
    // Rounds up when the remainder is more than half the divisor, or exactly half with an odd
    // quotient.
    if (twice > divisor || (twice == divisor && quotient % 2 != 0)) ++quotient;
    return quotient;
}

TServer* Find(std::vector<TServer>& list, const std::string& name) {
    // Names compare exactly; the callers pass lower-cased hosts.
    for (TServer& s : list)
        if (s.Name == name) return &s;
    return nullptr;
}

size_t PlaceFor(const std::vector<TServer>& list, int64_t ping) {
    size_t at = 0;
    // Returns the index past every entry whose key is at or below ping, so a new or moved entry
    // follows its equals; entries with no ping sample key at 9999 and stay after any accepted
    // ping.
    while (at < list.size() && PingKey(list[at]) <= ping)
        ++at;
    return at;
}

void AddPingTo(std::vector<TServer>& list, const std::string& name, int64_t ping) {
    TServer* entry = Find(list, name);
    if (!entry) {
        const size_t at = PlaceFor(list, ping);
        // The list already holds 100 entries at least as fast, so the new one would fall off the
        // end and is dropped.
        if (at >= MaxServerEntries) return;
        TServer added;
        added.Name = name;
        added.PingAvg = ping;
        added.PingCount = 1;
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), added);
        // Inserting into a full list pushes the slowest entry past 100, and that entry is cut.
        if (list.size() > MaxServerEntries) list.resize(MaxServerEntries);
        return;
    }
    // Copied before erasing, because erasing invalidates entry; the copy is then reinserted where
    // its new average belongs, which keeps the list ordered by ping.
    TServer updated = *entry;
    updated.PingAvg = RunningAverage(updated.PingAvg, updated.PingCount, ping);
    // Capped at MaxSampleCount, so from then on each new sample weighs as if the count were still
    // the cap.
    updated.PingCount = std::min(updated.PingCount + 1, MaxSampleCount);
    list.erase(list.begin() + (entry - list.data()));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(PlaceFor(list, updated.PingAvg)),
                updated);
}

void AddSpeedTo(std::vector<TServer>& list, const std::string& name, int64_t speed) {
    // Only an existing entry is updated, so a host or domain without a ping entry gets no speed.
    if (TServer* entry = Find(list, name)) {
        entry->SpeedAvg = RunningAverage(entry->SpeedAvg, entry->SpeedCount, speed);
        entry->SpeedCount = std::min(entry->SpeedCount + 1, MaxSampleCount);
    }
}

void SortByPing(std::vector<TServer>& list) {
    // Stable, so entries with equal keys keep their previous order.
    std::stable_sort(list.begin(), list.end(),
                     [](const TServer& a, const TServer& b) { return PingKey(a) < PingKey(b); });
}

void SortBySpeed(std::vector<TServer>& list) {
    std::stable_sort(list.begin(), list.end(),
                     [](const TServer& a, const TServer& b) { return a.SpeedAvg > b.SpeedAvg; });
}

std::string Line(const TServer& s) {
    // One tab-separated line ending in CRLF, the format Load and ParseLine read back.
    return s.Name + "\t" + IntToStr(s.PingAvg) + "\t" + IntToStr(s.PingCount) + "\t" +
           IntToStr(s.SpeedAvg) + "\t" + IntToStr(s.SpeedCount) + "\r\n";
}

// Fills the entry from a line; a field that is not a whole number ends the reading there.
TServer ParseLine(const std::string& line) {
    TServer s;
    size_t start = 0;
    size_t tab = line.find('\t');
    // With no tab, the whole line is the name and every number stays 0.
    s.Name = line.substr(0, tab);
    // What the program itself can have written: pings below the no-answer value, counts of
    // samples within 32 bits (older versions kept them there).
    struct TField {
        int64_t* value;
        int64_t max;
    };
    const TField fields[] = {{&s.PingAvg, NoAnswerPing - 1},
                             {&s.PingCount, MaxSampleCount},
                             {&s.SpeedAvg, std::numeric_limits<int64_t>::max()},
                             {&s.SpeedCount, MaxSampleCount}};
    for (const TField& field : fields) {
        if (tab == std::string::npos) break;
        start = tab + 1;
        tab = line.find('\t', start);
        int64_t value = 0;
        try {
            // The last field runs to the end of the line.
            value = StrToInt(line.substr(start, tab == std::string::npos ? tab : tab - start));
        } catch (const EConvertError&) {
            // A bad number is reported, and the fields read before it keep their values.
            ReportCurrentException("procedure TServerStats.Load");
            break;
        }
        // Older versions could store wrapped, negative values.
        *field.value = std::clamp<int64_t>(value, 0, field.max);
    }
    return s;
}

// Host names come from URLs typed or dropped by anyone; the page is opened in a browser.
std::string HtmlText(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string PingCell(const TServer& s) {
    return s.PingAvg == 0 ? "N/A" : IntToStr(s.PingAvg);
}

// Thousands of bytes per second with at most one decimal.
std::string SpeedCell(const TServer& s) {
    // Divides by 100 in integers first, so the tenth is cut rather than rounded: 12399 bytes per
    // second shows as 12.3.
    return s.SpeedAvg == 0 ? "N/A" : FloatToStr(static_cast<double>(s.SpeedAvg / 100) / 10.0);
}

std::string Cell(const std::string& text, bool Font) {
    // Only the ping page's cells carry the font tag; the speed page passes false.
    if (!Font) return "<td>" + text + "</td>";
    return "<td><font size=\"2\" color=\"#000000\" face=\"verdana,arial\">" + text + "</font></td>";
}

std::string Link(const std::string& target, const std::string& text) {
    return "<a href=\"" + target + "\">" + text + "</a>";
}

int32_t Clamped(int64_t value) {
    // Caps values above the int32 maximum instead of letting the cast wrap.
    return static_cast<int32_t>(std::min<int64_t>(value, std::numeric_limits<int32_t>::max()));
}

} // namespace

std::string TopLevelDomain(const std::string& Host) {
    // For "files.host.org" this gives "org"; a host without a dot gives the empty name, which
    // AddPing and AddSpeed still count as a domain.
    const size_t dot = Host.rfind('.');
    return dot == std::string::npos ? "" : Host.substr(dot + 1);
}

TServerStats::TServerStats(const std::string& Folder)
    : StatsFile(Folder + "serverstats.txt"), PingPage(Folder + "StatisticsPing.html"),
      SpeedPage(Folder + "StatisticsSpeed.html") {
    Load();
}

void TServerStats::AddPing(const std::string& Host, int64_t Ping) {
    // A sample of 9999 ms or more would read as no answer, so it is not counted.
    if (Ping < 0 || Ping >= NoAnswerPing) return;
    const std::string host = LowerCase(Host);
    AddPingTo(Servers, host, Ping);
    AddPingTo(Domains, TopLevelDomain(host), Ping);
    // Every accepted sample rewrites the whole file.
    Save();
}

void TServerStats::AddSpeed(const std::string& Host, int64_t Speed) {
    if (Speed < 0) return;
    const std::string host = LowerCase(Host);
    AddSpeedTo(Servers, host, Speed);
    AddSpeedTo(Domains, TopLevelDomain(host), Speed);
    Save();
}

void TServerStats::ApplyToMirrors(TMirrorList& Mirrors) const {
    const auto lookup = [](const std::vector<TServer>& list, const std::string& name, int32_t& ping,
                           int32_t& speed) {
        // The defaults for a name not in the list: no answer and no speed.
        ping = static_cast<int32_t>(NoAnswerPing);
        speed = 0;
        for (const TServer& s : list)
            if (s.Name == name) {
                // Through PingKey, a loaded entry without ping samples also counts as no answer.
                ping = Clamped(PingKey(s));
                speed = Clamped(s.SpeedAvg);
                return;
            }
    };
    for (TFileMirror* mirror : Mirrors.FItems) {
        const std::string host = LowerCase(mirror->FUrl.FHost);
        lookup(Servers, host, mirror->FHostPing, mirror->FHostSpeed);
        lookup(Domains, TopLevelDomain(host), mirror->FDomainPing, mirror->FDomainSpeed);
    }
    const auto key = [](const TFileMirror* m) {
        // Falls back to the domain's ping only when the host has none; with both unknown, the
        // mirror keys at 9999 and sorts last, stable among equals.
        return m->FHostPing == NoAnswerPing ? m->FDomainPing : m->FHostPing;
    };
    std::stable_sort(Mirrors.FItems.begin(), Mirrors.FItems.end(),
                     [&](const TFileMirror* a, const TFileMirror* b) { return key(a) < key(b); });
}

void TServerStats::Save() {
    Guarded("procedure TServerStats.Save", [&] {
        // The first line counts the host lines, which tells Load where the domain lines begin.
        std::string text = IntToStr(static_cast<int64_t>(Servers.size())) + "\r\n";
        for (const TServer& s : Servers)
            text += Line(s);
        for (const TServer& s : Domains)
            text += Line(s);
        // A failed write is raised as an exception inside the guarded block.
        if (!Files().Write(StatsFile, text)) throw Exception("cannot write " + StatsFile);
    });
}

void TServerStats::Load() {
    Guarded("procedure TServerStats.Load", [&] {
        const auto text = Files().Read(StatsFile);
        // No file means empty statistics.
        if (!text) return;
        const std::vector<std::string> lines = SplitLines(*text);
        if (lines.empty()) return;
        const int64_t hosts = StrToInt(lines[0]);
        for (size_t i = 1; i < lines.size(); ++i) {
            if (lines[i].empty()) continue;
            std::vector<TServer>& list = static_cast<int64_t>(i) <= hosts ? Servers : Domains;
            // Lines beyond 100 per list are dropped.
            if (list.size() < MaxServerEntries) list.push_back(ParseLine(lines[i]));
        }
    });
}

void TServerStats::Clear() {
    Guarded("procedure TServerStats.Clear", [&] {
        // The lists themselves are cleared after this block, outside it.
        Files().Remove(StatsFile);
        Files().Remove(PingPage);
        Files().Remove(SpeedPage);
    });
    Servers.clear();
    Domains.clear();
}

void TServerStats::WriteHtml() {
    Guarded("procedure TServerStats.WriteHtml", [&] {
        // Sorted by ping for the ping page and by speed for the speed page, then by ping again,
        // because AddPingTo places entries assuming that order and the saved file keeps it.
        SortByPing(Servers);
        SortByPing(Domains);
        Files().Write(PingPage, PingPageText());
        SortBySpeed(Servers);
        SortBySpeed(Domains);
        Files().Write(SpeedPage, SpeedPageText());
        SortByPing(Servers);
        SortByPing(Domains);
        Save();
        Callbrowser(PingPage);
    });
}

std::string TServerStats::PingPageText() const {
    return PageText(false);
}
std::string TServerStats::SpeedPageText() const {
    return PageText(true);
}

std::string TServerStats::PageText(bool BySpeed) const {
    const bool font = !BySpeed;
    // Links use bare file names: the text after the last backslash, or the whole path when it has
    // none.
    const std::string pingPage = PingPage.substr(PingPage.rfind('\\') + 1);
    const std::string speedPage = SpeedPage.substr(SpeedPage.rfind('\\') + 1);
    const auto table = [&](const std::vector<TServer>& list, bool domains) {
        // Headings in the domain table link to the domain table of the other page.
        const std::string anchor = domains ? "#section2" : "";
        std::string pingTitle = "Average Ping [ms]";
        std::string speedTitle;
        if (BySpeed) {
            pingTitle = Link(pingPage + anchor, pingTitle);
            speedTitle = "Average Download Speed [kB/s]";
        } else {
            speedTitle =
                Link(speedPage + anchor, domains ? "Average Download Speed per Connection[kB/s]"
                                                 : "Average Download Speed per Connection [kB/s]");
        }
        std::string text = "<table width=\"95%\" border=\"0\" cellspacing=\"0\" "
                           "cellpadding=\"0\">\r\n<tr bgcolor=\"#cccccc\">" +
                           Cell(domains ? "Top Domain" : "Server", font) + Cell(pingTitle, font) +
                           Cell(speedTitle, font) + "</tr>\r\n";
        for (size_t i = 0; i < list.size(); ++i) {
            const TServer& s = list[i];
            // Rows alternate between plain and grey, starting plain.
            text += i % 2 == 0 ? "<tr>" : "<tr bgcolor=\"#eeeeee\">";
            // Names are escaped since they come from URLs; domains are shown with a leading dot.
            text += Cell(HtmlText((domains ? "." : "") + s.Name), font) + Cell(PingCell(s), font) +
                    Cell(SpeedCell(s), font) + "</tr>\r\n";
        }
        return text;
    };
    return "<HTML><HEAD><TITLE>Server Statistics</TITLE></HEAD><BODY>\r\n" + table(Servers, false) +
           "</table><br><br>\r\n<a name=\"section2\"></a>\r\n" + table(Domains, true) +
           "</table></body></html>\r\n";
}

void CreateServerStats(const std::string& ProgramFolder) {
    static std::unique_ptr<TServerStats> stats;
    // A second call replaces and destroys the previous instance, and the global pointer follows
    // the new one.
    stats = std::make_unique<TServerStats>(ProgramFolder);
    ServerStats = stats.get();
}
