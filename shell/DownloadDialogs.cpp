/*
 * Implements the window factory and login interfaces that the coordinator uses. Windows made for
 * the coordinator are wrapped in link objects that own their form. Login windows and viewers are
 * kept in vectors; when one closes, its OnClosed removes it and hands it to ReleaseLater. Modal
 * windows sit in unique_ptr fields, and AlreadyOpen stops a second request while one is showing.
 * The category window is made for each call and released once its modal loop returns.
 */
#include "shell/DownloadDialogs.h"

#include "engine/Categories.h"
#include "engine/EngineLoop.h"
#include "engine/LocalDownloadInfo.h"
#include "engine/OptionsKeys.h"
#include "engine/Registry.h"
#include "engine/RunFile.h"
#include "runtime/FileNames.h"
#include "runtime/Strings.h"
#include "shell/AboutBox.h"
#include "shell/AddCategory.h"
#include "shell/AddURL.h"
#include "shell/Auth.h"
#include "shell/DownloadComplete.h"
#include "shell/DownloadWindowLinks.h"
#include "shell/FormPosition.h"
#include "shell/Properties.h"
#include "shell/UrlHistory.h"
#include "shell/Viewer.h"

#include <algorithm>
#include <utility>

TFileInfoWindowLink::TFileInfoWindowLink(std::unique_ptr<TForm_DownloadFileInfo> Form)
    : FForm(std::move(Form)) {}

void TFileInfoWindowLink::Show() {
    // Unlike the download window, this window is put back on screen before every Show.
    MakeSureFormIsOnScreen(*FForm);
    FForm->Show();
}

void TFileInfoWindowLink::BringToFront() {
    // With no system-actions service the window is not raised.
    if (TSystemActions* actions = SystemActions())
        actions->ForceForegroundWindow(reinterpret_cast<uintptr_t>(FForm->Handle()));
}

TDownloadWindowLink::TDownloadWindowLink(std::unique_ptr<TForm_Download> Form)
    : FForm(std::move(Form)) {}

void TDownloadWindowLink::Show(bool Activate) {
    // std::exchange returns the old flag and sets it, so the position is checked only on the first
    // Show; later shows keep wherever the window was moved.
    if (!std::exchange(FPlaced, true)) MakeSureFormIsOnScreen(*FForm);
    FForm->UpdateInfo();
    if (Activate)
        FForm->Show();
    else
        FForm->ShowNoActivate();
}

TDownloadDialogs::TDownloadDialogs() = default;

TDownloadDialogs::~TDownloadDialogs() = default;

std::unique_ptr<TFileInfoWindow> TDownloadDialogs::CreateFileInfoWindow(TDownloadId Id,
                                                                        TDownloader& Downloader) {
    auto form = std::make_unique<TForm_DownloadFileInfo>(nullptr, Id, Downloader);
    // These are copied into the form when it is made, so later changes to the fields do not reach
    // forms that already exist.
    form->CommandLineArgument = CommandLineArgument;
    form->OnEndProgram = OnEndProgram;
    form->SetNewCategory([this](TCategory* Parent) {
        // A null Parent or a missing category list gives a null node, which NewCategory takes as
        // the tree's root.
        TCategoryNode* node = Parent && CategoryList ? CategoryList->FindNode(Parent) : nullptr;
        return NewCategory(node);
    });
    return std::make_unique<TFileInfoWindowLink>(std::move(form));
}

std::unique_ptr<TDownloadWindow> TDownloadDialogs::CreateDownloadWindow(TDownloadId Id,
                                                                        TDownloader& Downloader) {
    auto form = std::make_unique<TForm_Download>(nullptr, Id, Downloader);
    if (OnShowProperties) form->SetShowProperties(OnShowProperties);
    return std::make_unique<TDownloadWindowLink>(std::move(form));
}

std::unique_ptr<TCompleteWindow> TDownloadDialogs::CreateCompleteWindow(TDownloadId Id,
                                                                        TDownloader& Downloader) {
    return CreateDownloadCompleteWindow(Id, Downloader);
}

void TDownloadDialogs::AskLogin(TDownloadId Id, TDownloader&, TPartDownloadSlot& Slot) {
    auto form = std::make_unique<TForm_Auth>(nullptr, MakeLoginRequest(Id, Slot));
    // The raw pointer is taken before the move; the form itself stays where it is, now owned by
    // FLogins.
    TForm_Auth* shown = form.get();
    form->OnClosed = [this](TComponent* Sender) { LoginClosed(static_cast<TForm_Auth*>(Sender)); };
    FLogins.push_back(std::move(form));
    MakeSureFormIsOnScreen(*shown);
    shown->Show();
}

void TDownloadDialogs::CloseLogins(TDownloadId Id) {
    // Matching windows are gathered first because closing one may run its OnClosed, which erases
    // from FLogins while a loop over it would still be running.
    std::vector<TForm_Auth*> closing;
    for (const auto& form : FLogins)
        if (form->Request().Id == Id) closing.push_back(form.get());
    for (TForm_Auth* form : closing)
        form->Close();
}

namespace {

// Takes the closed window out of the list and frees it once its own click or close has
// returned.
template <class TWindow>
void FreeClosed(std::vector<std::unique_ptr<TWindow>>& Windows, TWindow* Closed) {
    const auto found = std::find_if(Windows.begin(), Windows.end(),
                                    [&](const auto& window) { return window.get() == Closed; });
    // A window that is no longer listed is ignored, so a second close of the same window does
    // nothing.
    if (found == Windows.end()) return;
    std::unique_ptr<TWindow> closed = std::move(*found);
    Windows.erase(found);
    ReleaseLater(std::move(closed));
}

// A shared window that is already open is only brought to the front: refilled or made anew,
// the loop it runs would go on with another record's entries or with a freed window.
bool AlreadyOpen(TForm* Form) {
    // A form that was never made, or one that is hidden, does not count as open; the caller goes
    // on to make it or reuse it.
    if (!Form || !Form->Visible()) return false;
    Form->BringToFront();
    SetForegroundWindow(Form->Handle());
    return true;
}

} // namespace

