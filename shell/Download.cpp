/*
 * Builds and runs the window of one download. The constructor creates the controls at fixed design
 * offsets, restores the stored place and wires the handlers; FormResize then stretches the edits,
 * grid, progress bar and buttons to the client area. UpdateInfo reads the downloader referenced at
 * construction and rewrites the labels and the part grid. FRowSlots mirrors the grid's data rows
 * in order, so RowOf, FillRow and the add and delete calls agree on which row holds which part.
 * The buttons look the download up again by id through LiveDownloader each time they act.
 */
#include "shell/Download.h"

#include "engine/Constants.h"
#include "engine/DMDownloader.h"
#include "engine/IndependentGeneralFunctions.h"
#include "engine/LocalDownloadInfo.h"
#include "engine/Translator.h"
#include "engine/Url.h"
#include "gui/Prompt.h"
#include "shell/Downloads.h"
#include "shell/FormPosition.h"
#include "shell/TextFit.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int DesignWidth = 344;
constexpr int DesignHeight = 353;
constexpr int TitleRight = 86;
constexpr int ValueLeft = 92;
constexpr int InfoHeight = 115;
constexpr int LabelHeight = 13;
constexpr int EditHeight = 19;
constexpr int Margin = 8;
constexpr int ButtonWidth = 89;
constexpr int ButtonHeight = 23;
constexpr int ProgressHeight = 16;
// The edits leave this much of the window's width.
constexpr int EditShortfall = 100;
// Widths of the grid's first three columns.
constexpr int ColumnWidths[] = {15, 70, 98};
constexpr int GridRowHeight = 16;

} // namespace

TForm_Download::TForm_Download(TComponent* AOwner, TDownloadId Id, TDownloader& Downloader)
    : TForm(AOwner), FId(Id), FDownloader(Downloader) {
    SetName("Form_Download");
    SetCaption(Translate("File Download"));
    SetBounds(0, 0, DesignWidth, DesignHeight);
    SetPosition(TPosition::poScreenCenter);
    // Lets the form see key presses before its controls, so Esc closes it from any control.
    SetKeyPreview(true);
    Constraints().MinWidth = 300;
    Constraints().MinHeight = 300;
    BuildControls();
    LoadStoredPosition(*this);
    OnResize = [this](TComponent*) { FormResize(); };
    OnShow = [this](TComponent*) {
        PlaceClearOfOthers(*this);
        // Not visible yet in WM_SHOWWINDOW: the grid takes the focus as the window is
        // activated, and a window shown without activation leaves the focus where it is.
        SetActiveControl(StringGrid_SimultaneousDownloads);
    };
    OnKeyPress = [this](TComponent*, char& Key) {
        if (Key != VK_ESCAPE) return;
        // Clearing the key keeps the focused control from also acting on it.
        Key = 0;
        Close();
    };
    OnClose = [this](TComponent*, TCloseAction& Action) {
        // Hides the window instead of freeing it, so the same window can be shown again; its place
        // is saved on every close.
        Action = TCloseAction::caHide;
        SavePosition(*this);
    };
    // The first layout runs here for the size LoadStoredPosition set, and the first refresh fills
    // the window before it is shown.
    FormResize();
    UpdateInfo();
}

