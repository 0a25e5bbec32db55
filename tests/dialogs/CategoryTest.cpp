// The add-category window: hints in the edits for what is missing, a relative folder made
// under the default folder when the user agrees, the new extensions merged into the
// monitored ones, names of blanks and names another category has refused for new and
// edited categories, the save-as window's "New..." button, and a save-as window left open
// while the main window deletes or renames categories.
#include "engine/Categories.h"
#include "engine/EngineLoop.h"
#include "gui/Screen.h"
#include "runtime/Files.h"
#include "runtime/Strings.h"
#include "shell/AddCategory.h"
#include "shell/components/FolderDialog.h"
#include "shell/main.h"
#include "tests/dialogs/DialogsFixture.h"
#include "tests/dialogs/PostedKeys.h"
#include "tests/shell/MainWindowList.h"

#include <utility>

namespace {

class CategoryTest : public DialogsFixture {
  protected:
    void SetUp() override {
        DialogsFixture::SetUp();
        WriteString(OptionsSection, "Extensions", "zip mp3");
        List = std::make_unique<TCategoryList>(Env.Folder + "cat.dat");
        CategoryList = List.get();
        Dialogs.OnCategoriesChanged = [this] { ++Changes; };
        RemoveDir(TargetFolder + "Music");
    }
    void TearDown() override {
        Main.reset();
        CategoryList = nullptr;
        DialogsFixture::TearDown();
    }
    // Work runs from the modal loop of the window the call opens.
    template <class TCall>
    auto WithWindow(TCall Call, std::function<void(TForm_AddCategory&)> Work) {
        return WithWindowOf(Dialogs, Call, Work);
    }
    // The same with the category window of these dialogs (the main window's own).
    template <class TCall>
    auto WithWindowOf(TDownloadDialogs& Of, TCall Call,
                      std::function<void(TForm_AddCategory&)> Work) {
        EngineLoop()->Post([&Of, Work] {
            PumpUntil([&Of] { return Of.CategoryWindow() && Of.CategoryWindow()->Visible(); });
            Work(*Of.CategoryWindow());
        });
        return Call();
    }
    // "cat.dat" of these lines (name, extensions, auto-save, folder under the target folder,
    // indented by its tabs), each folder made, and the list read from it again.
    std::string
    WriteCategories(const std::vector<std::pair<std::string, std::string>>& NamesAndExtensions) {
        std::string text;
        for (const auto& [indentedName, extensions] : NamesAndExtensions) {
            const std::string name = Trim(indentedName);
            ForceDirectories(TargetFolder + name);
            text +=
                indentedName + "\t" + extensions + "\tNo\t" + TargetFolder + name + "\\\tYes\r\n";
        }
        const std::string catDat = Env.Folder + "cat.dat";
        EXPECT_TRUE(Files().Write(catDat, text));
        CategoryList = nullptr;
        Earlier.push_back(std::move(List));
        List = std::make_unique<TCategoryList>(catDat);
        CategoryList = List.get();
        return text;
    }
    // The main window over the coordinator, shown.
    void ShowMain() {
        Main = std::make_unique<TMainForm>(nullptr);
        Main->SetBounds(10, 10, 623, 432);
        Main->Show();
    }
    // The main window's categories tree made again from the list, and its node of the name
    // selected, as a click does.
    void SelectInMain(const std::string& Name) {
        Main->PopulateTreeView();
        ShowInMainWindow(*Main, *System);
        TTreeNodes& nodes = Main->TreeView_Categories->Items();
        for (int i = 0; i < nodes.Count(); ++i)
            if (nodes.Item(i)->Text() == Name) {
                Main->TreeView_Categories->SetSelected(nodes.Item(i));
                return;
            }
        ADD_FAILURE() << "no node " << Name;
    }
    void Fill(TForm_AddCategory& Form, const std::string& Name, const std::string& Extensions,
              const std::string& Folder) {
        Form.Edit_Name->SetText(Name);
        Form.Edit_Extensions->SetText(Extensions);
        Form.Edit_Folder->SetText(Folder);
    }

