// The clipboard monitor against a scripted clipboard and a hand-stepped timer.
#include "shell/MonitorClipboard.h"
#include "engine/OptionsKeys.h"
#include "engine/Registry.h"
#include "tests/engine/DownloadFakes.h"
#include "tests/engine/RecordsFixture.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* Extensions = "exe zip r0* mp3";

// Builds on RecordsFixture; DownloadServices supplies the Loop whose FireTimers stands for the
// monitor's timer ticking.
class MonitorClipboardTest : public RecordsFixture {
  protected:
    void SetUp() override {
        RecordsFixture::SetUp();
        // The r0* entry is a wildcard: the table below takes movie.r01 through it.
        WriteString(OptionsSection, "Extensions", Extensions);
        Services = std::make_unique<DownloadServices>();
    }
    void TearDown() override {
        // The monitor is destroyed before the services it was made with.
        Monitor.reset();
        Services.reset();
        RecordsFixture::TearDown();
    }
    // The reader gives nothing while Busy, as when another program holds the clipboard, and
    // otherwise at most MaxLength characters; each add is recorded and then runs OnAdd if set.
    void Make() {
        Monitor = std::make_unique<TMonitorClipboard>(
            [this](size_t MaxLength) -> std::optional<std::string> {
                // The monitor reads a bounded prefix of the clipboard, never more than MaxText + 1
                // characters.
                EXPECT_LE(MaxLength, TMonitorClipboard::MaxText + 1) << "never the whole text";
                if (Busy) return std::nullopt;
                return Clipboard.substr(0, MaxLength);
            },
            [this](const std::string& Url) {
                Added.push_back(Url);
                if (OnAdd) OnAdd();
            });
    }
    // The text is copied, then the timer ticks.
    void Copy(const std::optional<std::string>& Text) {
        // A failed read leaves Clipboard unchanged, so the next successful Copy of the same text
        // is not a new text.
        Busy = !Text;
        if (Text) Clipboard = *Text;
        Services->Loop->FireTimers();
    }

    std::unique_ptr<DownloadServices> Services;
    std::unique_ptr<TMonitorClipboard> Monitor;
    std::string Clipboard;
    bool Busy = false;
    std::vector<std::string> Added;
    std::function<void()> OnAdd;
};

// IsMonitoredUrl accepts http and ftp only, matches extensions case-insensitively and by wildcard,
// and trims surrounding blanks and line ends; https, file, a bare name, an empty text and a URL
// followed by other words are refused.
TEST_F(MonitorClipboardTest, TakesOnlyHttpAndFtpFilesOfTheListedExtensions) {
    struct TRow {
        const char* Text;
        bool Taken;
    };
    const TRow rows[] = {
        {"http://127.0.0.1/pub/setup.exe", true},
        {"ftp://127.0.0.1/pub/archive.ZIP", true},
        {"http://127.0.0.1/pub/movie.r01", true},
        {"  http://127.0.0.1/pub/song.mp3\r\n", true},
        {"http://127.0.0.1/pub/page.html", false},
        {"http://127.0.0.1/pub/", false},
        {"https://127.0.0.1/pub/setup.exe", false},
        {"file:///c:/setup.exe", false},
        {"setup.exe", false},
        {"", false},
        {"http://127.0.0.1/pub/setup.exe and more text", false},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Text);
        EXPECT_EQ(IsMonitoredUrl(row.Text), row.Taken);
    }
}

TEST_F(MonitorClipboardTest, AddsANewlyCopiedUrlOnce) {
    const std::string url = "http://127.0.0.1/pub/setup.exe";
    const std::string other = "http://127.0.0.1/pub/other.zip";
    // Longer than the monitor reads, though only blanks follow the URL.
    const std::string overlong =
        "http://127.0.0.1/pub/long.zip" + std::string(TMonitorClipboard::MaxText, ' ');
    struct TStep {
        const char* Name;
        std::optional<std::string> Copied; // nothing: the clipboard cannot be opened
        std::vector<std::string> Added;    // all adds so far
    };
    // Each step's Added holds every add so far. A failed read or the same URL with a line end adds
    // nothing; after "hello" the same URL counts as new and is added a second time. The overlong
    // text is refused although only blanks follow its URL.
    const std::vector<TStep> steps = {
        {"a URL is copied", url, {url}},
        {"the same text again", url, {url}},
        {"the clipboard is held by another program", std::nullopt, {url}},
        {"the same text once the clipboard is free again", url, {url}},
        {"the same URL with a line end", url + "\r\n", {url}},
        {"a text that is no URL", "hello", {url}},
        {"the URL after another text", url, {url, url}},
        {"another URL", other, {url, url, other}},
        {"an extension not in the list", "http://127.0.0.1/pub/page.html", {url, url, other}},
        {"a text too long to be a URL", overlong, {url, url, other}},
    };
    Make();
    Monitor->Enable();
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Name);
        Copy(step.Copied);
        EXPECT_EQ(Added, step.Added);
    }
}

// OnAdd ticks the timer again inside the add, and Added still ends with the URL only once.
TEST_F(MonitorClipboardTest, ATickInsideTheAddTakesNothingMore) {
    const std::string url = "http://127.0.0.1/pub/setup.exe";
    // Adding may show a dialog whose message loop runs the timer again.
    OnAdd = [this] { Services->Loop->FireTimers(); };
    Make();
    Monitor->Enable();
    Copy(url);
    EXPECT_EQ(Added, std::vector<std::string>{url});
}

// The URL on the clipboard when the monitor is made is not added after Enable. A URL copied while
// the monitor is disabled is added at the first tick after Enable.
TEST_F(MonitorClipboardTest, TheTextAtStartAndTextsWhileOffFollowTheLastSeen) {
    const std::string atStart = "http://127.0.0.1/pub/start.exe";
    const std::string whileOff = "http://127.0.0.1/pub/later.exe";
    Clipboard = atStart;
    Make();
    EXPECT_FALSE(Monitor->Enabled()) << "off until enabled";
    Monitor->Enable();
    Copy(atStart);
    EXPECT_TRUE(Added.empty()) << "a URL already on the clipboard at start is not taken";

    Monitor->Disable();
    Copy(whileOff);
    EXPECT_TRUE(Added.empty());
    Monitor->Enable();
    Copy(whileOff);
    EXPECT_EQ(Added, std::vector<std::string>{whileOff});
}

} // namespace
