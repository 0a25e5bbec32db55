/*
 * Keeps one notification-area icon for each running download that has forms in the coordinator,
 * driven by the engine loop's timer. Each tick adds an item for a new download, drops items whose
 * download no longer runs, and redraws the rest. An item holds only the download's id and resolves
 * it through Downloader() on every use, so its menu commands, info window and redraw act only
 * while the download is in the coordinator's running list. The popup menu runs inside PopupMenuAt.
 * FMenuShowing marks that span so that neither the tick nor the list's destructor frees the item
 * within it.
 */
#include "shell/SystemTrayProgress.h"

#include "engine/Constants.h"
#include "engine/DMDownloader.h"
#include "engine/EngineLoop.h"
#include "engine/Translator.h"
#include "gui/Bitmap.h"
#include "gui/Menus.h"
#include "runtime/Exception.h"
#include "shell/Downloads.h"
#include "shell/TrayInfoForm.h"
#include "shell/TrayProgressRules.h"
#include "shell/components/TrayIcon.h"

#include <algorithm>
#include <utility>

namespace {

constexpr TColor FillDownloading = static_cast<TColor>(0x00FFFF); // yellow
constexpr TColor FillError = static_cast<TColor>(0x0000FF);       // red
constexpr TColor BarColor = static_cast<TColor>(0x008000);        // green

// Makes an entry owned by Menu. A null Command leaves OnClick unset, as for the "-" separator. A
// Picture of -1 means no image from the menu's image list.
TMenuItem* AddItem(TPopupMenu& Menu, const std::string& Caption, std::function<void()> Command,
                   int Picture = -1) {
    auto* item = new TMenuItem(&Menu);
    item->SetCaption(Caption);
    item->SetImageIndex(Picture);
    if (Command) item->OnClick = [command = std::move(Command)](TComponent*) { command(); };
    Menu.Items()->Add(item);
    return item;
}

} // namespace

TTrayIconListItem::TTrayIconListItem(TDownloadSystem& System, TDownloadId Id,
                                     const std::string& FileName, TImageList* Pictures)
    : Id(Id), FSystem(System), FPictures(Pictures), FIcon(std::make_unique<TTrayIcon>(nullptr)),
      FMenu(std::make_unique<TPopupMenu>(nullptr)) {
    FIcon->SetHint(FileName);
    FIcon->SetShowHint(true);
    // The menu is popped up here, not by the icon, so the item knows while it is up.
    FIcon->OnMouseDown = [this](TComponent*, TMouseButton Button, TShiftState, int X, int Y) {
        if (Button == TMouseButton::mbRight) PopupMenuAt(X, Y);
        // The left press opens the info window at the press point and the mouse-up handler below
        // hides it, so it stays up only while the button is held.
        if (Button == TMouseButton::mbLeft) ShowInfoForm({X, Y});
    };
    FIcon->OnMouseUp = [this](TComponent*, TMouseButton Button, TShiftState, int, int) {
        if (Button == TMouseButton::mbLeft) HideInfoForm();
    };
    FIcon->OnDblClick = [this](TComponent*) { ShowHideDownloadWindow(); };
    FIcon->Loaded();
}

// An info window still up holds callbacks that capture this, so it is detached and released before
// the item goes.
TTrayIconListItem::~TTrayIconListItem() {
    HideInfoForm();
}

// A reference is taken first because the move empties Item. From then on the item owns itself, and
// Downloader() returns null, so its commands and redraws do nothing.
void TTrayIconListItem::FreeAfterMenu(std::unique_ptr<TTrayIconListItem> Item) {
    TTrayIconListItem& item = *Item;
    item.FSelf = std::move(Item);
}

// Goes from id to forms to downloader, then accepts the downloader only if it is still in
// FSystem.Downloaders. Released forms, or a download that stopped running while its forms remain,
// give null.
TDownloader* TTrayIconListItem::Downloader() const {
    // Let go by its list, the item may outlive the coordinator.
    if (FSelf) return nullptr;
    TDownloadForms* forms = FSystem.FindDownloadForms(Id);
    if (!forms || forms->Released) return nullptr;
    TDownloader* downloader = forms->Downloader.get();
    const auto& running = FSystem.Downloaders;
    return std::find(running.begin(), running.end(), downloader) != running.end() ? downloader
                                                                                  : nullptr;
}

