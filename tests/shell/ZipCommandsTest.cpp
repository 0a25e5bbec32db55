// The main window's Extract... and Extract and Install... on a finished zip archive, under
// Wine with a real archive on disk, the folder picker and the running of programs scripted.
#include "engine/RunFile.h"
#include "gui/Prompt.h"
#include "runtime/FileNames.h"
#include "runtime/Files.h"
#include "shell/components/FolderDialog.h"
#include "shell/main.h"
#include "shell/mainZipCommands.h"
#include "tests/shell/MainWindowList.h"
#include "tests/shell/ScriptedDownloadsFixture.h"
#include "tests/support/Pump.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <fstream>
#include <memory>
#include <string>

namespace {

// Each test gets a scripted prompt, a recorder in place of running programs, a real zip archive
// holding a setup program, and one finished download record for that archive. It also gets a main
// form that shows the record and has its zip commands connected.
class ZipCommandsTest : public ScriptedDownloadsFixture {
  protected:
    void SetUp() override {
        ScriptedDownloadsFixture::SetUp();
        // The previous prompt service and system actions are kept so TearDown can put them back
        // for the next test.
        OldPrompt = SetPrompt(&Answers);
        auto actions = std::make_unique<TRecordingSystemActions>();
        // A raw pointer is kept for reading the recorded calls, while ownership passes to
        // SetSystemActions. It stays valid until TearDown swaps the old actions back.
        Actions = actions.get();
        OldActions = SetSystemActions(std::move(actions));
        Folder = GetTempDirectory() + "bdm-zipcommands\\";
        ForceDirectories(Folder + "out");
        // A Setup.exe left over from an earlier run is removed, so the first extraction finds the
        // target folder empty.
        DeleteFile(Folder + "out\\Setup.exe");
        Archive = Folder + "Tool.ZIP";
        int error = 0;
        // ZIP_TRUNCATE rebuilds the archive on every run, so it holds exactly the one entry added
        // below.
        zip_t* zip = zip_open(Archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        ASSERT_NE(zip, nullptr);
        static const char setup[] = "MZ";
        // libzip reads the buffer only when zip_close writes the archive, and a freep of 0 tells
        // it not to free the buffer. The static array therefore outlives that read. The entry
        // holds just the two bytes "MZ".
        zip_file_add(zip, "Setup.exe", zip_source_buffer(zip, setup, 2, 0), ZIP_FL_OVERWRITE);
        ASSERT_EQ(zip_close(zip), 0);

        // The record is written to its .dat file as done, pointing at the archive, so the download
        // system loads it as a finished download when it is built below.
        TLocalDownloadinfo info(std::make_unique<TUrl>("http://127.0.0.1:8080/Tool.ZIP"), "");
        info.LocalFileName = Archive;
        info.SetStatus(StatusDone);
        info.State = StateDone;
        info.SaveToDatFile();
        // The records' file store is in memory: a finished record whose file it lacks is
        // dropped at start.
        Store->MakeFolder(ExcludeTrailingBackslash(Folder));
        Store->Write(Archive, "zip");
        Form = std::make_unique<TMainForm>(nullptr);
        Form->Show();
        // The system's rows are pointed at the form's download list, so its one record appears in
        // the window's tree.
        TDownloadSystemLinks links = Links.Links();
        links.Rows = Form->DownloadList.get();
        System = std::make_unique<TDownloadSystem>(links);
        ShowInMainWindow(*Form, *System);
        ConnectZipCommands(*Form);
    }
    void TearDown() override {
        // The form is destroyed first, then the global system pointer is cleared, and then the
        // prompt and actions replaced in SetUp are restored.
        Form.reset();
        DownloadSystem = nullptr;
        SetSystemActions(std::move(OldActions));
        SetPrompt(OldPrompt);
        ScriptedDownloadsFixture::TearDown();
    }
    // The commands act on the focused row, so the single loaded record's row is focused. The
    // assertion stops the test if loading kept no record or kept more than one.
    void FocusArchive() {
        ASSERT_EQ(System->Downloads.Count(), 1);
        Form->VDT_Downloads->SetFocusedNode(
            Form->DownloadList->AssociatedRow(*System->Downloads.FItems[0]));
    }

    TScriptedPrompt Answers;
    TRecordingSystemActions* Actions = nullptr;
    std::string Folder;
    std::string Archive;
    std::unique_ptr<TMainForm> Form;

  private:
    TPromptService* OldPrompt = nullptr;
    std::unique_ptr<TSystemActions> OldActions;
};

TEST_F(ZipCommandsTest, ExtractIntoAChosenFolderAndInstallFromATemporaryOne) {
    FocusArchive();
    ASSERT_TRUE(Form->Extract1->Enabled());
    // Extract and Install is enabled only because the archive has a setup program at its root.
    ASSERT_TRUE(Form->ExtractandInstall2->Enabled()) << "a setup program at the root";

    std::string caption;
    // The folder picker is not shown. The scripted prompt hands it to this callback, which reads
    // the caption, chooses the output folder and returns true as if OK had been pressed.
    Answers.OnDialog = [&](TCommonDialog& Dialog) {
        auto& picker = static_cast<TFolderDialog&>(Dialog);
        caption = picker.LabelCaptions().Text();
        picker.SetFolder(Folder + "out");
        return true;
    };
    // This answers the message box that reports the extraction.
    Answers.Answers.push_back(IDOK);
    Form->Extract2->Click();
    std::ifstream extracted(Folder + "out\\Setup.exe", std::ios::binary);
    EXPECT_TRUE(extracted.good());
    ASSERT_FALSE(Answers.Asked.empty());
    EXPECT_EQ(Answers.Asked.back().Text, "File(s) extracted to: " + Folder + "out\\");
    EXPECT_EQ(caption, "Default=Current folder:\r\n") << "the program's own caption";
    EXPECT_EQ(Answers.Asked.back().Flags, UINT(MB_OK));

    // Again into the same folder: the file there is kept, and the message says so.
    std::ofstream(Folder + "out\\Setup.exe", std::ios::binary | std::ios::trunc) << "mine";
    Form->Extract2->Click();
    EXPECT_EQ(Answers.Asked.back().Text,
              "File(s) extracted to: " + Folder +
                  "out\\\r\rThese files exist already and were not replaced:\rSetup.exe");
    EXPECT_EQ(Answers.Asked.back().Flags, UINT(MB_OK | MB_ICONEXCLAMATION));
    std::ifstream kept(Folder + "out\\Setup.exe", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "mine");

    // Install extracts into a fresh temporary folder whose name starts with BrioSetup. The
    // recording actions only log the "run" of its Setup.exe, so nothing is started.
    Form->ExtractandInstall1->Click();
    ASSERT_EQ(Actions->Calls.size(), 1u);
    EXPECT_EQ(Actions->Calls[0].rfind("run \"" + GetTempDirectory() + "BrioSetup", 0), 0u)
        << Actions->Calls[0];
    EXPECT_TRUE(Actions->Calls[0].ends_with("\\Setup.exe\""));
    EXPECT_TRUE(SetupFoundInZip(Archive));
    // A plain file that is not a zip archive gives false rather than an error.
    EXPECT_FALSE(SetupFoundInZip(Folder + "out\\Setup.exe")) << "no archive";
}

} // namespace
