// The version check against nginx serving one version file per case: what the user is asked,
// what the status bar says and what is downloaded or opened.
#include "shell/VersionCheck.h"

#include "engine/OptionsKeys.h"
#include "engine/Registry.h"
#include "engine/RunFile.h"
#include "gui/Prompt.h"
#include "runtime/DateTime.h"
#include "runtime/Files.h"
#include "tests/support/NginxTestEnv.h"
#include "tests/support/Pump.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// One case for the whole check. Asked records whether the user was questioned, and Downloaded
// lists the URLs passed to OnDownload, with "{site}" still unexpanded.
struct TCheckRow {
    const char* Name;
    // The version file's text ("{site}" stands for the test's site address), or nothing for
    // no file at all (nginx answers 404 with its error page).
    std::optional<std::string> File;
    bool Asked;
    std::string Status;              // the status-bar text, "" for none
    std::vector<std::string> Opened; // what the shell was asked to open
    std::vector<std::string> Downloaded;
};

const std::string Latest = "You are using the latest version of Brio Downloader";

// 1.5 and 2.0 are newer than the running program, while 1.40 and 1.3 are not. Those two are only
// told the Latest text. An empty or missing file says nothing. A UNC path or an ftp URL leads to
// no question and no action at all. So does a reply of about 200 KiB: it is taken as no version
// file even though its first line is valid.
std::vector<TCheckRow> Rows() {
    return {
        {"NewerSetupIsDownloaded",
         "1.5#{site}setup.exe#Faster parts#x#\r\nmore",
         true,
         "",
         {},
         {"{site}setup.exe"}},
        {"NewerPageIsOpened",
         "2.0#{site}news.html#New look#",
         true,
         "",
         {"open {site}news.html"},
         {}},
        {"EqualIsCurrent", "1.40#{site}setup.exe#Same#", false, Latest, {}, {}},
        {"OlderIsCurrent", "1.3#{site}setup.exe#Old#", false, Latest, {}, {}},
        {"EmptyFileSaysNothing", "", false, "", {}, {}},
        {"NotFoundPageSaysNothing", std::nullopt, false, "", {}, {}},
        {"UncPathIsNeverOpened", "1.5#\\\\127.0.0.1\\share\\setup.bat#t#", false, "", {}, {}},
        {"PageOnAnotherHostIsOpened",
         "1.5#http://127.0.0.2/news.html#t#",
         true,
         "",
         {"open http://127.0.0.2/news.html"},
         {}},
        {"SetupOnAnotherHostIsDownloaded",
         "1.5#http://127.0.0.2/setup.exe#t#",
         true,
         "",
         {},
         {"http://127.0.0.2/setup.exe"}},
        {"FtpUrlIsNeverOpened", "1.5#ftp://127.0.0.1/setup.exe#t#", false, "", {}, {}},
        {"OverlongReplyIsNoVersionFile",
         "1.5#{site}setup.exe#Big#x#\r\n" + std::string(200 * 1024, 'x'),
         false,
         "",
         {},
         {}},
    };
}

// Replaces every "{site}" (6 characters) with the site address, searching again from the start
// after each replacement.
std::string Expand(std::string Text, const std::string& Site) {
    for (size_t at; (at = Text.find("{site}")) != std::string::npos;)
        Text.replace(at, 6, Site);
    return Text;
}

// Members are set up in the order they are declared. The scripted prompt is installed as soon as
// it exists. The recording actions are handed over to SetSystemActions, which owns them from then
// on, while the raw Actions pointer stays behind so the test can read the calls. The destructor
// puts back the old prompt and the old actions. The recording actions come back from that call and
// are destroyed.
class VersionCheck : public ::testing::TestWithParam<TCheckRow> {
  protected:
    VersionCheck() : Env("version-") {}
    ~VersionCheck() override {
        SetPrompt(FOldPrompt);
        SetSystemActions(std::move(FOldActions));
    }

    TNginxTestEnv Env;
    TScriptedPrompt Prompt;
    TPromptService* FOldPrompt = SetPrompt(&Prompt);
    TRecordingSystemActions* Actions = new TRecordingSystemActions;
    std::unique_ptr<TSystemActions> FOldActions =
        SetSystemActions(std::unique_ptr<TSystemActions>(Actions));
};

