// The main window's commands: which menu items and buttons run what, and which are usable.
// A command whose window does not exist in the program is disabled rather than offered.
#include "engine/Categories.h"
#include "engine/Constants.h"
#include "engine/DMDownloader.h"
#include "engine/FileStore.h"
#include "engine/OptionsKeys.h"
#include "engine/PartDownloader.h"
#include "engine/Registry.h"
#include "engine/RunFile.h"
#include "engine/ServerStats.h"
#include "engine/Translator.h"
#include "gui/Prompt.h"
#include "shell/Downloads.h"
#include "shell/main.h"

#include <algorithm>
#include <vector>

namespace {

void TranslateItems(TMenuItem* Item) {
    // Walks the whole submenu tree depth-first. Separator lines keep their captions.
    for (int i = 0; i < Item->Count(); ++i) {
        TMenuItem* child = Item->Items(i);
        if (!child->IsLine()) child->SetCaption(Translate(child->Caption()));
        TranslateItems(child);
    }
}

// Items with submenus open them; every other item is a command.
void DisableUnwired(TMenuItem* Item) {
    for (int i = 0; i < Item->Count(); ++i) {
        TMenuItem* child = Item->Items(i);
        if (child->Count() > 0)
            DisableUnwired(child);
        else if (!child->IsLine() && !child->OnClick)
            child->SetEnabled(false);
    }
}

// One handler for a command's menu items and buttons.
template <class... TItems> void Connect(const TNotifyEvent& Handler, TItems*... Items) {
    ((Items->OnClick = Handler), ...);
}

// True only when a downloader is running for the record and its FResume is ResumeNo. A record with
// no downloader, or no download system at all, counts as resumable.
bool ResumeUnsupported(const TLocalDownloadinfo& Info) {
    TDownloader* downloader = DownloadSystem ? DownloadSystem->AssociatedDownloader(Info) : nullptr;
    return downloader && downloader->FResume == ResumeNo;
}

} // namespace

void TMainForm::TranslateMenus() {
    for (TMenu* menu :
         {static_cast<TMenu*>(MainMenu1), static_cast<TMenu*>(PopupMenu_Categories),
          static_cast<TMenu*>(PopupMenu_List), static_cast<TMenu*>(PopupMenu_TrayIcon)})
        TranslateItems(menu->Items());
}

// This must run after ConnectCommands, since it judges commands by their OnClick. Every menu leaf
// or toolbar button still without a handler is disabled.
void TMainForm::DisableUnwiredCommands() {
    for (TMenu* menu :
         {static_cast<TMenu*>(MainMenu1), static_cast<TMenu*>(PopupMenu_Categories),
          static_cast<TMenu*>(PopupMenu_List), static_cast<TMenu*>(PopupMenu_TrayIcon)})
        DisableUnwired(menu->Items());
    for (auto* buttons : {&LargeButtons, &SmallButtons})
        for (TSpeedButton* button : *buttons)
            if (!button->OnClick) button->SetEnabled(false);
}

void TMainForm::EnableCommand(TMenuItem* Item, bool On) {
    // An item without OnClick stays disabled even when On is true.
    Item->SetEnabled(On && Item->OnClick);
}

bool TMainForm::Ask(const std::string& Text, bool Warning) {
    const UINT icon = Warning ? MB_ICONEXCLAMATION : MB_ICONQUESTION;
    // The box is a system-modal Yes/No box. Warning picks the exclamation icon over the question
    // mark, and only Yes returns true.
    return Prompt().MessageBox(Text, ProductName, MB_YESNO | MB_SYSTEMMODAL | icon) == IDYES;
}

