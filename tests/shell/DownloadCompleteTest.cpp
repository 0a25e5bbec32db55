// The completion window and the zip archives behind it, under Wine: archives made by the
// test, extraction that keeps every entry inside its folder, the setup program run from a
// fresh temporary folder with its path quoted, and the window's buttons and texts.
#include "shell/DownloadComplete.h"
#include "engine/OptionsKeys.h"
#include "engine/Registry.h"
#include "engine/RegistryBackend.h"
#include "engine/RunFile.h"
#include "engine/Translator.h"
#include "gui/Prompt.h"
#include "runtime/FileNames.h"
#include "runtime/Files.h"
#include "runtime/Strings.h"
#include "shell/DownloadCompleteRules.h"
#include "shell/ZipArchive.h"
#include "shell/components/FolderDialog.h"
#include "tests/support/Pump.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using TEntries = std::vector<std::pair<std::string, std::string>>; // name, contents

class DownloadCompleteTest : public ::testing::Test {
  protected:
    void SetUp() override {
        OldRegistry = SetRegistryBackend(std::make_unique<TMemoryRegistry>());
        auto actions = std::make_unique<TRecordingSystemActions>();
        Actions = actions.get();
        OldActions = SetSystemActions(std::move(actions));
        OldPrompt = SetPrompt(&Answers);
        Folder = GetTempDirectory() + "bdm-complete-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + "\\";
        Clean(Folder);
        ASSERT_TRUE(ForceDirectories(Folder));
    }
    void TearDown() override {
        Window.reset();
        SetPrompt(OldPrompt);
        SetSystemActions(std::move(OldActions));
        SetRegistryBackend(std::move(OldRegistry));
        Clean(Folder);
    }

