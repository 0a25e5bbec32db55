// The header's settings, the auto-size rule and the divider hit test.
#include "vtree/VTHeader.h"

#include "vtree/VirtualTrees.h"

#include <algorithm>
#include <limits>

int32_t TVTHeader::ClientWidth() const {
    TVTWindow* w = owner_.Window();
    return w ? w->ClientWidth() : 0;
}

int32_t TVTHeader::TreeHeight() const {
    TVTWindow* w = owner_.Window();
    if (!w) return std::numeric_limits<int32_t>::max();
    return w->ClientHeight() + (Visible() ? static_cast<int32_t>(height_) : 0);
}

int32_t TVTHeader::OffsetX() const {
    return owner_.OffsetX();
}

void TVTHeader::Invalidate(bool Tree) const {
    TVTWindow* w = owner_.Window();
    if (!w) return;
    if (Visible()) w->InvalidateHeader();
    if (Tree) w->Invalidate();
}

TVTRect TVTHeader::WindowArea() const {
    TVTWindow* w = owner_.Window();
    return w && Visible() ? w->HeaderArea() : TVTRect{};
}

void TVTHeader::Invalidate(TColumnIndex Column, bool ExpandToBorder) const {
    TVTWindow* w = owner_.Window();
    if (!w || !Visible()) return;
    // An index outside the columns, NoColumn included, redraws the whole header.
    if (!columns_.IsValidColumn(Column)) {
        w->InvalidateHeader();
        return;
    }
    const TVTRect band = w->HeaderArea();
    if (band.IsEmpty()) return;
    TVTRect r = columns_[Column].GetRect();
    // GetRect leaves out the scroll offset, which is zero or negative. A button at 100..150 with
    // OffsetX -40 is redrawn at 60..110.
    r.Left += OffsetX();
    r.Right += OffsetX();
    if (ExpandToBorder) r.Right = band.Right;
    w->InvalidateHeaderArea(r);
}

void TVTHeader::ColumnResized(TColumnIndex Column) const {
    owner_.DoColumnResize(Column);
}

void TVTHeader::ColumnsChanged(bool Whole) const {
    TVTWindow* w = owner_.Window();
    if (!w) return;
    if (Whole) w->UpdateScrollBars(true);
    Invalidate(true);
}

TColumnIndex TVTHeader::MainColumn() const {
    return columns_.Count() == 0 ? NoColumn : mainColumn_;
}

void TVTHeader::SetMainColumn(TColumnIndex Value) {
    // Clamped into the columns, not to NoColumn: with 3 columns, 7 becomes 2 and -1 becomes 0. The
    // tree is told only on a real change.
    if (columns_.Count() == 0)
        Value = NoColumn;
    else
        Value = std::clamp(Value, 0, columns_.Count() - 1);
    if (Value == mainColumn_) return;
    mainColumn_ = Value;
    owner_.MainColumnChanged();
}

void TVTHeader::SetSortColumn(TColumnIndex Value) {
    // Unlike the main column, NoColumn stays allowed here. The max keeps the upper bound at least
    // NoColumn, as std::clamp needs, so with no columns every value becomes NoColumn.
    Value = std::clamp(Value, NoColumn, std::max(NoColumn, columns_.Count() - 1));
    if (Value == sortColumn_) return;
    sortColumn_ = Value;
    owner_.SortKeyChanged();
}

void TVTHeader::SetSortDirection(TSortDirection Value) {
    if (Value == sortDirection_) return;
    sortDirection_ = Value;
    owner_.SortKeyChanged();
}

void TVTHeader::SetAutoSizeIndex(TColumnIndex Value) {
    if (StoreChanged(autoSizeIndex_, Value) && Has(TVTHeaderOption::hoAutoResize)) AdjustAutoSize();
}

void TVTHeader::SetHeight(uint32_t Value) {
    if (!StoreChanged(height_, Value)) return;
    if (TVTWindow* w = owner_.Window()) w->RecalculateHeader();
}

void TVTHeader::SetStyle(TVTHeaderStyle Value) {
    if (StoreChanged(style_, Value)) Invalidate();
}

void TVTHeader::SetBackground(TVTColor Value) {
    if (StoreChanged(background_, Value)) Invalidate();
}

void TVTHeader::SetOptions(TVTHeaderOptions Value) {
    TVTHeaderOptions old = options_;
    if (!StoreChanged(options_, Value)) return;
    bool autoResize = Has(TVTHeaderOption::hoAutoResize);
    // The auto-size rule reruns whenever hoAutoResize is switched either way, provided there are
    // columns.
    if (old.Contains(TVTHeaderOption::hoAutoResize) != autoResize && columns_.Count() > 0)
        AdjustAutoSize();
    TVTWindow* w = owner_.Window();
    if (!w) return;
    w->UpdateScrollBars(true);
    // The header's band is recalculated only when its visibility changed.
    if (old.Contains(TVTHeaderOption::hoVisible) != Visible()) w->RecalculateHeader();
    w->InvalidateHeader();
    w->Invalidate();
}