TEST_P(VersionCheck, AnswersTheVersionFile) {
    const TCheckRow& row = GetParam();
    // Each case has its own folder under /ver/, and any file left from an earlier run is removed,
    // so the no-file case really gets nginx's 404.
    const std::string site = "http://127.0.0.1:" + Env.Port + "/ver/" + row.Name + "/";
    const std::string folder = Env.Root + "ver\\" + row.Name + "\\";
    Files().MakeFolder(Env.Root + "ver");
    Files().MakeFolder(folder);
    Files().Remove(folder + "bd_ver.txt");
    if (row.File) {
        ASSERT_TRUE(Files().Write(folder + "bd_ver.txt", Expand(*row.File, site)));
    }
    WriteString(OptionsSection, UpdateSiteKey, site);
    EXPECT_EQ(VersionFileAddress(), site + "bd_ver.txt");

    TVersionChecker checker;
    std::string status;
    std::vector<std::string> downloaded;
    checker.OnStatusText = [&](const std::string& Text) { status = Text; };
    checker.OnDownload = [&](const std::string& Url) { downloaded.push_back(Url); };
    // A Yes is queued, so any question that is asked is accepted and the row's download or open
    // takes place.
    Prompt.Answers.push_back(IDYES);
    checker.CheckNewVersions();
    // The check runs in the background: it is busy as soon as it starts, and messages are pumped
    // until it finishes.
    ASSERT_TRUE(checker.Busy());
    ASSERT_TRUE(PumpUntil([&] { return !checker.Busy(); }));

    EXPECT_EQ(!Prompt.Asked.empty(), row.Asked);
    EXPECT_EQ(status, row.Status);
    std::vector<std::string> opened, expectedOpened, expectedDownloads;
    for (const std::string& call : row.Opened)
        expectedOpened.push_back(Expand(call, site));
    for (const std::string& url : row.Downloaded)
        expectedDownloads.push_back(Expand(url, site));
    // Opened pages reach the system actions as "open <url>". Setups reach OnDownload as bare URLs.
    EXPECT_EQ(Actions->Calls, expectedOpened);
    EXPECT_EQ(downloaded, expectedDownloads);
    if (row.Asked) {
        ASSERT_EQ(Prompt.Asked.size(), 1u);
        EXPECT_EQ(Prompt.Asked[0].Caption, "Brio Downloader");
        EXPECT_EQ(Prompt.Asked[0].Flags, UINT(MB_YESNO | MB_ICONINFORMATION | MB_SYSTEMMODAL));
        EXPECT_NE(Prompt.Asked[0].Text.find(" of Brio Downloader has been released.\r"
                                            "New in this version:\r"),
                  std::string::npos)
            << Prompt.Asked[0].Text;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, VersionCheck, ::testing::ValuesIn(Rows()),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Starts another check from inside the first one's question, as the Help menu can while the
// question is up, and answers both.
struct TCheckAgainPrompt : TScriptedPrompt {
    TVersionChecker* Checker = nullptr;
    size_t ChecksDuringQuestion = 0;
    int Questions = 0;
    int MessageBox(const std::string& text, const std::string& caption, UINT flags) override {
        if (++Questions == 1) {
            Checker->CheckNewVersions();
            // Read while the first check is still waiting on its answer. A count of 2 shows that
            // both checks are alive at the same moment.
            ChecksDuringQuestion = Checker->CheckCount();
            PumpUntil([&] { return !Checker->Busy(); });
        }
        return TScriptedPrompt::MessageBox(text, caption, flags);
    }
};

TEST(VersionCheckTwice, ACheckIsKeptWhileItsQuestionIsUp) {
    TNginxTestEnv env("version-");
    const std::string site = "http://127.0.0.1:" + env.Port + "/ver/twice/";
    Files().MakeFolder(env.Root + "ver");
    Files().MakeFolder(env.Root + "ver\\twice");
    ASSERT_TRUE(
        Files().Write(env.Root + "ver\\twice\\bd_ver.txt", "1.5#" + site + "setup.exe#New#x#"));
    WriteString(OptionsSection, UpdateSiteKey, site);
    TCheckAgainPrompt prompt;
    TPromptService* old = SetPrompt(&prompt);
    TVersionChecker checker;
    prompt.Checker = &checker;
    prompt.Answers = {IDNO, IDYES};
    std::vector<std::string> downloaded;
    checker.OnDownload = [&](const std::string& Url) { downloaded.push_back(Url); };
    checker.CheckNewVersions();
    EXPECT_TRUE(PumpUntil([&] { return !checker.Busy() && prompt.Questions == 2; }));
    SetPrompt(old);
    EXPECT_EQ(prompt.ChecksDuringQuestion, 2u) << "the asking check is not freed by the next";
    EXPECT_EQ(downloaded, std::vector<std::string>{site + "setup.exe"})
        << "the first check's Yes still downloads";
}

TEST(VersionCheckAtStart, RunsWhenOnAndTheLastIsAWeekOld) {
    struct Row {
        const char* Name;
        bool On;
        int DaysSinceLast; // -1: never checked
        bool Checks;
    };
    const Row rows[] = {
        {"never checked", true, -1, true},  {"seven days ago", true, 7, true},
        {"six days ago", true, 6, false},   {"today", true, 0, false},
        {"switched off", false, -1, false},
    };
    TNginxTestEnv env("version-");
    const std::string site = "http://127.0.0.1:" + env.Port + "/ver/start/";
    Files().MakeFolder(env.Root + "ver");
    Files().MakeFolder(env.Root + "ver\\start");
    ASSERT_TRUE(Files().Write(env.Root + "ver\\start\\bd_ver.txt", "1.3#" + site + "x.exe#Old#"));
    WriteString(OptionsSection, UpdateSiteKey, site);
    const int today = static_cast<int>(Date());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        WriteBool(OptionsSection, "CheckForUpdates", row.On);
        // With today = 45000 and six days ago, the stored last check is 44994. That row does not
        // check, so 44994 is read back, while a row that does check stores 45000.
        const int last = row.DaysSinceLast < 0 ? 0 : today - row.DaysSinceLast;
        WriteInteger(OptionsSection, "LastCheckedForUpdate", last);
        TVersionChecker checker;
        std::string status;
        checker.OnStatusText = [&](const std::string& Text) { status = Text; };
        EXPECT_EQ(CheckNewVersionsWhenDue(checker), row.Checks);
        EXPECT_EQ(checker.Busy(), row.Checks);
        ASSERT_TRUE(PumpUntil([&] { return !checker.Busy(); }));
        EXPECT_EQ(status, row.Checks ? Latest : "");
        EXPECT_EQ(ReadInteger(OptionsSection, "LastCheckedForUpdate", -1),
                  row.Checks ? today : last);
    }
}

TEST(VersionCheckSite, DefaultsToTheMakersSite) {
    TNginxTestEnv env("version-");
    // No site is written in this test. The address is the default home page address followed by
    // the file's name.
    EXPECT_EQ(VersionFileAddress(), std::string(DefaultHomePageAddress) + "bd_ver.txt");
}

} // namespace