void TForm_Download::BuildControls() {
    // Running top of the next row. Each value adds 15 and each edit 20, while a title only reads
    // it, so a row's title must be made before its value or edit.
    int top = 4;
    const auto title = [&](TLabel*& Label, const char* Text, int RowHeight) {
        Label = new TLabel(this);
        Label->SetAutoSize(false);
        Label->SetAlignment(TAlignment::taRightJustify);
        Label->SetCaption(Translate(Text));
        // Centres the title on its row. Beside a 19-pixel edit it sits (19 - 13) / 2 = 3 pixels
        // lower; beside a label it sits at the same top.
        Label->SetBounds(0, top + (RowHeight - LabelHeight) / 2, TitleRight, LabelHeight);
        Label->SetParent(this);
    };
    const auto value = [&](TLabel*& Label) {
        Label = new TLabel(this);
        Label->SetAutoSize(false);
        Label->SetBounds(ValueLeft, top, DesignWidth - ValueLeft - Margin, LabelHeight);
        Label->SetParent(this);
        top += 15;
    };
    const auto edit = [&](TEdit*& Edit) {
        Edit = new TEdit(this);
        Edit->SetReadOnly(true);
        Edit->SetColor(clBtnFace);
        Edit->SetTabStop(false);
        // At 344 - 100 = 244 wide from x 92, the edit ends at 336, one margin inside the design
        // width.
        Edit->SetBounds(ValueLeft, top, DesignWidth - EditShortfall, EditHeight);
        Edit->SetParent(this);
        top += EditHeight + 1;
    };
    title(Label_SavingTo, "Saving To:", EditHeight);
    edit(Edit_SavePath);
    title(Label_Status1, "Status:", LabelHeight);
    value(Label_Status);
    title(Label_Resume1, "Resume:", LabelHeight);
    value(Label_Resume);
    title(Label_URL, "URL:", EditHeight);
    edit(Edit_URL);
    title(Label_TimeLeft1, "Time Left:", LabelHeight);
    value(Label_TimeLeft);
    title(Label_TransferRate1, "Transfer Rate:", LabelHeight);
    value(Label_TransferRate);
    title(Label_FileSize1, "File Size:", LabelHeight);
    value(Label_FileSize);
    {
        Label_SimultaneousDownloads = new TLabel(this);
        Label_SimultaneousDownloads->SetCaption(Translate("Simultaneous Downloads:"));
        Label_SimultaneousDownloads->SetBounds(Margin, InfoHeight + 2, 200, LabelHeight);
        Label_SimultaneousDownloads->SetParent(this);
    }
    {
        StringGrid_SimultaneousDownloads = new TStringGrid(this);
        TStringGrid& grid = *StringGrid_SimultaneousDownloads;
        grid.SetColCount(4);
        // A header row plus one data row, which stays empty until a part is shown.
        grid.SetRowCount(2);
        const char* titles[] = {"#", "Size", "Status", "Location"};
        for (int col = 0; col < 4; ++col)
            grid.SetCells(col, 0, Translate(titles[col]));
        // Only the first three columns get fixed widths; FitLastColumn gives Location the rest.
        for (int col = 0; col < 3; ++col)
            grid.SetColWidths(col, ColumnWidths[col]);
        grid.SetDefaultRowHeight(GridRowHeight);
        grid.OnColumnResized = [this](TComponent*) { FitLastColumn(); };
        grid.SetParent(this);
    }
    {
        ProgressBar_DownloadProgress = new TProgressBar(this);
        ProgressBar_DownloadProgress->SetRange(0, ProgressRange);
        ProgressBar_DownloadProgress->SetParent(this);
    }
    const auto button = [this](TButton*& Button, const char* Text, std::function<void()> Click) {
        Button = new TButton(this);
        Button->SetCaption(Translate(Text));
        Button->OnClick = [click = std::move(Click)](TComponent*) { click(); };
        Button->SetParent(this);
    };
    button(SpeedButton_Properties, "Properties", [this] { SpeedButton_PropertiesClick(); });
    // Stays disabled until SetShowProperties supplies a handler.
    SpeedButton_Properties->SetEnabled(false);
    button(SpeedButton_Pause, "Pause", [this] { SpeedButton_PauseClick(); });
    button(SpeedButton_Abort, "Abort", [this] { SpeedButton_AbortClick(); });
}

void TForm_Download::FormResize() {
    const int width = ClientWidth();
    const int height = ClientHeight();
    for (TEdit* edit : {Edit_SavePath, Edit_URL})
        edit->SetBounds(ValueLeft, edit->Top(), Width() - EditShortfall, EditHeight);
    const int buttonTop = height - Margin - ButtonHeight;
    const int progressTop = buttonTop - 6 - ProgressHeight;
    const int gridTop = InfoHeight + LabelHeight + 6;
    StringGrid_SimultaneousDownloads->SetBounds(Margin, gridTop, width - 2 * Margin,
                                                std::max(0, progressTop - 6 - gridTop));
    ProgressBar_DownloadProgress->SetBounds(Margin, progressTop, width - 2 * Margin,
                                            ProgressHeight);
    SpeedButton_Properties->SetBounds(Margin, buttonTop, ButtonWidth, ButtonHeight);
    SpeedButton_Abort->SetBounds(width - Margin - ButtonWidth, buttonTop, ButtonWidth,
                                 ButtonHeight);
    // Pause sits one 6-pixel gap left of Abort.
    SpeedButton_Pause->SetBounds(width - Margin - 2 * ButtonWidth - 6, buttonTop, ButtonWidth,
                                 ButtonHeight);
    const std::pair<TButton*, const char*> buttons[] = {{SpeedButton_Properties, "Properties"},
                                                        {SpeedButton_Pause, "Pause"},
                                                        {SpeedButton_Abort, "Abort"}};
    for (const auto& [button, caption] : buttons)
        FitCaption(*button, Translate(caption), ButtonCaptionRoom);
    FitLastColumn();
}

