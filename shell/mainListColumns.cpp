// The download list's columns: their widths and visibility kept in the settings with the
// sort order, the View > Columns items and the grid lines.
#include "engine/OptionsKeys.h"
#include "engine/Registry.h"
#include "engine/Translator.h"
#include "gui/Bitmap.h"
#include "runtime/WideText.h"
#include "shell/main.h"

#include <shellapi.h>

#include <algorithm>
#include <array>
#include <numeric>

namespace {

// The floor, in pixels, that LoadListConfiguration gives every column it creates.
constexpr int ColumnMinWidth = 20;

// Entry i is the title of column i, the same index the width, position and visibility keys and the
// View > Columns items use; each entry goes through Translate both when the header is built and
// when the menu is built.
constexpr const char* ColumnTitles[DownloadListColumns] = {
    "File Name", "Status",     "Completed", "Total",      "Time Left",
    "kB/s",      "Time Added", "Save Path", "Description"};

// Only coVisible is added or removed, so the column's other options stay as they are.
void ShowColumn(TVirtualTreeColumn& Column, bool Visible) {
    const TVTColumnOptions visible{TVTColumnOption::coVisible};
    Column.SetOptions(Visible ? Column.Options() + visible : Column.Options() - visible);
}

} // namespace

void TMainForm::GetImages() {
    // The shell's own list of small icons: shared, never destroyed here.
    SHFILEINFOA info{};
    // With SHGFI_SYSICONINDEX the call returns the handle of the system image list, and the index
    // it writes into info is not used.
    const auto list = reinterpret_cast<HIMAGELIST>(
        SHGetFileInfoA("", 0, &info, sizeof(info), SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
    SystemImageList->SetShareImages(true);
    SystemImageList->SetHandle(list);
}

// ListConfigurationLoading stays true until the end, so VDT_DownloadsDrawNode does not hand the
// auto-size role around while the columns are still being rebuilt.
void TMainForm::LoadListConfiguration() {
    ListConfigurationLoading = true;
    VDT_Downloads->Clear();
    TVTHeader& header = VDT_Downloads->Header();
    TVirtualTreeColumns& columns = header.Columns();
    // Every column takes its stored width before one of them fills the rest of the list.
    header.SetOptions(header.Options() - TVTHeaderOptions{TVTHeaderOption::hoAutoResize});
    // Zero means no column holds a kept width, so TakeAutoSizeRole below neither skips the call
    // nor gives an old width back to a previous column.
    AutoSizeOwnWidth = 0;
    columns.Clear();
    GetImages();
    // Used only to leave room for the sort glyph when the titles are measured; the header's sort
    // column is set further down.
    const TColumnIndex sortColumn = ReadInteger(OptionsSection, "VDT_Downloads_SortByColumn", 0);
    TBitmap measure;
    measure.Canvas().Font().Assign(VDT_Downloads->HeaderFont());
    std::array<int32_t, DownloadListColumns> positions;
    for (int i = 0; i < DownloadListColumns; ++i) {
        TVirtualTreeColumn& column = columns.Add();
        column.SetText(AnsiToWide(Translate(ColumnTitles[i])));
        column.SetMinWidth(ColumnMinWidth);
        // At a first start the titles fit, in whatever font and language.
        const int32_t fitting =
            std::max(ColumnWidthDefault(i), ListTitleWidth(measure.Canvas(), i, sortColumn));
        // The stored width wins, and fitting counts only when the key is absent. With a 50 px
        // title the title measures 65 px, or 95 px for the sort column; with a default of 80 the
        // fallback is 80 or 95.
        column.SetWidth(ReadInteger(OptionsSection, ColumnWidthKey(i), fitting));
        ShowColumn(column, ReadBool(OptionsSection, ColumnVisibleKey(i), ColumnVisibleDefault(i)));
        positions[i] = ReadInteger(OptionsSection, ColumnPositionKey(i), ColumnPositionDefault(i));
    }
    // Leftmost first: each move then leaves the columns already placed where they are, so
    // the stored order comes back whole.
    std::array<TColumnIndex, DownloadListColumns> order;
    // For example, positions {2,0,1} give the order 1, 2, 0. The stable sort keeps index order
    // among equal positions.
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](TColumnIndex a, TColumnIndex b) { return positions[a] < positions[b]; });
    for (TColumnIndex i : order)
        columns[i].SetPosition(positions[i]);
    BuildColumnsMenu();
    DrawGridLines(ReadBool(OptionsSection, "GridLines", false));
    VDT_Downloads->SetDrawSelectionMode(TVTDrawSelectionMode::smBlendedRectangle);
    VDT_Downloads->SetButtonStyle(TVTButtonStyle::bsRectangle);
    header.SetMainColumn(ColFileName);
    // The widest visible column takes the auto-size role while hoAutoResize is still off, and its
    // current width is kept in AutoSizeOwnWidth.
    TakeAutoSizeRole(WidestListColumn());
    using O = TVTHeaderOption;
    // This replaces the whole option set, which turns hoAutoResize back on.
    header.SetOptions({O::hoAutoResize, O::hoColumnResize, O::hoDrag, O::hoHotTrack,
                       O::hoShowSortGlyphs, O::hoVisible});
    header.SetSortColumn(ReadInteger(OptionsSection, "VDT_Downloads_SortByColumn", 0));
    header.SetSortDirection(ReadBool(OptionsSection, "VDT_Downloads_SortDirectionAscending", true)
                                ? TSortDirection::sdAscending
                                : TSortDirection::sdDescending);
    // There is no earlier sort column to restore, so only the new sort column is tinted.
    MarkSortColumn(NoColumn);
    ListConfigurationLoading = false;
}