void TDownloadDialogs::LoginClosed(TForm_Auth* Form) {
    FreeClosed(FLogins, Form);
}

void TDownloadDialogs::ViewerClosed(TForm_Viewer* Form) {
    FreeClosed(FViewers, Form);
}

void TDownloadDialogs::ShowAbout() {
    if (AlreadyOpen(FAbout.get())) return;
    // Made on first use and then kept, so the next call shows the same window again.
    if (!FAbout) FAbout = std::make_unique<TForm_AboutBox>(nullptr);
    FAbout->ShowModal();
}

bool TDownloadDialogs::ViewFile(const std::string& FileName, uint32_t Color) {
    auto viewer = std::make_unique<TForm_Viewer>(nullptr);
    viewer->RichEdit1->SetColor(static_cast<TColor>(Color));
    // On a failed load the viewer is freed here by its unique_ptr, before any close handler is set
    // or the window is listed.
    if (!viewer->LoadFile(FileName)) return false;
    viewer->SetCaption(ExtractFileName(FileName));
    viewer->OnClosed = [this](TComponent* Sender) {
        ViewerClosed(static_cast<TForm_Viewer*>(Sender));
    };
    TForm_Viewer* shown = viewer.get();
    FViewers.push_back(std::move(viewer));
    shown->Show();
    return true;
}

std::optional<std::string> TDownloadDialogs::AskUrl() {
    if (AlreadyOpen(FAddUrl.get())) return std::nullopt;
    if (!FAddUrl) FAddUrl = std::make_unique<TForm_AddURL>(nullptr);
    // Any modal result other than mrOk counts as cancelled.
    if (FAddUrl->ShowModal() != mrOk) return std::nullopt;
    const std::string url = CompleteTypedUrl(FAddUrl->URL());
    // Only a completed URL is written back into the window; for "" the window keeps the text as
    // typed and the call returns "".
    if (!url.empty()) FAddUrl->SetURL(url);
    return url;
}

bool TDownloadDialogs::EditProperties(TLocalDownloadinfo& Info, std::string& Target,
                                      std::string& Description, bool& OverwriteTarget) {
    if (AlreadyOpen(FProperties.get())) return false;
    if (!FProperties) FProperties = std::make_unique<TForm_Properties>(nullptr);
    // The window is kept between uses, so it is filled from the given record each time.
    FProperties->UpdateInfo(Info);
    if (FProperties->ShowModal() != mrOk) return false;
    // The out parameters are written only on OK; on false they keep their values.
    Target = FProperties->Edit_SaveTo->Text();
    Description = FProperties->Edit_Description->Text();
    OverwriteTarget = FProperties->OverwriteTarget();
    return true;
}

TCategory* TDownloadDialogs::NewCategory(TCategoryNode* Parent) {
    // Without a category list no window opens. FCategory is replaced on every call because the
    // previous window has already been handed to ReleaseLater.
    if (!CategoryList || AlreadyOpen(FCategory.get())) return nullptr;
    FCategory = std::make_unique<TForm_AddCategory>(nullptr);
    FCategory->ClearForm();
    FCategory->NewCategory = true;
    // The switch is the inverse of the option: with "ShowSaveDialog" at its default of true, the
    // box starts unchecked.
    FCategory->CheckBox_AutoSave->SetChecked(!ReadBool(OptionsSection, "ShowSaveDialog", true));
    FCategory->CheckBox_ShowComplete->SetChecked(
        ReadBool(OptionsSection, "ShowCompletedDialog", true));
    const bool ok = FCategory->ShowModal() == mrOk;
    TCategory* made = nullptr;
    if (ok) {
        auto category = std::make_unique<TCategory>();
        category->SetName(Trim(FCategory->Edit_Name->Text()));
        // The list first: storing writes the tree, whose every node must name a category.
        made = CategoryList->AddCategory(std::move(category), false);
        TCategoryList::AddCategoryNode(Parent ? *Parent : CategoryList->Tree(), made->Name, made);
        FCategory->UpdateCategory(*made);
    }
    // Released whether or not OK was pressed; afterwards FCategory is null, so CategoryWindow()
    // returns null.
    ReleaseLater(std::move(FCategory));
    // The callback runs only when a category was actually made.
    if (made && OnCategoriesChanged) OnCategoriesChanged();
    return made;
}

bool TDownloadDialogs::EditCategory(TCategory& Category) {
    if (AlreadyOpen(FCategory.get())) return false;
    FCategory = std::make_unique<TForm_AddCategory>(nullptr);
    FCategory->UpdateForm(Category);
    FCategory->NewCategory = false;
    const bool ok = FCategory->ShowModal() == mrOk;
    if (ok) {
        // The node first: storing writes the tree, whose every node must name a category.
        if (TCategoryNode* node = CategoryList ? CategoryList->FindNode(&Category) : nullptr)
            node->Caption = Trim(FCategory->Edit_Name->Text());
        FCategory->UpdateCategory(Category);
    }
    ReleaseLater(std::move(FCategory));
    // OK is reported and the callback runs even when no tree node was renamed.
    if (ok && OnCategoriesChanged) OnCategoriesChanged();
    return ok;
}
