// The save-as window of a new download, shown by the coordinator against nginx: its size
// label filled by the server's answer, Enter and Esc, the checks with scripted answers, the
// category combo, Schedule and Ignore; and the checks' real file system.
#include "engine/Categories.h"
#include "engine/IndependentGeneralFunctions.h"
#include "gui/Dialogs.h"
#include "runtime/Files.h"
#include "runtime/Strings.h"
#include "shell/TargetChecks.h"
#include "tests/dialogs/DialogsFixture.h"
#include "tests/dialogs/PostedKeys.h"

#include <commctrl.h>
#include <commdlg.h>

#include <fstream>
#include <sstream>
#include <utility>

namespace {

constexpr size_t FileSize = 300 * 1024;

std::string ReadWhole(const std::string& Path) {
    std::ifstream in(Path, std::ios::binary);
    std::stringstream data;
    data << in.rdbuf();
    return data.str();
}

// The folder the system's own save dialog shows once it is up, read from the dialog
// (CDM_GETFOLDERPATH) before it is cancelled.
std::string SaveDialogFolder(TCommonDialog& Dialog) {
    static std::string folder;
    folder = "(no dialog)";
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
        HWND dialog = nullptr;
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND Window, LPARAM Found) -> BOOL {
                char name[16] = {};
                GetClassNameA(Window, name, sizeof(name));
                if (std::string(name) != "#32770" || !IsWindowVisible(Window)) return TRUE;
                *reinterpret_cast<HWND*>(Found) = Window;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&dialog));
        if (!dialog) return;
        char path[MAX_PATH] = {};
        SendMessageA(dialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(path));
        folder = path;
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    Dialog.ExecuteNative();
    KillTimer(nullptr, timer);
    return folder;
}

class SaveAsTest : public DialogsFixture {
  protected:
    static bool WaitForSizeText(const TForm_DownloadFileInfo& Form, const std::string& Text) {
        return PumpUntil([&] { return Form.Label_Size->Caption() == Text; });
    }
};

TEST_F(SaveAsTest, ShowsTheSizeFromTheServerAndEnterStartsTheDownloadToDone) {
    const std::string data = DialogTestBytes(FileSize);
    Start();
    TLocalDownloadinfo* info = Add(Serve("saveas.bin", data));
    TForm_DownloadFileInfo* form = SaveAs(1);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(form->Edit_URL->Text(), Url("saveas.bin"));
    EXPECT_EQ(form->Edit_SaveAs->Text(), TargetFolder + "saveas.bin");
    EXPECT_TRUE(form->Button_Start->Default());
    ASSERT_TRUE(WaitForSizeText(*form, BytesToPresentableString(FileSize)))
        << form->Label_Size->Caption();
    HoldForScreenshot();

    SetForegroundWindow(form->Handle());
    form->Edit_Description->SetFocus();
    form->Edit_Description->SetText("from the test");
    PressKey(VK_RETURN);
    ASSERT_TRUE(WaitForStatus(info, StatusDone)) << info->Status;
    EXPECT_FALSE(form->Visible());
    EXPECT_EQ(info->LocalFileName, TargetFolder + "saveas.bin");
    EXPECT_EQ(info->Description, "from the test");
    EXPECT_EQ(ReadWhole(info->LocalFileName), data);
    EXPECT_TRUE(Answers.Asked.empty());
}

TEST_F(SaveAsTest, EscAbortsTheNewDownload) {
    Start();
    TLocalDownloadinfo* info = Add(Serve("esc.bin", DialogTestBytes(FileSize)));
    const std::string dat = info->TempFileName + ".dat";
    TForm_DownloadFileInfo* form = SaveAs(1);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(FileExists(dat));
    SetForegroundWindow(form->Handle());
    form->Edit_SaveAs->SetFocus();
    PressKey(VK_ESCAPE);
    ASSERT_TRUE(PumpUntil([&] { return System->DownloadForms.empty(); }));
    EXPECT_FALSE(FileExists(dat));
    EXPECT_TRUE(System->Downloads.FItems.empty());
}