void TForm_Download::FitLastColumn() {
    TStringGrid& grid = *StringGrid_SimultaneousDownloads;
    int sum = 0;
    for (int col = 0; col + 1 < grid.ColCount(); ++col)
        sum += grid.ColWidths(col);
    // The list's own border and a vertical scroll bar leave less than its width.
    const int client = grid.HandleAllocated() ? grid.ClientWidth() : grid.Width() - 4;
    // Location gets what the other columns leave, less one pixel per column. With 183 for the
    // first three and a 400-pixel client, that is 400 - 183 - 4 = 213. When the others already
    // fill the width, it keeps its width.
    if (client > sum) grid.SetColWidths(grid.ColCount() - 1, client - sum - grid.ColCount());
}

void TForm_Download::SetShowProperties(std::function<void(TLocalDownloadinfo&)> ShowProperties) {
    FShowProperties = std::move(ShowProperties);
    // An empty function disables the button again.
    SpeedButton_Properties->SetEnabled(static_cast<bool>(FShowProperties));
}

void TForm_Download::UpdateInfo() {
    TStringGrid& grid = *StringGrid_SimultaneousDownloads;
    const auto& slots = FDownloader.FSlots.FActive;
    // Compared with the parts shown, not with the rows: the one empty row kept while no
    // part shows would pass for a single part.
    const bool shown = std::equal(
        slots.begin(), slots.end(), FRowSlots.begin(), FRowSlots.end(),
        [](const auto& Slot, const TPartDownloadSlot* Row) { return Slot.get() == Row; });
    if (!shown) {
        FRowSlots.clear();
        // Down to the header and back up to two: the data rows go and the single empty one returns
        // before the parts are added in order.
        grid.SetRowCount(1);
        grid.SetRowCount(2);
        for (const auto& slot : slots)
            CreateNewPartDownloadSlotInfo(*slot);
    }
    const TLocalDownloadinfo& info = *FDownloader.FInfo;
    Edit_SavePath->SetText(info.LocalFileName);
    // FStatusText holds the unfitted text, so an unchanged status is not fitted and coloured
    // again.
    if (!StatusLabelHolds(FStatusText, info.Status))
        SetStatusText(info.Status, GetStatusColor(info.State));
    Label_Resume->SetCaption(FDownloader.FResumeText);
    // Pause is enabled only while the resume text is yes or unknown.
    SpeedButton_Pause->SetEnabled(FDownloader.FResumeText == TextYes ||
                                  FDownloader.FResumeText == TextUnknown);
    // A login inside the URL is not shown.
    Edit_URL->SetText(info.Url ? UrlWithoutPassword(info.Url->FUrl) : "");
    if (!FDownloader.Running()) {
        // Failed, or counting down to a retry: a rate or time left would be stale.
        Label_TimeLeft->SetCaption("");
        Label_TransferRate->SetCaption("");
    } else if (FThinning.Due()) {
        Label_TimeLeft->SetCaption(FDownloader.TimeLeft());
        const std::string rate = FDownloader.TransferRate();
        // An "N/A" rate is shown without a unit.
        Label_TransferRate->SetCaption(rate == "N/A" ? rate : rate + " kB/sec");
    }
    const int64_t done = FDownloader.TransferCount();
    Label_FileSize->SetCaption(DownloadSizeText(done, info.FileSize));
    ProgressBar_DownloadProgress->SetPosition(ProgressPosition(done, info.FileSize));
    SetCaption(DownloadCaption(done, info.FileSize, info.LocalFileName));
    // Each part's row is refreshed. FillRow writes only cells that changed, so rows that were just
    // created are not rewritten.
    for (const auto& slot : slots)
        UpdatePartDownloadSlotInfo(*slot);
}

