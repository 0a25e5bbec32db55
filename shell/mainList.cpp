// The download list of the main window: its rows and views, the icons of its rows, and the
// commands that follow its focused row.
#include "engine/Constants.h"
#include "engine/DMDownloader.h"
#include "engine/GeneralFunctions.h"
#include "engine/IndependentGeneralFunctions.h"
#include "engine/OptionsKeys.h"
#include "engine/Registry.h"
#include "engine/RunFile.h"
#include "runtime/FileNames.h"
#include "runtime/Strings.h"
#include "shell/CommandStates.h"
#include "shell/Downloads.h"
#include "shell/main.h"
#include "shell/mainZipCommands.h"

#include <shellapi.h>

#include <string>
#include <unordered_map>

namespace {

// File-type icons from the shell's system image list; a program's own icon goes into the
// window's list of program icons.
class TShellRowIcons : public TRowIcons {
  public:
    explicit TShellRowIcons(TImageList& ProgramIcons) : FProgramIcons(ProgramIcons) {}
    // Asked by the name alone, the shell answers by the type: one question per extension,
    // not one per row.
    int32_t FileIconIndex(const std::string& FileName) override {
        const std::string extension = LowerCase(ExtractFileExt(FileName));
        const auto known = FTypeIcons.find(extension);
        if (known != FTypeIcons.end()) return known->second;
        const int32_t index = GetFileIconIndex(FileName);
        FTypeIcons.emplace(extension, index);
        return index;
    }
    int32_t ProgramIconIndex(const std::string& FileName) override {
        HICON small = nullptr;
        if (ExtractIconExA(FileName.c_str(), 0, nullptr, &small, 1) == 0 || !small) return -1;
        TIcon icon;
        icon.SetHandle(small);
        return FProgramIcons.AddIcon(&icon);
    }

  private:
    TImageList& FProgramIcons;
    std::unordered_map<std::string, int32_t> FTypeIcons; // by lower-case extension
};

} // namespace

void TMainForm::BuildList() {
    ExeIconImageList = new TImageList(this);
    SystemImageList = new TImageList(this);
    rowIcons_ = std::make_unique<TShellRowIcons>(*ExeIconImageList);
    VDT_Downloads = new TVirtualDrawTree(this);
    VDT_Downloads->SetAlign(TAlign::alClient);
    VDT_Downloads->SetPopupMenu(PopupMenu_List);
    TVirtualTreeOptions& options = VDT_Downloads->TreeOptions();
    // A flat list: no root, so no lines or buttons; whole rows selected, several at once.
    options.SetPaintOptions(options.PaintOptions() +
                            TVTPaintOptions{TVTPaintOption::toShowBackground} -
                            TVTPaintOptions{TVTPaintOption::toShowRoot});
    options.SetSelectionOptions(options.SelectionOptions() +
                                TVTSelectionOptions{TVTSelectionOption::toFullRowSelect,
                                                    TVTSelectionOption::toMultiSelect,
                                                    TVTSelectionOption::toExtendedFocus,
                                                    TVTSelectionOption::toRightClickSelect});
    // URLs dropped on the list go to the window's drop target: the list takes no OLE drops.
    options.SetMiscOptions(options.MiscOptions() + TVTMiscOptions{TVTMiscOption::toReportMode} -
                           TVTMiscOptions{TVTMiscOption::toAcceptOLEDrop});
    // Rows are dragged onto the views tree with the class library's drag; a drag or a band
    // near a border scrolls the list at once; the list keeps itself sorted.
    options.SetAutoOptions(options.AutoOptions() +
                           TVTAutoOptions{TVTAutoOption::toAutoScroll, TVTAutoOption::toAutoSort});
    VDT_Downloads->SetDragMode(TDragMode::dmAutomatic);
    VDT_Downloads->SetDragType(TVTDragType::dtVCL);
    VDT_Downloads->SetDragOperations(
        {TVTDragOperation::doCopy, TVTDragOperation::doMove, TVTDragOperation::doLink});
    VDT_Downloads->SetDragImageKind(TVTDragImageKind::diMainColumnOnly);
    VDT_Downloads->SetDragHeight(20);
    VDT_Downloads->SetAutoScrollDelay(0);
    VDT_Downloads->SetAutoScrollInterval(100);
    VDT_Downloads->SetAutoExpandDelay(0);
    VDT_Downloads->SetButtonFillMode(TVTButtonFillMode::fmShaded);
    // The list shows no hints; should one show, it appears at once.
    VDT_Downloads->SetHintAnimation(THintAnimationType::hatNone);
    // The cell drawing places the icon and the text itself, from the cell's edge.
    VDT_Downloads->SetMargin(0);
    VDT_Downloads->SetTextMargin(0);
    // Each row stands for a download record: a node pasted in would be a row without one, so
    // the list takes none of the clipboard commands (WM_CUT, WM_COPY, WM_PASTE, WM_CLEAR).
    VDT_Downloads->WindowProc = [treeProc = VDT_Downloads->WindowProc](TMessage& Message) {
        if (Message.Msg < WM_CUT || Message.Msg > WM_CLEAR) treeProc(Message);
    };
    DownloadList = std::make_unique<TDownloadList>(*VDT_Downloads, rowIcons_.get());
    VDT_Downloads->OnFocusChanged = [this](TBaseVirtualTree*, PVirtualNode, TColumnIndex) {
        VDT_DownloadsFocusChanged();
    };
    VDT_Downloads->OnDrawNode = [this](TBaseVirtualTree*, const TVTPaintInfo& PaintInfo) {
        VDT_DownloadsDrawNode(PaintInfo);
    };
    VDT_Downloads->OnGetNodeWidth = [this](TBaseVirtualTree*, TCanvas* Canvas, PVirtualNode Node,
                                           TColumnIndex Column, int32_t& NodeWidth) {
        NodeWidth = VDT_DownloadsGetNodeWidth(*Canvas, Node, Column);
    };
    VDT_Downloads->OnDblClick = [this](TComponent*) { VDT_DownloadsDblClick(); };
    VDT_Downloads->OnKeyDown = [this](TComponent*, WORD& Key, TShiftState) {
        if (Key == VK_DELETE && Delete1->Enabled())
            Delete1->Click();
        else if (Key == VK_RETURN)
            VDT_DownloadsDblClick();
        else if (Key == VK_F3 && ViewAsText1->Enabled())
            ViewAsText1->Click();
    };
    ConnectListHeader();
    VDT_Downloads->SetParent(Panel_List);
    LoadListConfiguration();
}