// Each command shares one handler among its menu items and toolbar buttons. Pause and Schedule
// differ only in the question, status and state they pass to PauseSelected.
void TMainForm::ConnectCommands() {
    const auto selected = [this] { return DownloadList->GetSelectedFromList(); };
    Connect([this, selected](TComponent*) { DeleteItems(selected(), true); }, Delete1, Delete2,
            LargeButtons[btDelete], SmallButtons[btDelete]);
    Connect(
        [this](TComponent*) {
            PauseSelected("Resume is not supported for the file(s) you have selected. Pause "
                          "anyway?",
                          StatusPaused, StateStopped);
        },
        Pause1, Pause2, LargeButtons[btPause], SmallButtons[btPause]);
    Connect(
        [this](TComponent*) {
            PauseSelected("Resume is not supported for the file(s) you have selected. "
                          "Schedule anyway?",
                          StatusScheduled, StateScheduled);
        },
        ScheduleDownload1, ScheduleDownload2);
    Connect([this](TComponent*) { ResumeSelected(); }, Resume1, Resume2, LargeButtons[btResume],
            SmallButtons[btResume]);
    Connect([this](TComponent*) { RedownloadSelected(); }, Redownload1, Redownload2);
    Connect([this](TComponent*) { PauseAll(); }, PauseAll1);
    Connect([this](TComponent*) { ResumeAll(); }, ResumeAll1);
    // Delete All removes only the records the current view shows, not every download.
    Connect([this](TComponent*) { DeleteItems(DownloadList->GetShownRecords(), true); },
            DeleteAll1);
    Connect(
        [this](TComponent*) {
            // Failed and done records are taken from the whole download list, whatever the view.
            // No question is asked before deleting them.
            if (!DownloadSystem) return;
            TLDIList finished;
            for (TLocalDownloadinfo* info : DownloadSystem->Downloads.FItems)
                if (info->State == StateFailed || info->State == StateDone) finished.Add(info);
            DeleteItems(finished, false);
        },
        ClearAllDoneandErrenous1);
    Connect(
        [this](TComponent*) {
            // Each toggle flips the shown state or the check mark first and then stores it, so the
            // saved setting matches what is seen.
            Panel_Buttons->SetVisible(!Panel_Buttons->Visible());
            WriteBool(OptionsSection, "ButtonsVisible", Panel_Buttons->Visible());
            Buttons1->SetChecked(Panel_Buttons->Visible());
        },
        Buttons1);
    Connect(
        [this](TComponent*) {
            Categories2->SetChecked(!Categories2->Checked());
            WriteBool(OptionsSection, "ShowCategories", Categories2->Checked());
            LoadPanelCategories();
        },
        Categories2);
    Connect(
        [this](TComponent*) {
            ShutdownAfterDownloading1->SetChecked(!ShutdownAfterDownloading1->Checked());
            // Only the in-memory flag is set; no option is written.
            ShutdownAfterDownloads = ShutdownAfterDownloading1->Checked();
        },
        ShutdownAfterDownloading1);
    Connect([](TComponent*) { Callbrowser(HelpFile); }, Help2);
    Connect([](TComponent*) { Callbrowser(ContactPageAddress); }, BugReports1);
    Connect([](TComponent*) { Callbrowser(ContactPageAddress2); }, Suggestions1);
    Connect([](TComponent*) { Callbrowser(TellAFriendText); }, TellAFriend1);
    Connect(
        [](TComponent*) {
            if (ServerStats) ServerStats->WriteHtml();
        },
        ViewServerStatistics1);
    Connect(
        [](TComponent*) {
            // Nothing is asked when there are no statistics. Answering No keeps them.
            if (ServerStats &&
                Ask(Translate("Statistics are useful for determining which mirror sites to "
                              "download from. Are you sure that you want to clear statistics?"),
                    true))
                ServerStats->Clear();
        },
        DeleteStatistics1);
    Connect([this](TComponent*) { ShowOptions(); }, Options1, Configuration2,
            LargeButtons[btOptions], SmallButtons[btOptions]);
    Connect([this](TComponent*) { SpeedButton_ScheduleClick(); }, LargeButtons[btScheduler],
            SmallButtons[btScheduler]);
    Connect([this](TComponent*) { BrowserIntegration1Click(); }, BrowserIntegration1);
    Connect([this](TComponent*) { CheckForNewVersion(); }, Checkfornewversion1);
    ConnectCategoryCommands();
    ConnectDialogCommands();
}

void TMainForm::DeleteItems(const TLDIList& Records, bool Warn) {
    // Nothing happens with no download system or an empty list.
    if (!DownloadSystem || Records.Count() == 0) return;
    const bool unfinished =
        std::any_of(Records.FItems.begin(), Records.FItems.end(),
                    [](TLocalDownloadinfo* info) { return info->Status != StatusDone; });
    // With Warn set, the question appears only if at least one record is not done. Two done and
    // one paused records prompt; three done records do not.
    if (Warn && unfinished &&
        !Ask(Translate("One or more of the files are not downloaded. Delete anyway?"), false))
        return;
    {
        // The rows go under one update of the list; none is refreshed, so no listing of the
        // part files is needed.
        const TDownloadList::TBatch batch(*DownloadList, TPartListing());
        DownloadSystem->DeleteItems(Records.FItems);
    }
    // The panel is repainted after the batch has ended.
    Panel_List->Invalidate();
}

void TMainForm::PauseSelected(const std::string& Question, const std::string& Status,
                              uint8_t State) {
    if (!DownloadSystem) return;
    const TLDIList records = DownloadList->GetSelectedFromList();
    const bool unsupported =
        std::any_of(records.FItems.begin(), records.FItems.end(),
                    [](TLocalDownloadinfo* info) { return ResumeUnsupported(*info); });
    // One question covers the whole selection whenever any selected download cannot resume. No
    // cancels everything; Yes pauses every selected record, resumable or not.
    if (unsupported && !Ask(Translate(Question), true)) return;
    for (TLocalDownloadinfo* info : records.FItems)
        DownloadSystem->PauseDownload(*info, Status, State);
}