    // Deletes the folder with everything in it.
    static void Clean(const std::string& Path) {
        if (!DirectoryExists(Path)) return;
        SHFILEOPSTRUCTA operation{};
        std::string from = ExcludeTrailingBackslash(Path);
        from.push_back('\0');
        operation.wFunc = FO_DELETE;
        operation.pFrom = from.c_str();
        operation.fFlags = FOF_NO_UI;
        SHFileOperationA(&operation);
    }
    std::string MakeZip(const std::string& Name, const TEntries& Entries) {
        const std::string path = Folder + Name;
        int error = 0;
        zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        EXPECT_NE(archive, nullptr);
        if (!archive) return path;
        for (const auto& [name, contents] : Entries) {
            zip_source_t* source = zip_source_buffer(archive, contents.data(), contents.size(), 0);
            EXPECT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_RAW), 0) << name;
        }
        EXPECT_EQ(zip_close(archive), 0);
        return path;
    }
    std::string MakeFile(const std::string& Name, const std::string& Contents) {
        std::ofstream(Folder + Name, std::ios::binary) << Contents;
        return Folder + Name;
    }
    static std::string Read(const std::string& Path) {
        std::ifstream in(Path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    TForm_DownloadComplete& Open(const std::string& Url, const std::string& Path) {
        Window = std::make_unique<TForm_DownloadComplete>(
            7, Url, Path, [this](TDownloadId Id) { Closed.push_back(Id); });
        Window->Show();
        PumpFor(50);
        return *Window;
    }

    std::string Folder;
    TRecordingSystemActions* Actions = nullptr;
    TScriptedPrompt Answers;
    std::unique_ptr<TForm_DownloadComplete> Window;
    std::vector<TDownloadId> Closed;

  private:
    std::unique_ptr<TRegistryBackend> OldRegistry;
    std::unique_ptr<TSystemActions> OldActions;
    TPromptService* OldPrompt = nullptr;
};

TEST_F(DownloadCompleteTest, TheSetupFinderAndTheZipButtons) {
    struct TRow {
        const char* Name;
        const char* File;
        std::optional<TEntries> Entries; // nothing: a file that is no archive
        const char* Setup;
        bool UnZip;
        bool Install;
    };
    const std::vector<TRow> rows = {
        {"the setup program at the root in mixed case", "mixed.zip",
         TEntries{{"readme.txt", "r"}, {"SetUp.Exe", "MZ"}}, "SetUp.Exe", true, true},
        {"install.exe at the root", "inst.zip", TEntries{{"install.exe", "MZ"}}, "install.exe",
         true, true},
        {"the setup program only in a folder", "deep.zip", TEntries{{"bin/setup.exe", "MZ"}}, "",
         true, false},
        {"an extension in capitals", "UPPER.ZIP", TEntries{{"setup.exe", "MZ"}}, "setup.exe", true,
         true},
        {"a file that is no archive", "fake.zip", std::nullopt, NotAZipFile, false, false},
        {"an archive named otherwise shows no zip button", "archive.bin",
         TEntries{{"setup.exe", "MZ"}}, "setup.exe", false, false},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        const std::string path =
            row.Entries ? MakeZip(row.File, *row.Entries) : MakeFile(row.File, "plain text");
        EXPECT_EQ(FindSetupFileInZip(path), row.Setup);
        Open("http://127.0.0.1/" + std::string(row.File), path);
        EXPECT_EQ(Window->Button_UnZip->Visible(), row.UnZip);
        EXPECT_EQ(Window->Button_UnZipAndInstall->Visible(), row.Install);
        for (TButton* button : {Window->Button_UnZip, Window->Button_UnZipAndInstall,
                                Window->Button_OpenRun, Window->Button_OpenFolder})
            EXPECT_FALSE(button->Caption().ends_with("..."))
                << "English fits: " << button->Caption();
        if (&row == &rows.front()) HoldForScreenshot();
    }
    EXPECT_EQ(FindSetupFileInZip(""), "");
}

TEST_F(DownloadCompleteTest, EntriesThatLeaveTheFolderAreRefusedAndTheRestExtracted) {
    const std::string archive = MakeZip("slip.zip", {{"../evil.txt", "parent"},
                                                     {"/absolute.txt", "root"},
                                                     {"C:/drive.txt", "drive"},
                                                     {"docs/../../climb.txt", "climb"},
                                                     {"docs/", ""},
                                                     {"docs/guide.txt", "guide"},
                                                     {"readme.txt", "readme"}});
    const std::string target = Folder + "out\\inner\\";
    const TExtraction result = ExtractAllFromZipFile(archive, target);
    EXPECT_TRUE(result.Opened);
    EXPECT_EQ(result.Failed, (std::vector<std::string>{"../evil.txt", "/absolute.txt",
                                                       "C:/drive.txt", "docs/../../climb.txt"}))
        << "refused entries are reported";
    EXPECT_TRUE(result.Kept.empty());
    EXPECT_EQ(Read(target + "readme.txt"), "readme");
    EXPECT_EQ(Read(target + "docs\\guide.txt"), "guide");
    for (const std::string& outside :
         {Folder + "out\\evil.txt", Folder + "evil.txt", Folder + "out\\climb.txt",
          Folder + "climb.txt", std::string("C:\\absolute.txt"), std::string("C:\\drive.txt")})
        EXPECT_FALSE(FileExists(outside)) << outside;
    EXPECT_EQ(ZipEntryNames(archive)->size(), 7u);
}

TEST_F(DownloadCompleteTest, UnZipAndInstallRunsTheQuotedSetupFromAFreshFolder) {
    const std::string archive =
        MakeZip("tool.zip", {{"Setup.exe", "MZ setup"}, {"data/part.bin", "data"}});
    Open("http://127.0.0.1/tool.zip", archive);
    Window->Button_UnZipAndInstallClick();
    Open("http://127.0.0.1/tool.zip", archive);
    Window->Button_UnZipAndInstallClick();
    ASSERT_EQ(Actions->Calls.size(), 2u);
    std::vector<std::string> folders;
    for (const std::string& call : Actions->Calls) {
        SCOPED_TRACE(call);
        const std::string prefix = "run \"" + GetTempDirectory();
        ASSERT_EQ(call.rfind(prefix, 0), 0u) << "run with its path quoted, in the temp folder";
        ASSERT_EQ(call.substr(call.size() - 11), "\\Setup.exe\"");
        const std::string program = call.substr(5, call.size() - 6);
        EXPECT_EQ(Read(program), "MZ setup");
        EXPECT_EQ(Read(ExtractFilePath(program) + "data\\part.bin"), "data");
        folders.push_back(ExtractFilePath(program));
    }
    EXPECT_NE(folders[0], folders[1]) << "each install unpacks into a folder of its own";
    EXPECT_NE(LowerCase(folders[0]), "c:\\temp\\");
    for (const std::string& folder : folders)
        Clean(folder);
    EXPECT_EQ(Closed, (std::vector<TDownloadId>{7, 7}));
}

TEST_F(DownloadCompleteTest, WithoutASetupProgramInstallSaysSoAndStaysOpen) {
    const std::string archive = MakeZip("nosetup.zip", {{"bin/setup.exe", "MZ"}});
    Open("http://127.0.0.1/nosetup.zip", archive);
    Answers.Answers.push_back(IDOK);
    Window->Button_UnZipAndInstallClick();
    ASSERT_EQ(Answers.Asked.size(), 1u);
    EXPECT_EQ(Answers.Asked[0].Text, "Setup.exe or Install.exe not found");
    EXPECT_TRUE(Actions->Calls.empty());
    EXPECT_TRUE(Window->Visible());
    EXPECT_TRUE(Closed.empty());
}

TEST_F(DownloadCompleteTest, UnZipNeverReplacesAFileAndSaysWhatItDidNotExtract) {
    struct TRow {
        const char* Name;
        std::optional<TEntries> Entries; // nothing: a file that is no archive
        TEntries There;                  // files in the chosen folder before
        std::string Told;                // the message, "" for none
        TEntries After;                  // files in the chosen folder after
        bool Closes;
    };
    const std::vector<TRow> rows = {
        {"everything written says nothing",
         TEntries{{"a.txt", "a"}, {"docs/b.txt", "b"}},
         {},
         "",
         {{"a.txt", "a"}, {"docs\\b.txt", "b"}},
         true},
        {"a file there already is kept and named",
         TEntries{{"readme.txt", "short"}, {"new.txt", "n"}},
         {{"readme.txt", "the user's longer readme"}},
         "These files exist already and were not replaced:\rreadme.txt",
         {{"readme.txt", "the user's longer readme"}, {"new.txt", "n"}},
         true},
        {"a refused entry is named",
         TEntries{{"../evil.txt", "e"}, {"ok.txt", "o"}},
         {},
         "These files were not extracted:\r../evil.txt",
         {{"ok.txt", "o"}},
         true},
        {"no archive: nothing extracted and the window stays",
         std::nullopt,
         {},
         "Couldn't extract ",
         {},
         false},
    };
    int number = 0;
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        const std::string name = "unzip" + std::to_string(++number) + ".zip";
        const std::string path =
            row.Entries ? MakeZip(name, *row.Entries) : MakeFile(name, "plain text");
        const std::string target = Folder + "chosen" + std::to_string(number) + "\\";
        ASSERT_TRUE(ForceDirectories(target));
        for (const auto& [file, contents] : row.There)
            MakeFile("chosen" + std::to_string(number) + "\\" + file, contents);
        Answers.Asked.clear();
        Answers.OnDialog = [&](TCommonDialog& Dialog) {
            static_cast<TFolderDialog&>(Dialog).SetFolder(target);
            return true;
        };
        Closed.clear();
        Open("http://127.0.0.1/" + name, path);
        Window->Button_UnZipClick();
        std::vector<std::string> told;
        for (const auto& question : Answers.Asked)
            if (question.Kind == "message") told.push_back(question.Text);
        if (row.Told.empty()) {
            EXPECT_TRUE(told.empty());
        } else {
            ASSERT_EQ(told.size(), 1u);
            EXPECT_EQ(told[0].substr(0, row.Told.size()), row.Told);
            EXPECT_EQ(Answers.Asked.back().Flags, UINT(MB_OK | MB_ICONEXCLAMATION));
        }
        for (const auto& [file, contents] : row.After)
            EXPECT_EQ(Read(target + file), contents) << file;
        EXPECT_EQ(!Closed.empty(), row.Closes);
    }
}