TLocalDownloadinfo* TMainForm::FocusedRecord() {
    const PrNode row = DownloadList->Row(VDT_Downloads->FocusedNode());
    return row ? row->LDI : nullptr;
}

void TMainForm::VDT_DownloadsFocusChanged() {
    const TCommandStates states = CommandStatesFor(FocusedRecord(), SetupFoundInZip);
    for (TMenuItem* item : {Pause1, Pause2})
        EnableCommand(item, states.Pause);
    for (TMenuItem* item : {Resume1, Resume2})
        EnableCommand(item, states.Resume);
    for (TMenuItem* item : {ScheduleDownload1, ScheduleDownload2})
        EnableCommand(item, states.Schedule);
    for (TMenuItem* item : {Redownload1, Redownload2})
        EnableCommand(item, states.Redownload);
    for (TMenuItem* item : {ViewAsText1, ViewAsText2})
        EnableCommand(item, states.ViewAsText);
    for (TMenuItem* item : {Extract1, Extract2})
        EnableCommand(item, states.Extract);
    for (TMenuItem* item : {ExtractandInstall1, ExtractandInstall2})
        EnableCommand(item, states.ExtractAndInstall);
    for (TMenuItem* item : {Properties1, Properties2})
        EnableCommand(item, states.Properties);
}

void TMainForm::LoadColorSettingsFromRegistry() {
    const TColorTheme theme = ColorThemeOf(ReadInteger(OptionsSection, "ColorTheme", 0));
    const auto read = [theme](TColorPart Part) {
        return static_cast<uint32_t>(
            ReadInteger(OptionsSection, ColorKeyName(theme, Part), ColorKeyDefault(theme, Part)));
    };
    ColorDownloading = read(TColorPart::Downloading);
    ColorPaused = read(TColorPart::Paused);
    ColorDone = read(TColorPart::Done);
    ColorError = read(TColorPart::Error);
    ColorOther = read(TColorPart::Other);
    const TColor background = static_cast<TColor>(read(TColorPart::Background));
    TreeView_Categories->SetColor(background);
    TreeView_Categories->Font().SetColor(static_cast<TColor>(ColorOther));
    VDT_Downloads->SetColor(background);
}

void TMainForm::VDT_DownloadsDblClick() {
    TLocalDownloadinfo* info = FocusedRecord();
    if (!info || !DownloadSystem) return;
    TDownloader* downloader = DownloadSystem->AssociatedDownloader(*info);
    if (downloader && !info->RetryTimer) {
        DownloadSystem->ShowDownloadForm(downloader);
    } else if (downloader) {
        // Counting down to a retry: retry now.
        DownloadSystem->RetryNow(*info);
    } else if (info->Status == StatusDone) {
        if (FileNameEndsWith(info->LocalFileName, ".zip")) {
            if (Extract1->Enabled()) Extract1->Click();
        } else if (TSystemActions* actions = SystemActions()) {
            actions->Open(info->LocalFileName);
        }
    } else if (info->Status != StatusQueued) {
        DownloadSystem->AddDownload(*info);
    }
}