void TMainForm::ResumeSelected() {
    if (!DownloadSystem) return;
    for (TLocalDownloadinfo* info : DownloadList->GetSelectedFromList().FItems) {
        // Done and queued records are skipped.
        if (info->Status == StatusDone || info->Status == StatusQueued) continue;
        TDownloader* downloader = DownloadSystem->AssociatedDownloader(*info);
        // A record with no downloader is added again, and one waiting on its retry timer retries
        // now. A record that is already running is left alone.
        if (!downloader) {
            DownloadSystem->AddDownload(*info);
        } else if (info->RetryTimer) {
            DownloadSystem->RetryNow(*info);
        }
    }
}

void TMainForm::RedownloadSelected() {
    if (!DownloadSystem) return;
    for (TLocalDownloadinfo* info : DownloadList->GetSelectedFromList().FItems) {
        // Only records without an active downloader are downloaded again.
        if (DownloadSystem->AssociatedDownloader(*info)) continue;
        // The old file must be gone first. If it exists and cannot be removed, only that record is
        // skipped, with a message.
        if (Files().Exists(info->LocalFileName) && !Files().Remove(info->LocalFileName)) {
            ShowMessage(Translate("Couldn't delete") + " " + info->LocalFileName);
            continue;
        }
        // The record's size and part count are reset and saved, and its part files are deleted,
        // before it is added anew.
        info->FileSize = 0;
        info->NumOfParts = -1;
        info->SaveToDatFile();
        info->DeletePartFiles();
        DownloadSystem->AddDownload(*info);
    }
    if (VDT_Downloads->CanFocus()) VDT_Downloads->SetFocus();
}

void TMainForm::PauseAll() {
    if (!DownloadSystem) return;
    const TDownloadList::TBatch batch(
        *DownloadList, TPartListing(TDownloadSystem::PartialDownloadsFolder()));
    // The loops run over copies of the lists, so pausing may change the originals without
    // disturbing the iteration. Scheduled and queued records are paused first, then the record of
    // each running downloader.
    for (TLocalDownloadinfo* info : std::vector(DownloadSystem->Downloads.FItems))
        if (info->Status == StatusScheduled || info->Status == StatusQueued)
            DownloadSystem->PauseDownload(*info, StatusPaused, StateStopped);
    for (TDownloader* downloader : std::vector(DownloadSystem->Downloaders))
        DownloadSystem->PauseDownload(*downloader->FInfo, StatusPaused, StateStopped);
}

void TMainForm::ResumeAll() {
    if (!DownloadSystem) return;
    // Records past the limit are queued without a downloader; their rows show their bytes
    // on disk.
    const TDownloadList::TBatch batch(
        *DownloadList, TPartListing(TDownloadSystem::PartialDownloadsFolder()));
    const TDownloadSystem::TOneLimit limit(*DownloadSystem);
    // A download that stopped on a failure (a failed join, a server's refusal) waits as a
    // paused one does: its record says "Paused". One counting down to its retry keeps it.
    for (TLocalDownloadinfo* info : std::vector(DownloadSystem->Downloads.FItems))
        if (StoredAsPaused(info->Status) && !info->RetryTimer &&
            !DownloadSystem->AssociatedDownloader(*info))
            DownloadSystem->AddDownload(*info);
}

void TMainForm::ConnectCategoryCommands() {
    Connect([this](TComponent*) { DeleteCategory(); }, DeleteCategory1, DeleteCategory2);
}

void TMainForm::DeleteCategory() {
    TTreeNode* node = TreeView_Categories->Selected();
    // Only a real category under the Categories root can be deleted, and only after confirmation.
    if (!node || !IsCategoryNode(node) || node == CategoriesNode() || !CategoryList) return;
    const std::string name = node->Text();
    if (!Ask(Translate("Are you sure that you want to delete the category:") + " " + name + " " +
                 Translate("and it's sub-categories?"),
             true))
        return;
    // Its sub-categories go with it: left in the list, they would still take new downloads
    // and keep their names taken, though no node shows them. The node's own category goes,
    // never a namesake's.
    TCategoryNode* model = CategoryModelOf(node);
    TCategory* category = CategoryOfNode(node);
    const std::vector<TCategory*> removed =
        category ? CategoryList->GetSubCategories(category) : std::vector<TCategory*>();
    // Their records stay, under no category; refiled before the node goes, so the view the
    // tree turns to shows them so.
    if (DownloadSystem) DownloadSystem->RefileCategories(removed, nullptr);
    if (model) TCategoryList::DeleteCategoryNode(*model);
    DeleteCategoryFromTreeView(node);
    // When no categories are removed, the model change is saved directly.
    if (removed.empty()) CategoryList->SaveToFile();
    for (TCategory* gone : removed)
        CategoryList->RemoveCategory(gone);
    // The download system is told last, after the list and the tree agree.
    if (DownloadSystem) DownloadSystem->CategoriesChanged();
}
