// The folder picker under Wine and Xvfb, driven from its own callbacks: a folder chosen, the
// new-folder step, a folder that cannot be made, and the captions of a language.
#include "shell/components/FolderDialog.h"

#include "gui/Form.h"
#include "gui/Prompt.h"
#include "runtime/Files.h"
#include "runtime/Timer.h"
#include "tests/support/Pump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <memory>
#include <string>
#include <utility>

namespace {

// The browse-for-folder dialog's status line.
constexpr int StatusTextId = 0x3743;

// The hook procedure gets no context pointer, so the count lives in a global that the test resets
// and reads.
int escapes = 0;

// Counts Escape presses that reach the system from any source.
LRESULT CALLBACK CountEscapes(int code, WPARAM wParam, LPARAM lParam) {
    const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
    if (code == HC_ACTION && wParam == WM_KEYDOWN && key->vkCode == VK_ESCAPE) ++escapes;
    // The key is passed on, so counting does not swallow it.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Each test gets its own temp root holding a Music folder. The scripted prompt runs the real
// native dialog, and the picker starts in English on the root.
class FolderDialog : public ::testing::Test {
  protected:
    void SetUp() override {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        // The process id keeps roots of concurrent test runs apart.
        root = std::string(temp) + "bdm-folders-" + std::to_string(GetCurrentProcessId());
        ASSERT_TRUE(ForceDirectories(root + "\\Music"));
        // As folders not listed since they last changed (or for a day): the next listing
        // moves their last-access times, under Linux's relatime.
        AgeLastAccess(root);
        AgeLastAccess(root + "\\Music");
        // The prompt service runs the real dialog here, so Execute shows the system picker rather
        // than a scripted answer.
        prompt.OnDialog = [](TCommonDialog& dialog) { return dialog.ExecuteNative(); };
        old = SetPrompt(&prompt);
        dialog = std::make_unique<TFolderDialog>(nullptr);
        dialog->SetLanguageID("0409");
        dialog->SetFolder(root);
    }
    void TearDown() override {
        dialog.reset();
        SetPrompt(old);
        RemoveTree(root);
    }
    // Files and subfolders are removed depth first, skipping "." and "..". Each folder is removed
    // last, once it is empty.
    static void RemoveTree(const std::string& folder) {
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::string name = found.cFileName;
                if (name == "." || name == "..") continue;
                const std::string path = folder + "\\" + name;
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    RemoveTree(path);
                else
                    DeleteFileA(path.c_str());
            } while (FindNextFileA(search, &found));
            FindClose(search);
        }
        RemoveDirectoryA(folder.c_str());
    }
    static void AgeLastAccess(const std::string& folder) {
        // FILE_FLAG_BACKUP_SEMANTICS is needed to open a folder, rather than a file, as a handle.
        HANDLE handle = CreateFileA(folder.c_str(), FILE_WRITE_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        ASSERT_NE(handle, INVALID_HANDLE_VALUE) << folder;
        FILETIME written{};
        GetFileTime(handle, nullptr, nullptr, &written);
        // The last-write time is kept, and only the access time is set to an hour before it.
        ULARGE_INTEGER time{{written.dwLowDateTime, written.dwHighDateTime}};
        time.QuadPart -= 3600ull * 10'000'000; // an hour in 100 ns steps
        const FILETIME accessed{time.LowPart, time.HighPart};
        EXPECT_TRUE(SetFileTime(handle, nullptr, &accessed, nullptr));
        CloseHandle(handle);
    }
    // The click is posted rather than sent, so the caller returns at once and the dialog handles
    // it in its own message loop. The button's handle goes in lParam, as a real click supplies it.
    static void Press(HWND dialog, int id) {
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    }

    std::string root;
    TScriptedPrompt prompt;
    TPromptService* old = nullptr;
    std::unique_ptr<TFolderDialog> dialog;
};

// The picker opens on the root. The selection callback moves it to Music, the initialisation
// callback records the button caption and starts the timer, and the timer presses OK once Music is
// selected.
TEST_F(FolderDialog, IsDrivenToAFolder) {
    const std::string music = root + "\\Music";
    std::string shown, selected;
    // Confirmed once the tree has selected it and the dialog shows, or after a deadline
    // (the checks below then fail instead of the run waiting for ever).
    TTimer confirm;
    confirm.SetEnabled(false);
    confirm.SetInterval(200);
    const DWORD started = GetTickCount();
    confirm.OnTimer = [&](TTimer* sender) {
        // The unsigned subtraction of tick counts gives the elapsed time even if the counter
        // wraps. After 20 s, OK is pressed anyway.
        if (selected != music && GetTickCount() - started < 20000) return;
        sender->SetEnabled(false);
        HoldForScreenshot();
        Press(dialog->DialogHandle(), IDOK);
    };
    dialog->OnInitialized = [&](TComponent*, HWND) {
        char text[64] = "";
        GetWindowTextA(dialog->NewFolderButton(), text, sizeof(text));
        shown = text;
        confirm.SetEnabled(true);
    };
    // On to Music once the folder the picker opened on is selected: a selection asked while
    // the dialog still takes its first one may be lost or overtaken.
    bool moved = false;
    dialog->OnSelectionChanged = [&](TComponent*, HWND handle, PCIDLIST_ABSOLUTE,
                                     const std::string& path) {
        selected = path;
        // std::exchange returns the old flag and sets it true, so only the first selection of the
        // root posts the move. Later ones are ignored.
        if (path != root || std::exchange(moved, true)) return;
        // With TRUE, lParam is a path string. The string lives in music, which outlives the
        // dialog.
        PostMessageA(handle, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(music.c_str()));
    };
    ASSERT_TRUE(dialog->Execute());
    EXPECT_EQ(dialog->Folder(), music);
    EXPECT_EQ(shown, "New folder");
    EXPECT_EQ(dialog->DialogHandle(), nullptr) << "closed";
}

// The first opening presses New folder, and the scripted input gives the name "Downloads". The
// dialog closes, makes the folder and opens again on it, and the second opening starts the timer
// that confirms it. The hook checks that no Escape key was used to close the first opening.
TEST_F(FolderDialog, ANewFolderIsMadeAndTheDialogOpensAgainOnIt) {
    const HHOOK hook =
        SetWindowsHookExA(WH_KEYBOARD_LL, CountEscapes, GetModuleHandleA(nullptr), 0);
    escapes = 0;
    prompt.Inputs.push_back({true, "Downloads"});
    int opened = 0;
    const std::string made = root + "\\Downloads";
    std::string selectedOnReopen;
    // Confirmed once the new folder is selected, or after a deadline (the checks below then
    // fail instead of the run waiting for ever).
    TTimer confirm;
    confirm.SetEnabled(false);
    confirm.SetInterval(100);
    const DWORD started = GetTickCount();
    confirm.OnTimer = [&](TTimer* sender) {
        if (selectedOnReopen != made && GetTickCount() - started < 20000) return;
        sender->SetEnabled(false);
        Press(dialog->DialogHandle(), IDOK);
    };
    dialog->OnSelectionChanged = [&](TComponent*, HWND, PCIDLIST_ABSOLUTE,
                                     const std::string& path) { selectedOnReopen = path; };
    dialog->OnInitialized = [&](TComponent*, HWND handle) {
        if (++opened == 1)
            Press(handle, TFolderDialog::NewFolderButtonId);
        else
            confirm.SetEnabled(true);
    };
    ASSERT_TRUE(dialog->Execute());
    // The hook is removed before the checks, and only if installing it succeeded.
    if (hook) UnhookWindowsHookEx(hook);
    EXPECT_EQ(opened, 2) << "closed after making the folder and opened again";
    EXPECT_TRUE(DirectoryExists(made));
    EXPECT_EQ(selectedOnReopen, made);
    EXPECT_EQ(dialog->Folder(), made);
    // The prompt service ran the dialog, which asked for the name.
    ASSERT_EQ(prompt.Asked.size(), 2u);
    EXPECT_EQ(prompt.Asked[0].Kind, "TFolderDialog");
    EXPECT_EQ(prompt.Asked[1].Kind, "input");
    EXPECT_EQ(prompt.Asked[1].Caption, "New folder");
    EXPECT_EQ(escapes, 0) << "no keystroke closes the dialog";
}

// A file named "blocker" stands where a folder would have to be, so "blocker\inside" cannot be
// made. The queued IDOK answers the error report, and the second opening cancels.
TEST_F(FolderDialog, AFolderThatCannotBeMadeIsReportedAndTheDialogComesBack) {
    std::ofstream(root + "\\blocker") << "a file, not a folder";
    prompt.Inputs.push_back({true, "blocker\\inside"});
    prompt.Answers.push_back(IDOK);
    int opened = 0;
    dialog->OnInitialized = [&](TComponent*, HWND handle) {
        Press(handle, ++opened == 1 ? TFolderDialog::NewFolderButtonId : IDCANCEL);
    };
    EXPECT_FALSE(dialog->Execute()) << "cancelled on the second opening";
    EXPECT_EQ(opened, 2);
    ASSERT_EQ(prompt.Asked.size(), 3u); // the dialog, the name, the report
    EXPECT_EQ(prompt.Asked[2].Kind, "message");
    EXPECT_EQ(prompt.Asked[2].Caption, "New folder");
    EXPECT_TRUE(prompt.Asked[2].Flags & MB_ICONEXCLAMATION);
    EXPECT_FALSE(DirectoryExists(root + "\\blocker\\inside"));
}

// The picker is centred over its owner and kept inside the work area. An owner hanging past the
// bottom right corner pushes the picker against the right and bottom edges.
TEST_F(FolderDialog, OpensCentredOverItsOwnerInsideTheWorkArea) {
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    struct Case {
        const char* name;
        int left, top;
        bool clamped;
    };
    const Case cases[] = {
        {"an owner in the middle of the screen", 300, 200, false},
        {"an owner reaching past the bottom right corner", static_cast<int>(work.right) - 120,
         static_cast<int>(work.bottom) - 80, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TForm owner(nullptr);
        owner.SetBounds(c.left, c.top, 400, 300);
        owner.Show();
        auto* picker = new TFolderDialog(&owner);
        picker->SetFolder(root);
        RECT placed{};
        picker->OnInitialized = [&](TComponent*, HWND handle) {
            GetWindowRect(handle, &placed);
            Press(handle, IDCANCEL);
        };
        EXPECT_FALSE(picker->Execute());
        RECT over{};
        GetWindowRect(owner.Handle(), &over);
        EXPECT_GE(placed.left, work.left);
        EXPECT_GE(placed.top, work.top);
        EXPECT_LE(placed.right, work.right);
        EXPECT_LE(placed.bottom, work.bottom);
        if (c.clamped) {
            EXPECT_EQ(placed.right, work.right);
            EXPECT_EQ(placed.bottom, work.bottom);
        } else {
            // Centres are compared as sums of opposite edges, allowing 1 pixel for rounding an odd
            // difference in size.
            EXPECT_NEAR(placed.left + placed.right, over.left + over.right, 1);
            EXPECT_NEAR(placed.top + placed.bottom, over.top + over.bottom, 1);
        }
    }
}

// My Computer has no file-system path. When it is selected, the status line shows the shell's
// parsing name, the reported path is empty and OK is disabled. The callback reads all three, then
// cancels.
TEST_F(FolderDialog, APlaceWithoutAPathShowsTheShellsParsingName) {
    PIDLIST_ABSOLUTE computer = nullptr;
    // The item list is allocated by the shell and freed with CoTaskMemFree after the dialog
    // closes.
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &computer), S_OK);
    std::string status, reported = "?";
    bool okEnabled = true;
    bool moved = false;
    dialog->OnSelectionChanged = [&](TComponent*, HWND handle, PCIDLIST_ABSOLUTE item,
                                     const std::string& path) {
        // On to the computer once the folder the picker opened on is selected.
        if (path == root && !std::exchange(moved, true))
            PostMessageA(handle, BFFM_SETSELECTIONA, FALSE, reinterpret_cast<LPARAM>(computer));
        // Only the selection of My Computer itself is inspected. The first selection, of the root,
        // just triggers the move.
        if (!ILIsEqual(item, computer)) return;
        char text[MAX_PATH] = "";
        GetDlgItemTextA(handle, StatusTextId, text, sizeof(text));
        status = text;
        reported = path;
        okEnabled = IsWindowEnabled(GetDlgItem(handle, IDOK));
        Press(handle, IDCANCEL);
    };
    EXPECT_FALSE(dialog->Execute());
    CoTaskMemFree(computer);
    // The computer's class identifier, in whichever letter case the shell writes it.
    std::transform(status.begin(), status.end(), status.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    EXPECT_EQ(status, "::{20D04FE0-3AEA-1069-A2D8-08002B30309D}");
    EXPECT_EQ(reported, "") << "no path";
    EXPECT_FALSE(okEnabled) << "nothing to choose";
}

TEST_F(FolderDialog, TheVersionIsFixed) {
    // The version is fixed, and setting another one leaves it unchanged.
    EXPECT_EQ(dialog->Version(), "3.00.00.00");
    dialog->SetVersion("4.0");
    EXPECT_EQ(dialog->Version(), "3.00.00.00");
}

TEST_F(FolderDialog, TheCaptionsFollowTheLanguage) {
    // Changing the language updates the caption and title at once. The button of the opened dialog
    // shows the new caption too.
    dialog->SetLanguageID("0407");
    EXPECT_EQ(dialog->NewFolderCaption(), "Neuer Ordner");
    EXPECT_EQ(dialog->Title(), "Ausgew\xE4hlter Ordner:");
    std::string button;
    dialog->OnInitialized = [&](TComponent*, HWND handle) {
        char text[64] = "";
        GetWindowTextA(dialog->NewFolderButton(), text, sizeof(text));
        button = text;
        Press(handle, IDCANCEL);
    };
    EXPECT_FALSE(dialog->Execute());
    EXPECT_EQ(button, "Neuer Ordner");
    dialog->SetLanguageID("0419");
    // A language with no entry falls back to the Default caption.
    EXPECT_EQ(dialog->NewFolderCaption(), "New folder") << "a language without captions";
}

} // namespace