void TVTHeader::Assign(const TVTHeader& Source) {
    if (&Source == this) return;
    // Columns are copied first because SetAutoSizeIndex and SetOptions may run AdjustAutoSize on
    // them.
    columns_.Assign(Source.columns_);
    SetAutoSizeIndex(Source.autoSizeIndex_);
    SetBackground(Source.background_);
    SetHeight(Source.height_);
    SetOptions(Source.options_);
    SetStyle(Source.style_);
}

TColumnIndex TVTHeader::AutoSizeColumn() const {
    // With 4 columns and an index of 9 this gives 3. With no columns it gives Count - 1, which is
    // NoColumn.
    return columns_.IsValidColumn(autoSizeIndex_) ? autoSizeIndex_ : columns_.Count() - 1;
}

void TVTHeader::AdjustAutoSize(TColumnIndex Column, bool Force) {
    if (columns_.Count() == 0) return;
    TColumnIndex autoSize = AutoSizeColumn();
    // This case applies when the auto-size column sits at or left of Column in display order. The
    // next visible column right of Column then fills the rest; if there is none, nothing changes.
    if (columns_.IsValidColumn(Column) &&
        columns_[Column].Position() >= columns_[autoSize].Position()) {
        autoSize = columns_.GetNextVisibleColumn(Column);
        if (autoSize < 0) return;
    }
    // Before the window exists the control's own width stands for its client width.
    int32_t width = owner_.Window() ? ClientWidth() : owner_.TreeWidth();
    // Worked example: client width 500 and other visible columns of 100 and 150 leave 250 for the
    // target, before clamping to its MinWidth and MaxWidth.
    for (TVirtualTreeColumn* c : columns_.GetVisibleColumns())
        if (c->Index() != autoSize) width -= c->Width();
    TVirtualTreeColumn& target = columns_[autoSize];
    width = std::max(std::min(width, target.MaxWidth()), target.MinWidth());
    // Force writes and reports the width even when it is unchanged.
    if (!Force && width == target.Width()) return;
    // The old width is saved so that RestoreLastWidth can return to it.
    target.lastWidth_ = target.width_;
    target.width_ = width;
    // Forced, so the positions are updated even inside BeginUpdate/EndUpdate.
    columns_.UpdatePositions(true);
    ColumnResized(autoSize);
}

bool TVTHeader::DetermineSplitterIndex(TVTPoint P) {
    TVTColumnMarks& marks = columns_.Marks;
    marks.SplitColumn = NoColumn;
    if (columns_.Count() == 0) return false;
    // The walk starts at the right edge of the last visible column in client pixels and moves left
    // in reverse display order, so the rightmost divider under the point wins. With x at 200,
    // points 198 to 204 hit.
    int32_t x = OffsetX() + columns_.TotalWidth();
    std::vector<TVirtualTreeColumn*> visible = columns_.GetVisibleColumns();
    for (auto it = visible.rbegin(); it != visible.rend(); ++it) {
        TVirtualTreeColumn& c = **it;
        if (x - 3 < P.X && P.X < x + 5) {
            // A non-resizable divider under the point ends the search with no split, rather than
            // trying the column to its left.
            if (!c.Options().Contains(TVTColumnOption::coResizable)) return false;
            marks.SplitColumn = c.Index();
            // The tracking origin is the left edge of the column being resized, in client pixels.
            trackOrigin_ = x - c.Width();
            return true;
        }
        x -= c.Width();
    }
    return false;
}

// Each visible resizable column is animated to the widest content width that the tree reports for
// it.
void TVTHeader::AutoFitColumns() {
    for (TVirtualTreeColumn* c : columns_.GetVisibleColumns())
        if (c->Options().Contains(TVTColumnOption::coResizable))
            columns_.AnimatedResize(c->Index(), owner_.GetMaxColumnWidth(c->Index()));
}

// Visible resizable columns go back to their last widths, taken right to left in display order.
void TVTHeader::RestoreColumns() {
    std::vector<TVirtualTreeColumn*> visible = columns_.GetVisibleColumns();
    for (auto it = visible.rbegin(); it != visible.rend(); ++it)
        if ((*it)->Options().Contains(TVTColumnOption::coResizable)) (*it)->RestoreLastWidth();
}