TEST_F(DownloadCompleteTest, UnZipAndInstallSaysWhatItCouldNotWriteAndStaysOpen) {
    // A stored entry whose bytes were damaged: its checksum fails as it is read.
    const std::string path = Folder + "damaged.zip";
    const std::string setup = "MZ damaged setup program";
    {
        int error = 0;
        zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        ASSERT_NE(archive, nullptr);
        const zip_int64_t index = zip_file_add(
            archive, "setup.exe", zip_source_buffer(archive, setup.data(), setup.size(), 0), 0);
        ASSERT_GE(index, 0);
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
        ASSERT_EQ(zip_close(archive), 0);
    }
    std::string bytes = Read(path);
    const size_t at = bytes.find(setup);
    ASSERT_NE(at, std::string::npos);
    bytes[at + 3] ^= 0x20;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;

    Open("http://127.0.0.1/damaged.zip", path);
    Answers.Answers.push_back(IDOK);
    Window->Button_UnZipAndInstallClick();
    ASSERT_EQ(Answers.Asked.size(), 1u);
    EXPECT_EQ(Answers.Asked[0].Text, "These files were not extracted:\rsetup.exe");
    EXPECT_TRUE(Actions->Calls.empty()) << "nothing to run";
    EXPECT_TRUE(Window->Visible());
    EXPECT_TRUE(Closed.empty());
}

