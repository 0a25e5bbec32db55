// One header column and the collection of them: setters with their limits, the display
// order, hit tests and neighbours.
#include "vtree/VTHeader.h"

#include "vtree/VirtualTrees.h"

#include <algorithm>

// ---- TVirtualTreeColumn ----

TVirtualTreeColumn::TVirtualTreeColumn(TVirtualTreeColumns& Owner, TColumnIndex Index)
    : owner_(Owner), index_(Index), position_(Index), biDiMode_(Owner.Header().Tree().BiDiMode()),
      color_(Owner.Header().Tree().TreeColor()) {}

// TreeToo is passed to the header's Invalidate; setters whose value the tree's cells also use
// (alignment, colour, bidi mode) pass true, and caption-only setters pass false.
void TVirtualTreeColumn::Changed(bool TreeToo) {
    owner_.Header().Invalidate(TreeToo);
}

void TVirtualTreeColumn::SetText(const std::wstring& Value) {
    if (StoreChanged(text_, Value)) Changed(false);
}

// A caption with any character above 0xFF is replaced by "Column " and the index, so index 2 gives
// "Column 2"; text within Latin-1 is returned as it is.
std::wstring TVirtualTreeColumn::DisplayName() const {
    if (std::any_of(text_.begin(), text_.end(), [](wchar_t c) { return c > 0xFF; }))
        return L"Column " + std::to_wstring(index_);
    return text_;
}

void TVirtualTreeColumn::SetWidth(int32_t Value) {
    // The upper bound max(minWidth_, maxWidth_) keeps clamp's low-not-above-high precondition.
    // With limits 10 and 100, a request of 150 becomes 100 and a request of 5 becomes 10.
    Value = std::clamp(Value, minWidth_, std::max(minWidth_, maxWidth_));
    if (Value == width_) return;
    TVTHeader& header = owner_.Header();
    bool autoResize = header.Has(TVTHeaderOption::hoAutoResize);
    // The auto-size column's width belongs to the auto-size rule alone.
    if (autoResize && index_ == header.AutoSizeColumn()) return;
    // lastWidth_ is taken before the change, and left edges are recomputed before the auto-size
    // adjustment and the resize notice run. Inside an update both of these are skipped, and the
    // closing Changed does the auto-size.
    lastWidth_ = width_;
    width_ = Value;
    owner_.UpdatePositions();
    if (owner_.Updating()) return;
    if (autoResize) header.AdjustAutoSize(index_);
    header.ColumnResized(index_);
}

void TVirtualTreeColumn::SetMinWidth(int32_t Value) {
    // The lower limit stays within 0 and maxWidth_, and re-applying the current width pulls it
    // into the new range.
    minWidth_ = std::clamp(Value, 0, maxWidth_);
    SetWidth(width_);
}

void TVirtualTreeColumn::SetMaxWidth(int32_t Value) {
    // The upper limit stays between minWidth_ and 10000, and the current width is re-clamped to
    // it.
    maxWidth_ = std::clamp(Value, minWidth_, 10000);
    SetWidth(width_);
}

void TVirtualTreeColumn::SetPosition(int32_t Value) {
    // Stored positions come back from the settings: never trust them to be in range.
    Value = std::clamp(Value, 0, std::max(0, owner_.Count() - 1));
    if (Value == position_) return;
    owner_.MovePosition(index_, Value);
    TBaseVirtualTree& tree = owner_.Header().Tree();
    // A running edit is ended before the columns change, since its cell has moved.
    if (tree.IsEditing()) tree.DoEndEdit();
    owner_.Header().ColumnsChanged(true);
}

// UpdatePositions counts left_ from 0 at the first column; GetLeft adds the header's OffsetX to
// it.
int32_t TVirtualTreeColumn::GetLeft() const {
    return left_ + owner_.Header().OffsetX();
}

// An empty header area yields an empty rectangle. The span uses left_ without OffsetX, unlike
// GetLeft.
TVTRect TVirtualTreeColumn::GetRect() const {
    TVTRect r = owner_.Header().WindowArea();
    if (r.IsEmpty()) return {};
    r.Left += left_;
    r.Right = r.Left + width_;
    return r;
}