// Draws a small-icon-sized bitmap: a black-outlined box filled by status colour, with a green bar
// rising from the bottom whose height TrayProgressBarHeight derives from the bytes done against
// the file size.
void TTrayIconListItem::Redraw(TDownloader& Downloader) {
    const TLocalDownloadinfo& info = *Downloader.FInfo;
    const int width = GetSystemMetrics(SM_CXSMICON);
    const int height = GetSystemMetrics(SM_CYSMICON);
    TBitmap picture;
    picture.SetSize(width, height);
    TCanvas& canvas = picture.Canvas();
    switch (TrayProgressFill(info.Status)) {
    case TTrayProgressFill::Downloading:
        canvas.Brush().SetColor(FillDownloading);
        break;
    case TTrayProgressFill::Error:
        canvas.Brush().SetColor(FillError);
        break;
    case TTrayProgressFill::Other:
        canvas.Brush().SetColor(clBtnFace);
        break;
    }
    canvas.Pen().SetColor(clBlack);
    canvas.Rectangle(1, 1, width, height);
    const int64_t done = Downloader.TransferCount();
    const int bar = TrayProgressBarHeight(done, info.FileSize, height);
    canvas.Brush().SetColor(BarColor);
    // FillRect leaves out the right and bottom edges, so with 16-pixel icons and a bar of 8 it
    // fills rows 8 to 14 and columns 2 to 14, inside the outline drawn from 1 to 15. A bar of 0
    // fills nothing.
    canvas.FillRect({2, height - bar, width - 1, height - 1});
    // An all-black mask makes every pixel of the picture opaque.
    TBitmap mask;
    mask.SetMonochrome(true);
    mask.SetSize(width, height);
    mask.Canvas().Brush().SetColor(clBlack);
    mask.Canvas().FillRect({0, 0, width, height});
    TIcon icon;
    // When the icon cannot be made, the previous picture stays, and the tip is still updated.
    if (icon.CreateFromBitmaps(picture, mask)) FIcon->SetIcon(icon);
    const std::string name = info.Url ? info.Url->FFileName : "";
    FIcon->SetHint(TrayProgressTip(done, info.FileSize, name));
    // The notification area may have been made anew and forgotten the icon.
    FIcon->ShowIcon();
    FIcon->ModifyIcon();
}

// Rebuilt from scratch before every popup, so the captions are translated anew each time. Images 0
// to 2 index FPictures for pause, schedule and abort.
void TTrayIconListItem::BuildMenu() {
    FMenu->Items()->Clear();
    FMenu->SetImages(FPictures);
    AddItem(*FMenu, Translate("Show/Hide Download Window"), [this] { ShowHideDownloadWindow(); });
    AddItem(*FMenu, "-", nullptr);
    AddItem(
        *FMenu, Translate("Pause"), [this] { PauseDownload(); }, 0);
    AddItem(
        *FMenu, Translate("Schedule"), [this] { ScheduleDownload(); }, 1);
    AddItem(
        *FMenu, Translate("Abort"), [this] { AbortDownload(); }, 2);
}

void TTrayIconListItem::PopupMenuAt(int X, int Y) {
    Guarded("procedure TTrayIconListItem.PopupMenu", [&] {
        BuildMenu();
        // Popup returns only when the menu closes. Meanwhile Busy() is true, so the tick and the
        // list's destructor leave the item alone.
        FMenuShowing = true;
        FMenu->Popup(X, Y);
        FMenuShowing = false;
        // Freed from the loop, once the icon's own mouse message has returned.
        if (FSelf) ReleaseLater(std::move(FSelf));
    });
}

// Hides any earlier window first, so a second press replaces it rather than adding one. The window
// gets a callback instead of the downloader, so it asks for the current one on each use. The name
// is empty when the download has already stopped.
void TTrayIconListItem::ShowInfoForm(POINT PressPoint) {
    Guarded("procedure TTrayIconListItem.ShowInfoForm", [&] {
        HideInfoForm();
        TDownloader* downloader = Downloader();
        const std::string name =
            downloader && downloader->FInfo->Url ? downloader->FInfo->Url->FFileName : "";
        FInfoForm = new TTrayInfoForm(
            name, PressPoint, [this] { return Downloader(); }, [this] { HideInfoForm(); });
        FInfoForm->Show();
        SetForegroundWindow(FInfoForm->Handle());
    });
}