TEST_F(SaveAsTest, AfterAnErrorStartAndEnterStayAndALaterSizeShowsNormally) {
    WriteInteger(OptionsSection, "RetryDelay", 1);
    struct Row {
        const char* name;
        std::string url;
        std::string error;
        std::string servedLater; // the file the retry finds, if any
        bool startAtError;       // Enter while the error shows, else once the size came
    };
    // Nothing listens on port 1 of the loopback.
    const Row rows[] = {
        {"not found, started at the error", Url("late1.bin"), "File not found", "late1.bin", true},
        {"not found, started with the size", Url("late2.bin"), "File not found", "late2.bin",
         false},
        {"no connection, started at the error", "http://127.0.0.1:1/x.bin",
         "Couldn't connect to host", "", true},
    };
    // The theme's colour of failed downloads, as the main window loads it.
    struct TThemeError {
        const uint32_t Saved = std::exchange(ColorError, 0x0000FF);
        ~TThemeError() { ColorError = Saved; }
    } themeError;
    Start();
    TDownloadId id = 0;
    for (const Row& row : rows) {
        TLocalDownloadinfo* info = Add(row.url);
        TForm_DownloadFileInfo* form = SaveAs(++id);
        ASSERT_NE(form, nullptr) << row.name;
        const std::string error = "Error: " + row.error;
        ASSERT_TRUE(PumpUntil([&] { return form->Label_Size->Caption() == error; }))
            << row.name << ": " << form->Label_Size->Caption();
        EXPECT_EQ(form->Label_Size->Font().Color(), 0x0000FF) << row.name << ": in its colour";
        EXPECT_TRUE(form->Button_Start->Enabled()) << row.name;
        EXPECT_TRUE(form->Button_Start->Default()) << row.name;
        HoldForScreenshot();
        const std::string data = DialogTestBytes(FileSize);
        if (!row.servedLater.empty()) Serve(row.servedLater, data);
        if (!row.startAtError) {
            ASSERT_TRUE(PumpUntil([&] {
                return form->Label_Size->Caption() == BytesToPresentableString(FileSize);
            })) << row.name
                << ": " << form->Label_Size->Caption();
            EXPECT_EQ(form->Label_Size->Font().Color(), form->Label_SizeTitle->Font().Color())
                << row.name << ": in the labels' own colour";
            HoldForScreenshot();
        }
        // A download started from a paused entry hands the record to a new downloader and
        // the window goes with the old entry: only what was read before Enter is used after.
        const HWND window = form->Handle();
        const std::string target = form->Edit_SaveAs->Text();
        SetForegroundWindow(window);
        form->Edit_Description->SetFocus();
        PressKey(VK_RETURN);
        EXPECT_FALSE(IsWindowVisible(window)) << row.name << ": Enter started it";
        EXPECT_EQ(info->LocalFileName, target) << row.name;
        if (!row.servedLater.empty()) {
            ASSERT_TRUE(WaitForStatus(info, StatusDone)) << row.name << ": " << info->Status;
            EXPECT_EQ(ReadWhole(info->LocalFileName), data) << row.name;
        }
    }
}

TEST_F(SaveAsTest, ClosingWithoutAnAnswerAbortsTheDownload) {
    Start();
    Add(Serve("close.bin", DialogTestBytes(FileSize)));
    TForm_DownloadFileInfo* form = SaveAs(1);
    ASSERT_NE(form, nullptr);
    SendMessageA(form->Handle(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return System->DownloadForms.empty(); }));
}

TEST_F(SaveAsTest, ReplacingAnExistingFileLeavesItUntouchedUntilTheDownloadEnds) {
    const std::string mine = TargetFolder + "keep.bin";
    ASSERT_TRUE(Files().Write(mine, "the user's own file"));
    Start();
    const std::string data = DialogTestBytes(FileSize);
    TLocalDownloadinfo* info = Add(Serve("keep.bin", data));
    TForm_DownloadFileInfo* form = SaveAs(1);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Edit_SaveAs->Text(), TargetFolder + "keep(1).bin") << "proposed unique";

    form->Edit_SaveAs->SetText(mine);
    Answers.Answers = {IDNO};
    form->Button_Start->Click();
    EXPECT_TRUE(form->Visible()) << "kept: the window stays open";
    Answers.Answers = {IDYES};
    form->Button_Start->Click();
    ASSERT_EQ(Answers.Asked.size(), 2u);
    EXPECT_EQ(Answers.Asked[1].Text,
              "The file \"" + mine + "\" already exists. Do you want to overwrite it?");
    EXPECT_EQ(Answers.Asked[1].Caption, "Brio Downloader");
    EXPECT_EQ(Answers.Asked[1].Flags, UINT(MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL));
    EXPECT_FALSE(form->Visible());
    EXPECT_EQ(ReadWhole(mine), "the user's own file") << "the write test left it alone";
    ASSERT_TRUE(WaitForStatus(info, StatusDone)) << info->Status;
    EXPECT_EQ(info->LocalFileName, mine);
    EXPECT_TRUE(ReadWhole(mine) == data) << "the download took the file's place";
    EXPECT_EQ(Files().FileNames(TargetFolder), std::vector<std::string>{"keep.bin"});
}