void TVirtualTreeColumn::SetOptions(TVTColumnOptions Value) {
    TVTColumnOptions old = options_;
    if (!StoreChanged(options_, Value)) return;
    // added holds only the options newly switched on, so parent colour and bidi mode are taken
    // from the tree only on that transition, not on every call.
    TVTColumnOptions added = Value - old;
    if (added.Contains(TVTColumnOption::coParentColor)) color_ = owner_.Header().Tree().TreeColor();
    bool visibility = old.Contains(TVTColumnOption::coVisible) != Visible();
    // Positions are recomputed at once on a visibility flip, even inside an update, so left edges
    // never count a hidden width.
    if (visibility) owner_.UpdatePositions();
    if (added.Contains(TVTColumnOption::coParentBidiMode))
        ParentBiDiModeChanged(owner_.Header().Tree().BiDiMode());
    // Inside an update the new options are stored but not announced.
    if (owner_.Updating()) return;
    // A visibility flip or a newly inherited colour needs the full column change; any other option
    // change repaints the header only.
    if (visibility || added.Contains(TVTColumnOption::coParentColor)) {
        if (visibility && owner_.Header().Has(TVTHeaderOption::hoAutoResize))
            owner_.Header().AdjustAutoSize();
        owner_.Header().ColumnsChanged(true);
    } else {
        Changed(false);
    }
}

void TVirtualTreeColumn::SetStyle(TVirtualTreeColumnStyle Value) {
    if (StoreChanged(style_, Value)) Changed(false);
}

void TVirtualTreeColumn::SetImageIndex(int32_t Value) {
    if (StoreChanged(imageIndex_, Value)) Changed(false);
}

void TVirtualTreeColumn::SetBiDiMode(TVTBiDiMode Value) {
    // An explicit mode ends inheritance, so later tree changes through ParentBiDiModeChanged no
    // longer override it.
    options_.Exclude(TVTColumnOption::coParentBidiMode);
    if (StoreChanged(biDiMode_, Value)) Changed(true);
}

void TVirtualTreeColumn::SetLayout(TVTHeaderColumnLayout Value) {
    if (StoreChanged(layout_, Value)) Changed(false);
}

void TVirtualTreeColumn::SetMargin(int32_t Value) {
    // A negative margin falls back to 4, so -1 is stored as 4.
    if (StoreChanged(margin_, Value < 0 ? 4 : Value)) Changed(false);
}

void TVirtualTreeColumn::SetSpacing(int32_t Value) {
    if (StoreChanged(spacing_, Value)) Changed(false);
}

void TVirtualTreeColumn::SetAlignment(TVTAlignment Value) {
    if (StoreChanged(alignment_, Value)) Changed(true);
}

void TVirtualTreeColumn::SetColor(TVTColor Value) {
    // An explicit colour ends inheritance, so later tree colour changes through ParentColorChanged
    // no longer override it.
    options_.Exclude(TVTColumnOption::coParentColor);
    if (StoreChanged(color_, Value)) Changed(true);
}

void TVirtualTreeColumn::ParentColorChanged(TVTColor TreeColor) {
    // A colour change from the tree reaches only columns that still inherit it.
    if (options_.Contains(TVTColumnOption::coParentColor) && StoreChanged(color_, TreeColor))
        Changed(true);
}

void TVirtualTreeColumn::ParentBiDiModeChanged(TVTBiDiMode TreeMode) {
    if (options_.Contains(TVTColumnOption::coParentBidiMode) && StoreChanged(biDiMode_, TreeMode))
        Changed(true);
}

void TVirtualTreeColumn::Assign(const TVirtualTreeColumn& Source) {
    // Without options the parent options cannot override the copied colour and order.
    TVTColumnOptions options = Source.options_;
    options_ = {};
    SetBiDiMode(Source.biDiMode_);
    SetImageIndex(Source.imageIndex_);
    SetLayout(Source.layout_);
    SetMargin(Source.margin_);
    // The maximum is set before the minimum so that the minimum is clamped against the copied
    // maximum, and the width follows both limits.
    SetMaxWidth(Source.maxWidth_);
    SetMinWidth(Source.minWidth_);
    SetPosition(Source.position_);
    SetSpacing(Source.spacing_);
    SetStyle(Source.style_);
    SetText(Source.text_);
    SetHint(Source.hint_);
    SetWidth(Source.width_);
    SetAlignment(Source.alignment_);
    SetColor(Source.color_);
    SetTag(Source.tag_);
    // Clearing options_ again makes every copied option count as newly added in SetOptions, so
    // coParentColor and coParentBidiMode re-read the tree's values over the copied ones.
    options_ = {};
    SetOptions(options);
}

// ---- TVirtualTreeColumns ----

TVirtualTreeColumn& TVirtualTreeColumns::Add() {
    // The new column's index and position both equal the old count, so it joins last in the
    // display order.
    items_.push_back(std::make_unique<TVirtualTreeColumn>(*this, Count()));
    positionToIndex_.push_back(Count() - 1);
    Changed(nullptr);
    return *items_.back();
}