TEST_F(DownloadCompleteTest, OpenRunAndOpenFolderGoThroughTheSystemActions) {
    const std::string program = MakeFile("my tool.exe", "MZ");
    Open("http://127.0.0.1/my%20tool.exe", program);
    Window->Button_OpenRunClick();
    Open("http://127.0.0.1/notes.txt", MakeFile("notes.txt", "text"));
    Window->Button_OpenRunClick();
    Open("http://127.0.0.1/notes.txt", Folder + "notes.txt");
    Window->Button_OpenFolderClick();
    EXPECT_EQ(Actions->Calls,
              (std::vector<std::string>{"run \"" + program + "\"", "open " + Folder + "notes.txt",
                                        "open " + Folder}));
}

TEST_F(DownloadCompleteTest, ShowsTheUrlWithoutItsPasswordAndTheSize) {
    Open("ftp://joe:secret@127.0.0.1/pub/file.bin", MakeFile("file.bin", std::string(2048, 'x')));
    EXPECT_EQ(Window->Edit_URL->Text(), "ftp://joe@127.0.0.1/pub/file.bin");
    EXPECT_EQ(Window->Edit_Path->Text(), Folder + "file.bin");
    EXPECT_EQ(Window->Label_SizeValue->Caption(), "2 kB");
    HoldForScreenshot();
    Open("http://127.0.0.1/gone.bin", Folder + "gone.bin");
    EXPECT_EQ(Window->Label_SizeValue->Caption(), "Unknown");
}

TEST_F(DownloadCompleteTest, TranslatedCaptionsAreCutToTheirButtons) {
    TTranslator translator(Folder);
    translator.Translation = std::make_unique<TTranslation>(
        "test.bdt", std::vector<std::string>{"Open Folder", "Den Ordner oeffnen, in dem sie liegt",
                                             "Close", "Zu"});
    TTranslator* const old = std::exchange(Translator, &translator);
    Open("http://127.0.0.1/a.bin", MakeFile("a.bin", "a"));
    Translator = old;
    const std::string fitted = Window->Button_OpenFolder->Caption();
    EXPECT_TRUE(fitted.starts_with("Den ")) << fitted;
    EXPECT_TRUE(fitted.ends_with("...")) << fitted;
    EXPECT_LT(fitted.size(), std::string("Den Ordner oeffnen, in dem sie liegt").size());
    EXPECT_EQ(Window->Button_Close->Caption(), "Zu") << "a caption that fits stays whole";
    HoldForScreenshot();
}

TEST_F(DownloadCompleteTest, OnlyTheCloseButtonStoresDoNotShowAgain) {
    Open("http://127.0.0.1/a.bin", MakeFile("a.bin", "a"));
    Window->CheckBox_DontShow->SetChecked(true);
    Window->Close();
    EXPECT_TRUE(ReadBool(OptionsSection, "ShowCompletedDialog", true))
        << "the window's own close box leaves the setting";
    EXPECT_FALSE(Window->Visible());
    EXPECT_EQ(Closed, std::vector<TDownloadId>{7});

    Open("http://127.0.0.1/a.bin", Folder + "a.bin");
    Window->CheckBox_DontShow->SetChecked(true);
    Window->Button_CloseClick();
    EXPECT_FALSE(ReadBool(OptionsSection, "ShowCompletedDialog", true));
    EXPECT_EQ(Closed, (std::vector<TDownloadId>{7, 7}));
}

TEST_F(DownloadCompleteTest, OpensCentredFirstAndWhereItWasClosedAfterwards) {
    Open("http://127.0.0.1/a.bin", MakeFile("a.bin", "a"));
    const int centredLeft = (GetSystemMetrics(SM_CXSCREEN) - Window->Width()) / 2;
    EXPECT_NEAR(Window->Left(), centredLeft, 1);
    Window->SetBounds(50, 60, Window->Width(), Window->Height());
    Window->Close();
    Open("http://127.0.0.1/a.bin", Folder + "a.bin");
    EXPECT_EQ(Window->Left(), 50);
    EXPECT_EQ(Window->Top(), 60);
}

TEST_F(DownloadCompleteTest, APlainFileAfterAnArchiveOpensAsNarrowAsItsButtons) {
    Open("http://127.0.0.1/plain.bin", MakeFile("plain.bin", "p"));
    const int plainWidth = Window->Width();
    Window->Close();
    Open("http://127.0.0.1/tool.zip", MakeZip("tool.zip", {{"setup.exe", "MZ"}}));
    const int zipWidth = Window->Width();
    EXPECT_GT(zipWidth, plainWidth) << "the archive's two buttons widen the window";
    Window->SetBounds(50, 60, zipWidth, Window->Height());
    Window->Close();
    Open("http://127.0.0.1/plain.bin", Folder + "plain.bin");
    EXPECT_EQ(Window->Width(), plainWidth) << "not the archive's width, half of it empty";
    EXPECT_EQ(Window->Left(), 50) << "its place is kept";
    EXPECT_EQ(Window->Top(), 60);
}

} // namespace