TEST_F(SaveAsTest, AMissingFolderIsMadeOnlyWhenTheUserAgrees) {
    Start();
    TLocalDownloadinfo* info = Add(Serve("deep.bin", DialogTestBytes(FileSize)));
    TForm_DownloadFileInfo* form = SaveAs(1);
    ASSERT_NE(form, nullptr);
    const std::string folder = TargetFolder + "new\\sub";
    // Left by an earlier run.
    for (const std::string& name : Files().FileNames(folder))
        DeleteFile(folder + "\\" + name);
    RemoveDir(folder);
    RemoveDir(TargetFolder + "new");
    form->Edit_SaveAs->SetText(folder + "\\deep.bin");
    Answers.Answers = {IDNO};
    form->Button_Start->Click();
    EXPECT_FALSE(DirectoryExists(folder));
    EXPECT_TRUE(form->Visible());
    Answers.Answers = {IDYES};
    form->Button_Start->Click();
    EXPECT_EQ(Asked(), std::vector<std::string>(2, "The directory \"" + folder +
                                                       "\" doesn't exist. Do you want to create "
                                                       "it?"));
    EXPECT_TRUE(DirectoryExists(folder));
    ASSERT_TRUE(WaitForStatus(info, StatusDone)) << info->Status;
    EXPECT_TRUE(FileExists(folder + "\\deep.bin"));
}

TEST_F(SaveAsTest, AnInvalidPathIsRefusedBeforeAnyFolderQuestionAndThePathTakesTheFocus) {
    Start();
    Add(Serve("empty.bin", DialogTestBytes(FileSize)));
    TForm_DownloadFileInfo* form = SaveAs(1);
    ASSERT_NE(form, nullptr);
    SetForegroundWindow(form->Handle());
    PumpFor(50);
    const std::string zips = TargetFolder + "Zips";
    RemoveDir(zips);
    const std::pair<const char*, std::string> rows[] = {
        {"no file name", TargetFolder},
        {"a colon past the drive", zips + "\\bad:name.zip"},
        {"an asterisk", zips + "\\bad*.zip"},
        {"a question mark", zips + "\\bad?.zip"},
        {"a double quote", zips + "\\bad\".zip"},
        {"a less-than sign", zips + "\\bad<.zip"},
        {"a greater-than sign", zips + "\\bad>.zip"},
        {"a bar in the folder", zips + "|\\name.zip"},
        {"a device name, which seems to exist", TargetFolder + "con.zip"},
        {"a device name in a missing folder", zips + "\\NUL.txt"},
        {"a path longer than the system allows", zips + "\\" + std::string(260, 'a') + ".zip"},
    };
    for (const auto& [name, path] : rows) {
        Answers.Asked.clear();
        form->Edit_Description->SetFocus();
        form->Edit_SaveAs->SetText(path);
        form->Button_Start->Click();
        ASSERT_EQ(Asked(), std::vector<std::string>{"Please enter a valid filepath."}) << name;
        EXPECT_EQ(Answers.Asked[0].Flags, UINT(MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL));
        EXPECT_TRUE(form->Visible()) << name;
        EXPECT_TRUE(form->Edit_SaveAs->Focused()) << name;
        EXPECT_FALSE(DirectoryExists(zips)) << name;
    }
}

