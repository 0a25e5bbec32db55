// The download list's header: a click sorts the list by the column (a second click the other
// way), a double click fits the column to its title and its widest cell, the sort column
// stands out in a light grey, and a right click lists the columns to show or hide.
#include "runtime/Exception.h"
#include "shell/main.h"

#include <algorithm>

namespace {

constexpr TColor SortColumnColor = 0xF7F7F7;
// Room beside a fitted column's title, and more beside the sort column's for its glyph.
constexpr int TitleRoom = 15;
constexpr int SortGlyphRoom = 30;

} // namespace

void TMainForm::ConnectListHeader() {
    VTHeaderPopupMenu1 = new TVTHeaderPopupMenu(this);
    VTHeaderPopupMenu1->Options = {TVTHeaderPopupOption::poOriginalOrder};
    VTHeaderPopupMenu1->OnPopup = [this](TComponent*) { RebuildColumnsMenu = true; };
    // View > Columns shows at once what the menu changed (a paint during the menu may have
    // rebuilt it before the change).
    VTHeaderPopupMenu1->OnColumnChange = [this](TBaseVirtualTree*, TColumnIndex, bool) {
        BuildColumnsMenu();
    };
    VDT_Downloads->SetHeaderPopupMenu(VTHeaderPopupMenu1);
    VDT_Downloads->OnHeaderClick = [this](TVTHeader*, TColumnIndex Column, TMouseButton Button,
                                          TShiftState, int, int) {
        if (Button == TMouseButton::mbLeft) VDT_DownloadsHeaderClick(Column);
    };
    VDT_Downloads->OnHeaderDblClick = [this](TVTHeader*, TColumnIndex Column, TMouseButton Button,
                                             TShiftState, int, int) {
        if (Button == TMouseButton::mbLeft) FitListColumn(Column);
    };
}

void TMainForm::VDT_DownloadsHeaderClick(TColumnIndex Column) {
    Guarded("procedure TForm_Main.VDT_DownloadsHeaderClick", [&] {
        TVTHeader& header = VDT_Downloads->Header();
        const TColumnIndex previous = header.SortColumn();
        if (!header.Columns().IsValidColumn(Column)) {
            header.SetSortColumn(NoColumn);
        } else if (Column == previous) {
            header.SetSortDirection(header.SortDirection() == TSortDirection::sdAscending
                                        ? TSortDirection::sdDescending
                                        : TSortDirection::sdAscending);
        } else {
            header.SetSortColumn(Column);
            header.SetSortDirection(TSortDirection::sdAscending);
        }
        MarkSortColumn(previous);
        if (header.SortColumn() > NoColumn)
            VDT_Downloads->SortTree(header.SortColumn(), header.SortDirection());
    });
}

void TMainForm::MarkSortColumn(TColumnIndex Previous) {
    const TVTHeader& header = VDT_Downloads->Header();
    TVirtualTreeColumns& columns = VDT_Downloads->Header().Columns();
    if (columns.IsValidColumn(Previous) && Previous != header.SortColumn()) {
        TVirtualTreeColumn& column = columns[Previous];
        column.SetOptions(column.Options() + TVTColumnOptions{TVTColumnOption::coParentColor});
    }
    if (columns.IsValidColumn(header.SortColumn()))
        columns[header.SortColumn()].SetColor(SortColumnColor);
}

void TMainForm::FitListColumn(TColumnIndex Column) {
    Guarded("procedure TForm_Main.FitListColumn", [&] {
        TVirtualTreeColumns& columns = VDT_Downloads->Header().Columns();
        if (!columns.IsValidColumn(Column)) return;
        TCanvas& canvas = VDT_Downloads->Canvas();
        int32_t width = ListTitleWidth(canvas, Column, VDT_Downloads->Header().SortColumn());
        for (PVirtualNode node = VDT_Downloads->GetFirst(); node;
             node = VDT_Downloads->GetNext(node))
            width = std::max(width, VDT_DownloadsGetNodeWidth(canvas, node, Column));
        columns[Column].SetWidth(width);
    });
}

int32_t TMainForm::ListTitleWidth(TCanvas& Canvas, TColumnIndex Column, TColumnIndex SortColumn) {
    const std::wstring& title = VDT_Downloads->Header().Columns()[Column].Text();
    return Canvas.TextWidth(title) + TitleRoom + (Column == SortColumn ? SortGlyphRoom : 0);
}

TColumnIndex TMainForm::WidestListColumn() const {
    const TVTHeader& header = VDT_Downloads->Header();
    const TColumnIndex current = header.AutoSizeColumn();
    // The auto-size column is as wide as the window leaves it; in a small window that is less
    // than its own width, and measured so it would hand the role on at each paint, squeezing
    // one more column for good each time.
    auto width = [&](const TVirtualTreeColumn& Column) {
        return Column.Index() == current ? std::max(Column.Width(), AutoSizeOwnWidth)
                                         : Column.Width();
    };
    const TVirtualTreeColumn* widest = nullptr;
    for (const TVirtualTreeColumn* column : header.Columns().GetVisibleColumns())
        if (!widest || width(*column) > width(*widest)) widest = column;
    return widest ? widest->Index() : NoColumn;
}

void TMainForm::TakeAutoSizeRole(TColumnIndex Column) {
    TVTHeader& header = VDT_Downloads->Header();
    TVirtualTreeColumns& columns = header.Columns();
    const TColumnIndex previous = header.AutoSizeColumn();
    if (!columns.IsValidColumn(Column) || (Column == previous && AutoSizeOwnWidth > 0)) return;
    const int32_t previousOwn = AutoSizeOwnWidth;
    AutoSizeOwnWidth = columns[Column].Width();
    // The column that gives the role up gets its own width back; the new one takes the rest.
    columns.BeginUpdate();
    header.SetAutoSizeIndex(Column);
    if (columns.IsValidColumn(previous) && previous != Column && previousOwn > 0)
        columns[previous].SetWidth(previousOwn);
    columns.EndUpdate();
}

void TMainForm::MakeWidestColumnAutoSize() {
    TakeAutoSizeRole(WidestListColumn());
}