// An invalid index is ignored.
void TVirtualTreeColumns::Delete(TColumnIndex Index) {
    if (!IsValidColumn(Index)) return;
    // Every reference to a column by index moves with the columns that follow it.
    auto follow = [Index](TColumnIndex& Ref) {
        if (Ref == Index)
            Ref = NoColumn;
        else if (Ref > Index)
            --Ref;
    };
    for (TColumnIndex* mark : {&Marks.HotColumn, &Marks.PressedColumn, &Marks.SplitColumn,
                               &Marks.ClickedColumn, &Marks.DraggedColumn, &Marks.DropColumn})
        follow(*mark);
    TVTHeader& h = header_;
    // The old main index is kept so the tree can be told afterwards whether its main column was
    // removed or renumbered.
    TColumnIndex main = h.mainColumn_;
    follow(h.autoSizeIndex_);
    follow(h.sortColumn_);
    follow(h.mainColumn_);
    bool mainGone = main == Index;
    // Count() still includes the column being deleted, so a value above 1 means columns remain and
    // the first of them becomes main.
    if (mainGone) h.mainColumn_ = Count() > 1 ? 0 : NoColumn;

    items_.erase(items_.begin() + Index);
    // The column's entry leaves the display map and higher indices shift down, so the order
    // [2,0,1] without column 0 becomes [2,1] and then [1,0].
    positionToIndex_.erase(std::find(positionToIndex_.begin(), positionToIndex_.end(), Index));
    for (TColumnIndex& p : positionToIndex_)
        if (p > Index) --p;
    // Only the columns after the deleted one are renumbered. Their position_ values stay stale
    // until Changed, or EndUpdate, runs UpdatePositions.
    for (TColumnIndex i = Index; i < Count(); ++i)
        items_[i]->index_ = i;
    Changed(nullptr);
    if (mainGone || main > Index) h.Tree().MainColumnChanged();
}

void TVirtualTreeColumns::Assign(const TVirtualTreeColumns& Source) {
    // Without this guard, Clear would delete the very columns about to be copied.
    if (&Source == this) return;
    BeginUpdate();
    Clear();
    for (const auto& column : Source.items_)
        Add().Assign(*column);
    // The source's display map replaces whatever the per-column SetPosition calls produced, and
    // EndUpdate then recomputes positions from it.
    positionToIndex_ = Source.positionToIndex_;
    EndUpdate();
}

void TVirtualTreeColumns::Clear() {
    BeginUpdate();
    // Deleting from the last column means no remaining column is renumbered, and the update lets
    // only one Changed run.
    while (Count() > 0)
        Delete(Count() - 1);
    EndUpdate();
}

void TVirtualTreeColumns::EndUpdate() {
    // An EndUpdate with no open update is ignored, and only the outermost one announces the
    // change.
    if (updateCount_ > 0 && --updateCount_ == 0) Changed(nullptr);
}

void TVirtualTreeColumns::Changed(const TVirtualTreeColumn* Item) {
    if (Updating()) return;
    UpdatePositions(true);
    // When no main column is set and columns exist, column 0 becomes the main column.
    if (header_.mainColumn_ < 0 && Count() > 0) header_.mainColumn_ = 0;
    if (header_.Has(TVTHeaderOption::hoAutoResize)) header_.AdjustAutoSize();
    // A change to one column repaints only the header; a null Item, meaning a structural change,
    // goes through ColumnsChanged.
    if (Item)
        header_.Invalidate(false);
    else
        header_.ColumnsChanged(true);
}

TColumnIndex TVirtualTreeColumns::GetColumnAndBounds(TVTPoint P, int32_t& Left, int32_t& Right,
                                                     bool Relative) const {
    // Negative coordinates and points below TreeHeight give InvalidColumn, leaving Left and Right
    // unchanged.
    if (P.X < 0 || P.Y < 0 || P.Y > header_.TreeHeight()) return InvalidColumn;
    int32_t x = Relative ? header_.OffsetX() : 0;
    // Visible widths are summed in display order from x. With visible widths 50 and 80, not
    // relative, X = 60 misses the first column and lands in the second, giving Left 50 and Right
    // 130. Points past the last column fail.
    for (TColumnIndex index : positionToIndex_) {
        const TVirtualTreeColumn& c = *items_[index];
        if (!c.Visible()) continue;
        if (x + c.width_ > P.X) {
            Left = x;
            Right = x + c.width_;
            return index;
        }
        x += c.width_;
    }
    return InvalidColumn;
}

TColumnIndex TVirtualTreeColumns::ColumnFromPosition(TVTPoint P, bool Relative) const {
    int32_t left, right;
    return GetColumnAndBounds(P, left, right, Relative);
}

// Out of range gives NoColumn here, not the InvalidColumn of the neighbour lookups.
TColumnIndex TVirtualTreeColumns::IndexFromPosition(int32_t Position) const {
    if (Position < 0 || Position >= Count()) return NoColumn;
    return positionToIndex_[Position];
}

void TVirtualTreeColumns::GetColumnBounds(TColumnIndex Column, int32_t& Left,
                                          int32_t& Right) const {
    if (IsValidColumn(Column)) {
        Left = items_[Column]->GetLeft();
        Right = Left + items_[Column]->width_;
    } else {
        Left = 0;
        Right = header_.ClientWidth();
    }
}