TEST_F(SaveAsTest, ChangeOpensTheSaveDialogInTheFolderOfThePath) {
    ASSERT_TRUE(ForceDirectories(TargetFolder + "Music"));
    ASSERT_TRUE(ForceDirectories(TargetFolder + "Other"));
    Start();
    Add(Serve("song.bin", DialogTestBytes(FileSize)));
    TForm_DownloadFileInfo* form = SaveAs(1);
    ASSERT_NE(form, nullptr);
    char workingFolder[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, workingFolder);
    std::string shown;
    Answers.OnDialog = [&](TCommonDialog& Dialog) {
        shown = SaveDialogFolder(Dialog);
        return false;
    };
    struct Row {
        const char* name;
        std::string path, folder;
    };
    const Row rows[] = {
        {"the proposed path", TargetFolder + "Music\\song.bin", TargetFolder + "Music"},
        {"a folder the user typed", TargetFolder + "Other\\mine.bin", TargetFolder + "Other"},
        {"no folder: the default download folder", "song.bin",
         ExcludeTrailingBackslash(TargetFolder)},
        {"a missing folder: the nearest one there", TargetFolder + "Gone\\deeper\\song.bin",
         ExcludeTrailingBackslash(TargetFolder)},
    };
    for (const Row& row : rows) {
        // Where the system's dialog goes when it cannot open where it was asked to.
        SetCurrentDirectoryA(PartialFolder.c_str());
        form->Edit_SaveAs->SetText(row.path);
        form->Button_Change->Click();
        EXPECT_TRUE(SameText(shown, row.folder)) << row.name << ": " << shown;
        EXPECT_EQ(form->Edit_SaveAs->Text(), row.path) << row.name << ": cancelled";
    }
    SetCurrentDirectoryA(workingFolder);
}

TEST_F(SaveAsTest, ATypedUrlOutsideAsciiIsFetchedByItsUtf8NameAndSavedAsTyped) {
    // Written through the code page, the served files have UTF-8 names on nginx's disk.
    const std::string data = DialogTestBytes(FileSize);
    Serve("na\xEFve caf\xE9.txt", data);
    Serve("5 \x80.txt", data);
    struct Row {
        const char* name;
        std::string url, saveAs;
    };
    const Row rows[] = {
        {"letters of the code page", Url("na\xEFve caf\xE9.txt"), "na\xEFve caf\xE9.txt"},
        {"the euro sign", Url("5 \x80.txt"), "5 \x80.txt"},
        {"escaped in UTF-8 already", Url("na%C3%AFve%20caf%C3%A9.txt"), "na%C3%AFve caf%C3%A9.txt"},
    };
    Start();
    TDownloadId id = 0;
    for (const Row& row : rows) {
        TLocalDownloadinfo* info = Add(row.url);
        TForm_DownloadFileInfo* form = SaveAs(++id);
        ASSERT_NE(form, nullptr) << row.name;
        EXPECT_EQ(form->Edit_SaveAs->Text(), TargetFolder + row.saveAs) << row.name;
        ASSERT_TRUE(WaitForSizeText(*form, BytesToPresentableString(FileSize)))
            << row.name << ": " << form->Label_Size->Caption();
        form->Button_Start->Click();
        ASSERT_TRUE(WaitForStatus(info, StatusDone)) << row.name << ": " << info->Status;
        EXPECT_TRUE(ReadWhole(TargetFolder + row.saveAs) == data) << row.name;
    }
}

TEST_F(SaveAsTest, ScheduleStopsTheDownloadAndListsItScheduled) {
    Start();
    TLocalDownloadinfo* info = Add(Serve("later.bin", DialogTestBytes(FileSize)));
    TForm_DownloadFileInfo* form = SaveAs(1);
    ASSERT_NE(form, nullptr);
    form->Button_Schedule->Click();
    EXPECT_FALSE(form->Visible());
    EXPECT_EQ(info->Status, StatusScheduled);
    EXPECT_EQ(info->LocalFileName, TargetFolder + "later.bin");
    ASSERT_TRUE(PumpUntil([&] { return System->DownloadForms.empty(); }));
    ASSERT_EQ(System->Downloads.Count(), 1);
    EXPECT_EQ(info->Status, StatusScheduled);
}