void TTrayIconListItem::HideInfoForm() {
    // Released, not deleted: this may run inside the window's own timer.
    if (!FInfoForm) return;
    // The field is cleared before Detach and Release, so a re-entrant call returns at the null
    // check.
    TTrayInfoForm* form = std::exchange(FInfoForm, nullptr);
    form->Detach();
    form->Release();
}

// Toggles by the window's current visibility. With no forms or no window, it asks for the window
// to be shown.
void TTrayIconListItem::ShowHideDownloadWindow() {
    TDownloader* downloader = Downloader();
    if (!downloader) return;
    TDownloadForms* forms = FSystem.GetDownloadForms(downloader);
    if (forms && forms->DownloadForm && forms->DownloadForm->Visible())
        FSystem.HideDownloadForm(downloader);
    else
        FSystem.ShowDownloadForm(downloader);
}

void TTrayIconListItem::PauseDownload() {
    if (TDownloader* downloader = Downloader()) downloader->Pause();
}

// Scheduling goes through the coordinator's PauseDownload with the scheduled status and state, not
// through the downloader's own Pause.
void TTrayIconListItem::ScheduleDownload() {
    if (TDownloader* downloader = Downloader())
        FSystem.PauseDownload(*downloader->FInfo, StatusScheduled, StateScheduled);
}

void TTrayIconListItem::AbortDownload() {
    if (TDownloader* downloader = Downloader()) downloader->Abort();
}

TSystemTrayProgress::TSystemTrayProgress(TDownloadSystem& System, TImageList* Pictures)
    : FSystem(System), FPictures(Pictures) {
    // Without an engine loop, no timer is made, and the icons change only when OnUpdateTimer is
    // called directly.
    if (TEngineLoop* loop = EngineLoop()) {
        FTimer = loop->CreateTimer([this] { OnUpdateTimer(); });
        FTimer->Start(IntervalMs);
    }
}

// The timer is stopped first so that no tick runs while the items are being freed. Items that are
// not busy go with FItems; busy ones are moved out, leaving empty entries in a vector that is
// being destroyed anyway.
TSystemTrayProgress::~TSystemTrayProgress() {
    if (FTimer) FTimer->Stop();
    // Freed now, an item whose menu is up would be freed inside that menu's loop.
    for (std::unique_ptr<TTrayIconListItem>& item : FItems)
        if (item->Busy()) TTrayIconListItem::FreeAfterMenu(std::move(item));
}

void TSystemTrayProgress::OnUpdateTimer() {
    Guarded("procedure TSystemTrayProgress.OnUpdateTimer(Sender: TObject)", [&] {
        for (TDownloader* downloader : FSystem.Downloaders) {
            const TDownloadForms* forms = FSystem.GetDownloadForms(downloader);
            if (!forms) continue;
            // Matched by id, not by downloader pointer, so a download keeps its icon across ticks.
            const bool shown = std::any_of(FItems.begin(), FItems.end(),
                                           [&](const auto& Item) { return Item->Id == forms->Id; });
            if (!shown)
                FItems.push_back(std::make_unique<TTrayIconListItem>(
                    FSystem, forms->Id,
                    downloader->FInfo->Url ? downloader->FInfo->Url->FFileName : "", FPictures));
        }
        // Every stopped download's icon goes at once; one whose menu is up waits for it.
        std::erase_if(FItems,
                      [](const auto& Item) { return !Item->Busy() && !Item->Downloader(); });
        // Downloader() is asked again here, so an item added in this tick is drawn in the same
        // tick. Each redraw runs in its own Guarded call inside the outer one.
        for (const auto& item : FItems)
            if (TDownloader* downloader = item->Downloader())
                Guarded("procedure TSystemTrayProgress.Redraw", [&] { item->Redraw(*downloader); });
    });
}