TColumnIndex TVirtualTreeColumns::GetFirstVisibleColumn() const {
    for (TColumnIndex index : positionToIndex_)
        if (items_[index]->Visible()) return index;
    return InvalidColumn;
}

TColumnIndex TVirtualTreeColumns::GetLastVisibleColumn() const {
    for (auto it = positionToIndex_.rbegin(); it != positionToIndex_.rend(); ++it)
        if (items_[*it]->Visible()) return *it;
    return InvalidColumn;
}

TColumnIndex TVirtualTreeColumns::GetNextColumn(TColumnIndex Column) const {
    if (!IsValidColumn(Column)) return InvalidColumn;
    // Uses the column's position_, so it relies on UpdatePositions having run, and hidden columns
    // count as neighbours.
    int32_t p = items_[Column]->position_ + 1;
    return p < Count() ? positionToIndex_[p] : InvalidColumn;
}

TColumnIndex TVirtualTreeColumns::GetNextVisibleColumn(TColumnIndex Column) const {
    if (!IsValidColumn(Column)) return InvalidColumn;
    for (int32_t p = items_[Column]->position_ + 1; p < Count(); ++p)
        if (items_[positionToIndex_[p]]->Visible()) return positionToIndex_[p];
    return InvalidColumn;
}

TColumnIndex TVirtualTreeColumns::GetPreviousColumn(TColumnIndex Column) const {
    if (!IsValidColumn(Column)) return InvalidColumn;
    int32_t p = items_[Column]->position_ - 1;
    return p >= 0 ? positionToIndex_[p] : InvalidColumn;
}

TColumnIndex TVirtualTreeColumns::GetPreviousVisibleColumn(TColumnIndex Column) const {
    if (!IsValidColumn(Column)) return InvalidColumn;
    for (int32_t p = items_[Column]->position_ - 1; p >= 0; --p)
        if (items_[positionToIndex_[p]]->Visible()) return positionToIndex_[p];
    return InvalidColumn;
}

std::vector<TVirtualTreeColumn*> TVirtualTreeColumns::GetVisibleColumns() const {
    std::vector<TVirtualTreeColumn*> result;
    for (TColumnIndex index : positionToIndex_)
        if (items_[index]->Visible()) result.push_back(items_[index].get());
    return result;
}

int32_t TVirtualTreeColumns::TotalWidth() const {
    TColumnIndex last = GetLastVisibleColumn();
    // left_ counts only visible widths, so the right edge of the last visible column equals the
    // sum of all visible widths; with no visible column the result is 0.
    return last < 0 ? 0 : items_[last]->left_ + items_[last]->width_;
}

void TVirtualTreeColumns::UpdatePositions(bool Force) {
    // Skipped during an update unless forced.
    if (Updating() && !Force) return;
    int32_t left = 0;
    for (int32_t p = 0; p < Count(); ++p) {
        TVirtualTreeColumn& c = *items_[positionToIndex_[p]];
        c.position_ = p;
        c.left_ = left;
        // A hidden column gets the current left but adds no width. For the order [1,0,2] with
        // widths 40, 30 (hidden) and 60, the left edges come out as 0, 40 and 40.
        if (c.Visible()) left += c.width_;
    }
}

void TVirtualTreeColumns::FixPositions() {
    // Columns in the order of their stored positions; ties keep the index order, so a
    // repeated or out-of-range position cannot leave a hole or a double in the order.
    std::vector<TColumnIndex> order(items_.size());
    for (TColumnIndex i = 0; i < Count(); ++i)
        order[i] = i;
    // Stored positions 2, 0 and 2 for columns 0, 1 and 2 give the order [1,0,2], which is then
    // renumbered 0, 1 and 2.
    std::stable_sort(order.begin(), order.end(), [this](TColumnIndex a, TColumnIndex b) {
        return items_[a]->position_ < items_[b]->position_;
    });
    positionToIndex_ = std::move(order);
    UpdatePositions(true);
}

void TVirtualTreeColumns::MovePosition(TColumnIndex Column, int32_t NewPosition) {
    // Needs a valid Column, a current position_ and NewPosition within 0 to Count()-1; SetPosition
    // clamps it first.
    int32_t old = items_[Column]->position_;
    auto first = positionToIndex_.begin();
    // Rotating shifts the columns in between by one. Moving from 0 to 2 turns [a,b,c,d] into
    // [b,c,a,d], and moving from 3 to 1 turns it into [a,d,b,c].
    if (NewPosition > old)
        std::rotate(first + old, first + old + 1, first + NewPosition + 1);
    else
        std::rotate(first + NewPosition, first + old, first + old + 1);
    UpdatePositions(true);
}