    std::unique_ptr<TCategoryList> List;
    // Records made before the list was read again still refer to their categories.
    std::vector<std::unique_ptr<TCategoryList>> Earlier;
    int Changes = 0;
    std::unique_ptr<TMainForm> Main;
};

TEST_F(CategoryTest, MissingEntriesShowHintsInTheirEditsWithoutAMessage) {
    TCategory* made =
        WithWindow([&] { return Dialogs.NewCategory(nullptr); },
                   [&](TForm_AddCategory& form) {
                       form.SpeedButton_OK->Click();
                       EXPECT_TRUE(form.Visible());
                       EXPECT_EQ(form.Edit_Name->Text(), "Please type a category name.");
                       EXPECT_EQ(form.Edit_Folder->Text(), "Please choose a directory.");
                       SetForegroundWindow(form.Handle());
                       form.Edit_Name->SetFocus();
                       PressKey(VK_ESCAPE);
                   });
    EXPECT_EQ(made, nullptr);
    EXPECT_TRUE(Answers.Asked.empty());
    EXPECT_EQ(List->Count(), 0);
    EXPECT_EQ(Changes, 0);
}

TEST_F(CategoryTest, EnterTriesOkThenGoesOnToTheNextField) {
    TCategory* made =
        WithWindow([&] { return Dialogs.NewCategory(nullptr); },
                   [&](TForm_AddCategory& form) {
                       SetForegroundWindow(form.Handle());
                       form.Edit_Name->SetFocus();
                       PressKey(VK_RETURN);
                       EXPECT_EQ(form.Edit_Name->Text(), "Please type a category name.")
                           << "OK was tried";
                       EXPECT_TRUE(form.Edit_Extensions->Focused());
                       PressKey(VK_RETURN);
                       EXPECT_TRUE(form.Edit_Folder->Focused());
                       Fill(form, "Music", "ogg", TargetFolder);
                       PressKey(VK_RETURN);
                   });
    ASSERT_NE(made, nullptr) << "Enter in the last field closed with OK";
    EXPECT_EQ(made->Name, "Music");
}

TEST_F(CategoryTest, LabelsAreShortenedToTheWindowsWidthAsItChanges) {
    WithWindow([&] { return Dialogs.NewCategory(nullptr); },
               [&](TForm_AddCategory& form) {
                   const std::string full =
                       "Extensions: (Separate with space. Ex: \"mp3 wav raw\")";
                   form.SetBounds(form.Left(), form.Top(), 700, form.Height());
                   PumpFor(20);
                   EXPECT_EQ(form.Label_Extensions->Caption(), full);
                   form.SetBounds(form.Left(), form.Top(), 200, form.Height());
                   PumpFor(20);
                   const std::string narrow = form.Label_Extensions->Caption();
                   EXPECT_LT(narrow.size(), full.size());
                   EXPECT_EQ(narrow.substr(narrow.size() - 3), "...");
                   EXPECT_LE(form.Label_Extensions->Left() + form.Label_Extensions->Width(),
                             form.ClientWidth());
                   form.SetBounds(form.Left(), form.Top(), 700, form.Height());
                   PumpFor(20);
                   EXPECT_EQ(form.Label_Extensions->Caption(), full) << "and whole again";
                   form.SpeedButton_Cancel->Click();
               });
}

TEST_F(CategoryTest, TheFolderButtonsPickerTakesTheProgramsCaptions) {
    std::string labels, buttons;
    Answers.OnDialog = [&](TCommonDialog& Dialog) {
        auto& picker = dynamic_cast<TFolderDialog&>(Dialog);
        labels = picker.LabelCaptions().Text();
        buttons = picker.NewFolderCaptions().Text();
        return false;
    };
    WithWindow([&] { return Dialogs.NewCategory(nullptr); },
               [&](TForm_AddCategory& form) {
                   form.Button_Browse->Click();
                   form.SpeedButton_Cancel->Click();
               });
    // Only the program's own texts, not the picker's by system language.
    EXPECT_EQ(labels, "Default=Current folder:\r\n");
    EXPECT_EQ(buttons, "Default=New folder\r\n");
}

TEST_F(CategoryTest, ARelativeFolderIsMadeUnderTheDefaultFolderAndTheExtensionsMerged) {
    Answers.Answers = {IDYES};
    TCategory* made = WithWindow([&] { return Dialogs.NewCategory(nullptr); },
                                 [&](TForm_AddCategory& form) {
                                     EXPECT_TRUE(form.CheckBox_AutoSave->Checked() == false);
                                     Fill(form, "Music", "mp3 OGG", "Music");
                                     HoldForScreenshot();
                                     SetForegroundWindow(form.Handle());
                                     form.Edit_Name->SetFocus();
                                     PressKey(VK_RETURN);
                                 });
    ASSERT_NE(made, nullptr);
    const std::string folder = TargetFolder + "Music";
    ASSERT_EQ(Answers.Asked.size(), 1u);
    EXPECT_EQ(Answers.Asked[0].Text,
              "The directory " + folder + " doesn't exist. Do you want to create it?");
    EXPECT_TRUE(DirectoryExists(folder));
    EXPECT_EQ(made->Name, "Music");
    EXPECT_EQ(made->SaveFolder, folder + "\\");
    EXPECT_EQ(made->Extensions, (std::vector<std::string>{"mp3", "OGG"}));
    EXPECT_EQ(ReadString(OptionsSection, "Extensions", ""), "zip mp3 ogg");
    ASSERT_NE(List->FindNode("Music"), nullptr);
    EXPECT_EQ(List->FindNode("Music")->Parent, &List->Tree());
    EXPECT_NE(Files().Read(Env.Folder + "cat.dat").value_or("").find("Music"), std::string::npos);
    EXPECT_EQ(Changes, 1);
}

TEST_F(CategoryTest, ADuplicateNameIsRefusedForANewCategoryAndAnEditKeepsItsOwn) {
    ForceDirectories(TargetFolder + "Music");
    auto existing = std::make_unique<TCategory>();
    existing->SetName("Music");
    existing->SetSaveFolder(TargetFolder + "Music");
    TCategory* music = List->AddCategory(std::move(existing), false);
    TCategoryList::AddCategoryNode(List->Tree(), "Music");
    Answers.Answers = {IDOK};
    TCategory* made = WithWindow([&] { return Dialogs.NewCategory(nullptr); },
                                 [&](TForm_AddCategory& form) {
                                     Fill(form, " music ", "", TargetFolder + "Music");
                                     form.SpeedButton_OK->Click();
                                     EXPECT_TRUE(form.Visible());
                                     form.SpeedButton_Cancel->Click();
                                 });
    EXPECT_EQ(made, nullptr);
    ASSERT_EQ(Answers.Asked.size(), 1u);
    EXPECT_EQ(Answers.Asked[0].Text, "A category named music already exists.");
    EXPECT_EQ(Answers.Asked[0].Flags, UINT(MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL));

    const bool edited = WithWindow([&] { return Dialogs.EditCategory(*music); },
                                   [&](TForm_AddCategory& form) {
                                       EXPECT_EQ(form.Edit_Name->Text(), "Music");
                                       EXPECT_EQ(form.Edit_Folder->Text(), TargetFolder + "Music");
                                       form.Edit_Extensions->SetText("flac");
                                       form.SpeedButton_OK->Click();
                                   });
    EXPECT_TRUE(edited);
    EXPECT_EQ(music->Extensions, std::vector<std::string>{"flac"});
    EXPECT_EQ(Answers.Asked.size(), 1u) << "no second message";
}

struct RenameCase {
    const char* name;
    const char* edited;
    const char* typed;
    bool refused;
};

const RenameCase renameCases[] = {
    {"another category's name", "Video", "Music", true},
    {"another category's name in other letters", "Video", "music", true},
    {"another category's name between blanks", "Video", " MUSIC ", true},
    {"another top category's sub-category's name", "Video", "Docs", true},
    {"a sub-category takes its parent's name", "Docs", "Music", true},
    {"its own name in other letters", "Video", "VIDEO", false},
    {"a name no category has", "Video", "Films", false},
};

// Editing a category to another one's name would leave "cat.dat" with two entries of one
// category's settings, and deleting one would take the other.
TEST_F(CategoryTest, AnEditRefusesANameAnotherCategoryHas) {
    const auto line = [&](const std::string& Indent, const std::string& Name,
                          const std::string& Rest, const std::string& Folder) {
        ForceDirectories(TargetFolder + Folder);
        return Indent + Name + "\t" + Rest + "\t" + TargetFolder + Folder + "\\\tYes\r\n";
    };
    const std::vector<std::pair<std::string, std::string>> lines = {
        {"Music", line("", "Music", "mp3 wav\tYes", "Music")},
        {"Docs", line("\t", "Docs", "pdf\tNo", "Docs")},
        {"Video", line("", "Video", "avi mp4 mkv\tNo", "Video")},
        {"Movies", line("\t", "Movies", "mov\tNo", "Movies")},
    };
    const std::string catDat = Env.Folder + "cat.dat";
    for (const RenameCase& row : renameCases) {
        SCOPED_TRACE(row.name);
        std::string original;
        for (const auto& [name, text] : lines)
            original += text;
        ASSERT_TRUE(Files().Write(catDat, original));
        CategoryList = nullptr;
        List = std::make_unique<TCategoryList>(catDat);
        CategoryList = List.get();
        Answers.Asked.clear();
        Answers.Answers = {IDOK};
        TCategory* category = List->GetByName(row.edited);
        ASSERT_NE(category, nullptr);
        const bool edited = WithWindow([&] { return Dialogs.EditCategory(*category); },
                                       [&](TForm_AddCategory& form) {
                                           form.Edit_Name->SetText(row.typed);
                                           form.SpeedButton_OK->Click();
                                           if (!row.refused) return;
                                           EXPECT_TRUE(form.Visible());
                                           HoldForScreenshot();
                                           form.SpeedButton_Cancel->Click();
                                       });
        const std::string saved = Files().Read(catDat).value_or("");
        if (row.refused) {
            EXPECT_FALSE(edited);
            ASSERT_EQ(Answers.Asked.size(), 1u);
            EXPECT_EQ(Answers.Asked[0].Text,
                      "A category named " + Trim(row.typed) + " already exists.");
            EXPECT_EQ(Answers.Asked[0].Flags, UINT(MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL));
            EXPECT_EQ(saved, original);
            EXPECT_EQ(category->Name, row.edited);
            continue;
        }
        EXPECT_TRUE(edited);
        EXPECT_TRUE(Answers.Asked.empty());
        std::string renamed;
        for (const auto& [name, text] : lines)
            renamed += name == row.edited ? text.substr(0, text.find(name)) + row.typed +
                                                text.substr(text.find(name) + name.size())
                                          : text;
        EXPECT_EQ(saved, renamed) << "every other category keeps its line";
    }
}

TEST_F(CategoryTest, TheSaveAsWindowsNewButtonAddsUnderTheChosenCategory) {
    ForceDirectories(TargetFolder + "Music");
    auto existing = std::make_unique<TCategory>();
    existing->SetName("Music");
    existing->SetSaveFolder(TargetFolder + "Music");
    List->AddCategory(std::move(existing), false);
    TCategoryList::AddCategoryNode(List->Tree(), "Music");
    ForceDirectories(TargetFolder + "Rock");
    Start();
    Add(Serve("song.ogg", "x"));
    TForm_DownloadFileInfo* saveAs = SaveAs(1);
    ASSERT_NE(saveAs, nullptr);
    saveAs->ComboBox_Category->SetItemIndex(1);
    ASSERT_TRUE(saveAs->Button_NewCategory->Enabled());
    EngineLoop()->Post([this] {
        PumpUntil(
            [this] { return Dialogs.CategoryWindow() && Dialogs.CategoryWindow()->Visible(); });
        TForm_AddCategory& form = *Dialogs.CategoryWindow();
        Fill(form, "Rock", "ogg", TargetFolder + "Rock");
        form.SpeedButton_OK->Click();
    });
    saveAs->Button_NewCategory->Click();
    ASSERT_NE(List->FindNode("Rock"), nullptr);
    EXPECT_EQ(List->FindNode("Rock")->Parent, List->FindNode("Music"));
    ASSERT_EQ(saveAs->ComboBox_Category->Count(), 3);
    EXPECT_EQ(saveAs->ComboBox_Category->Strings(saveAs->ComboBox_Category->ItemIndex()), "Rock");
    EXPECT_EQ(saveAs->Edit_SaveAs->Text(), TargetFolder + "Rock\\song.ogg");
}

TEST_F(CategoryTest, ASaveAsWindowThatOpensMeanwhileCannotOpenTheWindowAgain) {
    Start();
    TForm_DownloadFileInfo* saveAs = nullptr;
    TForm_AddCategory* open = nullptr;
    bool saveAsEnabled = true;
    TCategory* again = reinterpret_cast<TCategory*>(1);
    EngineLoop()->Post([&] {
        PumpUntil(
            [this] { return Dialogs.CategoryWindow() && Dialogs.CategoryWindow()->Visible(); });
        open = Dialogs.CategoryWindow();
        // A URL from the clipboard monitor: its save-as window shows while this one is up.
        Add(Serve("later.ogg", "x"));
        PumpUntil([&] { return (saveAs = SaveAs(1)) && saveAs->Visible(); });
        if (!saveAs) return;
        saveAsEnabled = IsWindowEnabled(saveAs->Handle());
        again = Dialogs.NewCategory(nullptr);
        EXPECT_EQ(Dialogs.CategoryWindow(), open) << "the open window is kept";
        EXPECT_TRUE(open->Visible());
        open->SpeedButton_Cancel->Click();
    });
    EXPECT_EQ(Dialogs.NewCategory(nullptr), nullptr);
    ASSERT_NE(saveAs, nullptr);
    EXPECT_FALSE(saveAsEnabled) << "no input reaches it while the window is up";
    EXPECT_EQ(again, nullptr);
    EXPECT_TRUE(IsWindowEnabled(saveAs->Handle()));
    EXPECT_EQ(Changes, 0);
}

struct BlankNameCase {
    const char* name;
    bool edit; // Edit Category on Music, else Add Category
    const char* typed;
};

const BlankNameCase blankNameCases[] = {
    {"three blanks for a new category", false, "   "},
    {"a tab for a new category", false, "\t"},
    {"three blanks for an edited category", true, "   "},
    {"blanks and a tab for an edited category", true, " \t "},
};

// Stored trimmed, a name of blanks would make a node without a caption: its downloads would
// lose their category and "cat.dat" its sub-categories.
TEST_F(CategoryTest, ANameOfBlanksIsRefusedWithAMessageForANewAndAnEditedCategory) {
    for (const BlankNameCase& row : blankNameCases) {
        SCOPED_TRACE(row.name);
        const std::string original = WriteCategories({{"Music", "mp3"}, {"\tRock", "ogg"}});
        TCategory* music = List->GetByName("Music");
        ASSERT_NE(music, nullptr);
        Answers.Asked.clear();
        Answers.Answers = {IDOK};
        const auto typeAndOk = [&](TForm_AddCategory& form) {
            form.Edit_Name->SetText(row.typed);
            form.Edit_Folder->SetText(TargetFolder + "Music");
            form.SpeedButton_OK->Click();
            EXPECT_TRUE(form.Visible());
            EXPECT_EQ(form.Edit_Name->Text(), row.typed) << "no hint over what was typed";
            HoldForScreenshot();
            form.SpeedButton_Cancel->Click();
        };
        const bool accepted =
            row.edit
                ? WithWindow([&] { return Dialogs.EditCategory(*music); }, typeAndOk)
                : WithWindow([&] { return Dialogs.NewCategory(nullptr); }, typeAndOk) != nullptr;
        EXPECT_FALSE(accepted);
        ASSERT_EQ(Answers.Asked.size(), 1u);
        EXPECT_EQ(Answers.Asked[0].Text, "A category name cannot be made of blanks only.");
        EXPECT_EQ(Answers.Asked[0].Flags, UINT(MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL));
        EXPECT_EQ(music->Name, "Music");
        EXPECT_EQ(List->Count(), 2);
        ASSERT_NE(List->FindNode("Rock"), nullptr);
        EXPECT_EQ(List->FindNode("Rock")->Parent, List->FindNode("Music"));
        EXPECT_EQ(Files().Read(Env.Folder + "cat.dat").value_or(""), original);
        EXPECT_EQ(Changes, 0);
    }
}

TEST_F(CategoryTest, ANameBetweenBlanksIsStoredWithoutThemInTheTreeAndTheFile) {
    WriteCategories({{"Music", "mp3"}});
    TCategory* music = List->GetByName("Music");
    ASSERT_NE(music, nullptr);
    const bool edited = WithWindow([&] { return Dialogs.EditCategory(*music); },
                                   [&](TForm_AddCategory& form) {
                                       form.Edit_Name->SetText("  Tunes ");
                                       form.SpeedButton_OK->Click();
                                   });
    ASSERT_TRUE(edited);
    EXPECT_EQ(music->Name, "Tunes");
    ASSERT_NE(List->FindNode(music), nullptr);
    EXPECT_EQ(List->FindNode(music)->Caption, "Tunes");
    const std::string saved = Files().Read(Env.Folder + "cat.dat").value_or("");
    EXPECT_EQ(saved.substr(0, saved.find('\t')), "Tunes");
    // Read again, the records' category is found by that name.
    CategoryList = nullptr;
    List = std::make_unique<TCategoryList>(Env.Folder + "cat.dat");
    CategoryList = List.get();
    EXPECT_NE(List->GetByName("Tunes"), nullptr);
}

// A new download's save-as window waits while the main window deletes or renames categories.
struct OpenSaveAsCase {
    const char* name;
    const char* file;                 // served; its extension files it under a category
    const char* category;             // the category node deleted or renamed
    const char* newName;              // null: deleted
    bool schedule;                    // answered with Schedule, else with Start
    std::vector<std::string> offered; // the window's categories afterwards
    const char* chosen;               // its choice afterwards, and the category its record stores
};

const OpenSaveAsCase openSaveAsCases[] = {
    {"its category deleted, then Start", "a.mp3", "Music", nullptr, false, {"", "Video"}, ""},
    {"its parent deleted, then Schedule", "b.ogg", "Music", nullptr, true, {"", "Video"}, ""},
    {"itself deleted, then Schedule", "c.ogg", "Rock", nullptr, true, {"", "Music", "Video"}, ""},
    {"another deleted, then Start",
     "d.mp3",
     "Video",
     nullptr,
     false,
     {"", "Music", "Rock"},
     "Music"},
    {"its category renamed, then Start",
     "e.mp3",
     "Music",
     "Tunes",
     false,
     {"", "Tunes", "Rock", "Video"},
     "Tunes"},
    {"its category renamed, then Schedule",
     "f.ogg",
     "Rock",
     "Punk",
     true,
     {"", "Music", "Punk", "Video"},
     "Punk"},
};

TEST_F(CategoryTest, ASaveAsWindowLeftOpenOffersTheCategoriesAsTheMainWindowLeavesThem) {
    Start();
    ShowMain();
    TDownloadId id = 0;
    for (const OpenSaveAsCase& row : openSaveAsCases) {
        SCOPED_TRACE(row.name);
        WriteCategories({{"Music", "mp3"}, {"\tRock", "ogg"}, {"Video", "avi"}});
        TLocalDownloadinfo* info = Add(Serve(row.file, "x"));
        TForm_DownloadFileInfo* saveAs = SaveAs(++id);
        ASSERT_NE(saveAs, nullptr);
        SelectInMain(row.category);
        if (row.newName) {
            WithWindowOf(
                *Main->DownloadDialogs,
                [&] {
                    Main->EditCategory1->Click();
                    return true;
                },
                [&](TForm_AddCategory& form) {
                    form.Edit_Name->SetText(row.newName);
                    form.SpeedButton_OK->Click();
                });
        } else {
            Answers.Answers = {IDYES};
            Main->DeleteCategory1->Click();
        }
        std::vector<std::string> offered;
        for (int i = 0; i < saveAs->ComboBox_Category->Count(); ++i)
            offered.push_back(saveAs->ComboBox_Category->Strings(i));
        EXPECT_EQ(offered, row.offered);
        ASSERT_GE(saveAs->ComboBox_Category->ItemIndex(), 0);
        EXPECT_EQ(saveAs->ComboBox_Category->Strings(saveAs->ComboBox_Category->ItemIndex()),
                  row.chosen);
        // The window goes with its entry once answered.
        (row.schedule ? saveAs->Button_Schedule : saveAs->Button_Start)->Click();
        EXPECT_EQ(info->Category ? info->Category->Name : "", row.chosen);
        EXPECT_EQ(ReadDatFields(Files().Read(info->DatFileName()).value_or("")).Category,
                  row.chosen)
            << "stored";
    }
}

// Start's questions run a message loop in which the main window is at hand.
TEST_F(CategoryTest, ACategoryDeletedWhileStartAsksToOverwriteIsNotStored) {
    WriteCategories({{"Music", "mp3"}});
    const std::string existing = TargetFolder + "Music\\old.mp3";
    ASSERT_TRUE(Files().Write(existing, "old"));
    Start();
    ShowMain();
    TLocalDownloadinfo* info = Add(Serve("old.mp3", "x"));
    TForm_DownloadFileInfo* saveAs = SaveAs(1);
    ASSERT_NE(saveAs, nullptr);
    EXPECT_EQ(saveAs->ComboBox_Category->Strings(saveAs->ComboBox_Category->ItemIndex()), "Music");
    saveAs->Edit_SaveAs->SetText(existing);
    SelectInMain("Music");
    bool deleted = false;
    Answers.Meanwhile = [&] {
        if (std::exchange(deleted, true)) return;
        Main->DeleteCategory1->Click();
    };
    // The delete's question is answered first, inside the overwrite question.
    Answers.Answers = {IDYES, IDYES};
    saveAs->Button_Start->Click();
    Answers.Meanwhile = nullptr;
    ASSERT_TRUE(deleted);
    EXPECT_EQ(List->GetByName("Music"), nullptr);
    EXPECT_EQ(info->LocalFileName, existing);
    EXPECT_EQ(info->Category, nullptr);
    EXPECT_EQ(ReadDatFields(Files().Read(info->DatFileName()).value_or("")).Category, "");
}

} // namespace