TEST_F(SaveAsTest, IgnoreRecordsTheLinkWithoutItsPasswordAndAbortsTheDownload) {
    Start();
    Serve("ignored.bin", "x");
    const std::string url = "http://joe:secret@127.0.0.1:" + Env.Port + "/ignored.bin";
    Add(url);
    TForm_DownloadFileInfo* form = SaveAs(1);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Edit_URL->Text(), "http://joe@127.0.0.1:" + Env.Port + "/ignored.bin");
    bool ended = false;
    form->OnEndProgram = [&] { ended = true; };
    form->CommandLineArgument = url;
    form->Button_Ignore->Click();
    EXPECT_EQ(ReadInteger("IgnoreLinks", "count", 0), 1);
    EXPECT_EQ(ReadString("IgnoreLinks", "1", ""), form->Edit_URL->Text());
    EXPECT_TRUE(ended) << "the program was started for this link";
    ASSERT_TRUE(PumpUntil([&] { return System->DownloadForms.empty(); }));
}

TEST_F(SaveAsTest, CategoriesAreIndentedByTheirLevelAndChooseTheFolder) {
    TCategoryList list(Env.Folder + "cat.dat");
    for (const char* name : {"Music", "Rock", "Video"}) {
        auto category = std::make_unique<TCategory>();
        category->SetName(name);
        category->SetSaveFolder(TargetFolder + name);
        list.AddCategory(std::move(category), false);
    }
    TCategoryNode* music = TCategoryList::AddCategoryNode(list.Tree(), "Music");
    TCategoryList::AddCategoryNode(*music, "Rock");
    TCategoryList::AddCategoryNode(list.Tree(), "Video");
    CategoryList = &list;
    Start();
    Add(Serve("song.bin", DialogTestBytes(FileSize)));
    TForm_DownloadFileInfo* form = SaveAs(1);
    ASSERT_NE(form, nullptr);
    TComboBoxEx& combo = *form->ComboBox_Category;
    ASSERT_EQ(combo.Count(), 4);
    const char* names[] = {"", "Music", "Rock", "Video"};
    const int indents[] = {0, 2, 4, 2};
    for (int i = 0; i < 4; ++i) {
        COMBOBOXEXITEMA item{};
        item.mask = CBEIF_INDENT;
        item.iItem = i;
        ASSERT_TRUE(
            SendMessageA(combo.Handle(), CBEM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)));
        EXPECT_EQ(combo.Strings(i), names[i]);
        EXPECT_EQ(item.iIndent, indents[i]) << names[i];
    }
    EXPECT_EQ(combo.ItemIndex(), 0) << "no category for .bin";
    combo.SetItemIndex(2);
    combo.OnChange(&combo);
    EXPECT_EQ(form->Edit_SaveAs->Text(), TargetFolder + "Rock\\song.bin");
    HoldForScreenshot();
    Answers.Answers = {IDYES};
    form->Button_Start->Click();
    EXPECT_EQ(System->FindDownloadForms(1)->Downloader->FInfo->Category, list.GetByName("Rock"));
    CategoryList = nullptr;
}

TEST(TargetFileSystem, TestsWritingWithoutChangingAnyFile) {
    const std::string folder = GetTempDirectory() + "bdm-target-files\\";
    ForceDirectories(folder);
    for (TFileSearch search(folder + "*"); search.Found(); search.Next())
        DeleteFile(folder + search.Current().Name);
    const std::string mine = folder + "mine.txt";
    const std::string locked = folder + "locked.txt";
    Files().Write(mine, "mine");
    Files().Write(locked, "locked");
    // Another program holds it open and lets nobody else write.
    HANDLE holder = CreateFileA(locked.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    auto files = CreateWindowsTargetFileSystem();
    EXPECT_TRUE(files->CanCreateFileIn(folder));
    EXPECT_TRUE(files->CanWriteFile(mine));
    EXPECT_FALSE(files->CanWriteFile(locked));
    EXPECT_FALSE(files->CanCreateFileIn(folder + "missing"));
    EXPECT_EQ(ReadWhole(mine), "mine");
    EXPECT_EQ(ReadWhole(locked), "locked");
    std::vector<std::string> names;
    for (TFileSearch search(folder + "*"); search.Found(); search.Next())
        names.push_back(search.Current().Name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"locked.txt", "mine.txt"}));
    CloseHandle(holder);
}

} // namespace