void TMainForm::SaveVDTConfiguration() {
    const TVTHeader& header = VDT_Downloads->Header();
    const TVirtualTreeColumns& columns = header.Columns();
    // The loop is bounded by the titles array, so any column beyond it gets no keys.
    for (int i = 0; i < std::min(columns.Count(), DownloadListColumns); ++i) {
        // The auto-size column's width is the window's rest: its own width is kept.
        const bool autoSize = i == header.AutoSizeColumn();
        WriteInteger(OptionsSection, ColumnWidthKey(i),
                     autoSize ? AutoSizeOwnWidth : columns[i].Width());
        WriteInteger(OptionsSection, ColumnPositionKey(i), columns[i].Position());
        WriteBool(OptionsSection, ColumnVisibleKey(i), columns[i].Visible());
    }
    WriteInteger(OptionsSection, "VDT_Downloads_SortByColumn", header.SortColumn());
    WriteBool(OptionsSection, "VDT_Downloads_SortDirectionAscending",
              header.SortDirection() == TSortDirection::sdAscending);
}

void TMainForm::BuildColumnsMenu() {
    // The menu is rebuilt from scratch each time, so its items always match the current columns.
    Columns1->Clear();
    TVirtualTreeColumns& columns = VDT_Downloads->Header().Columns();
    for (int i = 0; i < std::min(columns.Count(), DownloadListColumns); ++i) {
        auto* item = new TMenuItem(this);
        item->SetCaption(Translate(ColumnTitles[i]));
        item->SetChecked(columns[i].Visible());
        // The click captures the index, not the column, and looks the column up again, so it stays
        // valid after a rebuild.
        item->OnClick = [this, i](TComponent* Sender) {
            TVirtualTreeColumns& all = VDT_Downloads->Header().Columns();
            ShowColumn(all[i], !all[i].Visible());
            // Positions are recomputed after the visibility change.
            all.UpdatePositions();
            // The check mark is taken from the column after the toggle, not flipped blindly.
            static_cast<TMenuItem*>(Sender)->SetChecked(all[i].Visible());
            VDT_Downloads->Invalidate();
        };
        Columns1->Add(item);
    }
    // An empty Columns menu is disabled.
    Columns1->SetEnabled(Columns1->Count() > 0);
}

void TMainForm::DrawGridLines(bool On) {
    const TVTPaintOptions lines{TVTPaintOption::toShowHorzGridLines,
                                TVTPaintOption::toShowVertGridLines};
    TVirtualTreeOptions& options = VDT_Downloads->TreeOptions();
    // The horizontal and vertical lines always switch together, and the categories tree's lines
    // follow the same setting.
    options.SetPaintOptions(On ? options.PaintOptions() + lines : options.PaintOptions() - lines);
    TreeView_Categories->SetShowLines(On);
    VDT_Downloads->Invalidate();
}