void TForm_Download::SetStatusText(const std::string& Text, uint32_t Color) {
    // Kept before fitting, for the comparison in UpdateInfo.
    FStatusText = Text;
    Label_Status->Font().SetColor(static_cast<TColor>(Color));
    // A failure's status may carry the system's reason, too long for the label: it is cut
    // before a retry's countdown so that stays in sight.
    const size_t countdown = CountdownStart(Text);
    if (countdown == std::string::npos)
        FitCaption(*Label_Status, Text, 0);
    else
        FitCaption(*Label_Status, Text.substr(0, countdown), 0, Text.substr(countdown));
    Label_Status->Invalidate();
}

int TForm_Download::RowOf(const TPartDownloadSlot& Slot) const {
    const auto found = std::find(FRowSlots.begin(), FRowSlots.end(), &Slot);
    // Grid rows count from 1 below the header, so the second stored part is row 2; a part not
    // shown gives -1.
    return found == FRowSlots.end() ? -1 : static_cast<int>(found - FRowSlots.begin()) + 1;
}

void TForm_Download::CreateNewPartDownloadSlotInfo(const TPartDownloadSlot& Slot) {
    TStringGrid& grid = *StringGrid_SimultaneousDownloads;
    // The grid keeps one empty data row while it shows no part.
    if (!FRowSlots.empty()) grid.SetRowCount(grid.RowCount() + 1);
    FRowSlots.push_back(&Slot);
    FillRow(grid.RowCount() - 1, Slot);
}

void TForm_Download::DeletePartDownloadSlotInfo(const TPartDownloadSlot& Slot) {
    const int row = RowOf(Slot);
    if (row < 0) return;
    TStringGrid& grid = *StringGrid_SimultaneousDownloads;
    FRowSlots.erase(FRowSlots.begin() + (row - 1));
    // Rows below the removed one move up a row and are renumbered. With rows 1 to 3 shown and row
    // 2 removed, row 3's cells move to row 2 as part 2, and the grid drops to two data rows.
    for (int r = row; r + 1 < grid.RowCount(); ++r)
        for (int col = 0; col < grid.ColCount(); ++col)
            grid.SetCells(col, r, col == 0 ? std::to_string(r) : grid.Cells(col, r + 1));
    // The last data row is never removed: it is blanked instead, keeping the one empty row the
    // grid holds while no part shows.
    if (grid.RowCount() > 2)
        grid.SetRowCount(grid.RowCount() - 1);
    else
        for (int col = 0; col < grid.ColCount(); ++col)
            grid.SetCells(col, 1, "");
}

void TForm_Download::UpdatePartDownloadSlotInfo(const TPartDownloadSlot& Slot) {
    const int row = RowOf(Slot);
    if (row > 0) FillRow(row, Slot);
}

void TForm_Download::FillRow(int Row, const TPartDownloadSlot& Slot) {
    TStringGrid& grid = *StringGrid_SimultaneousDownloads;
    const auto set = [&](int Col, const std::string& Text) {
        // Writes only cells that changed, so refreshing an unchanged part leaves its cells
        // untouched.
        if (grid.Cells(Col, Row) != Text) grid.SetCells(Col, Row, Text);
    };
    set(0, std::to_string(Row));
    set(1, BytesToPresentableString(Slot.TransferCount()));
    set(2, Slot.FStatus);
    // A part without a mirror keeps the host it had.
    if (Slot.FMirror) set(3, Slot.FMirror->FUrl.FHost);
}

TDownloader* TForm_Download::LiveDownloader() const {
    // Looked up again by id instead of going through FDownloader; null when the download system or
    // the entry is gone.
    TDownloadForms* forms = DownloadSystem ? DownloadSystem->FindDownloadForms(FId) : nullptr;
    return forms ? forms->Downloader.get() : nullptr;
}

void TForm_Download::SpeedButton_PauseClick() {
    if (TDownloader* downloader = LiveDownloader()) downloader->Pause();
}

void TForm_Download::SpeedButton_AbortClick() {
    // System-modal, so the question stays on top of other programs' windows too.
    if (Prompt().MessageBox(Translate("Are you sure you want to abort the download?"), ProductName,
                            MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL) != IDYES)
        return;
    // The question ran a message loop: the download may have ended, paused or gone since.
    if (TDownloader* downloader = LiveDownloader()) downloader->Abort();
    // After a yes the window closes, even when the download was already gone.
    Close();
}

void TForm_Download::SpeedButton_PropertiesClick() {
    TDownloader* downloader = LiveDownloader();
    // Needs both a live download and a handler; otherwise the click does nothing.
    if (downloader && FShowProperties) FShowProperties(*downloader->FInfo);
}
