// Keys typed on the main window's download list, as real input: a key that a menu shortcut
// takes runs its command once and does nothing else in the list.
#include "gui/Menus.h"
#include "runtime/Files.h"
#include "shell/DownloadDialogs.h"
#include "tests/shell/MainWindowFixture.h"
#include "tests/support/Input.h"

#include <fstream>

namespace {

TEST_F(MainWindowTest, AMenuShortcutOnTheListRunsItsCommandOnceAndNothingElse) {
    StartDownloads();
    // The viewer reads the disk itself.
    const PVirtualNode doneRow = RowOf("a.zip");
    TLocalDownloadinfo* done = Form->DownloadList->Row(doneRow)->LDI;
    done->LocalFileName = GetTempDirectory() + "bdm-keys-view.txt";
    std::ofstream(done->LocalFileName) << "viewed";
    TVirtualDrawTree& list = *Form->VDT_Downloads;
    int added = 0;
    Form->AddURL1->OnClick = [&](TComponent*) { ++added; };
    list.ClearSelection();
    list.SetFocusedNode(doneRow);
    list.SetSelected(doneRow, true);
    SetForegroundWindow(Form->Handle());
    list.SetFocus();
    PumpFor(50);
    ASSERT_EQ(GetFocus(), list.Handle());

    Chord({VK_CONTROL, VK_MENU, 'A'});
    EXPECT_EQ(added, 1) << "Add URL";
    EXPECT_EQ(list.SelectedCount(), 1) << "Ctrl+Alt+A is no Ctrl+A";
    Chord({VK_F3});
    PumpUntil([&] { return Form->DownloadDialogs->Viewers().size() > 1; }, 300);
    EXPECT_EQ(Form->DownloadDialogs->Viewers().size(), 1u) << "one viewer, not two";

    SetForegroundWindow(Form->Handle());
    list.SetFocus();
    PumpFor(50);
    Chord({VK_CONTROL, 'A'});
    EXPECT_EQ(list.SelectedCount(), 3) << "Ctrl+A alone still selects every row";
    DeleteFile(done->LocalFileName);
}

} // namespace
