#include "vtree/VTHeader.h"

#include "vtree/VirtualTrees.h"

#include <algorithm>

TVirtualTreeColumn& TVirtualTreeColumns::Add() {
    items_.push_back(std::make_unique<TVirtualTreeColumn>());
    positionToIndex_.push_back(Count() - 1);
    UpdatePositions();
    return *items_.back();
}

TColumnIndex TVirtualTreeColumns::IndexFromPosition(int32_t Position) const {
    if (Position < 0 || Position >= Count()) return InvalidColumn;
    return positionToIndex_[Position];
}

TColumnIndex TVirtualTreeColumns::GetFirstVisibleColumn() const {
    for (TColumnIndex index : positionToIndex_)
        if (items_[index]->Visible()) return index;
    return NoColumn;
}

TColumnIndex TVirtualTreeColumns::GetNextVisibleColumn(TColumnIndex Column) const {
    if (!IsValidColumn(Column)) return NoColumn;
    for (int32_t p = items_[Column]->Position + 1; p < Count(); ++p)
        if (items_[positionToIndex_[p]]->Visible()) return positionToIndex_[p];
    return NoColumn;
}

void TVirtualTreeColumns::GetColumnBounds(TColumnIndex Column, int32_t& Left,
                                          int32_t& Right) const {
    const TVirtualTreeColumn& c = *items_.at(Column);
    Left = c.Left;
    Right = c.Left + (c.Visible() ? c.Width : 0);
}

int32_t TVirtualTreeColumns::TotalWidth() const {
    int32_t width = 0;
    for (const auto& c : items_)
        if (c->Visible()) width += c->Width;
    return width;
}

void TVirtualTreeColumns::UpdatePositions() {
    int32_t left = 0;
    for (int32_t p = 0; p < Count(); ++p) {
        TVirtualTreeColumn& c = *items_[positionToIndex_[p]];
        c.Position = p;
        c.Left = left;
        if (c.Visible()) left += c.Width;
    }
}

TColumnIndex TVTHeader::MainColumn() const {
    return columns_.Count() == 0 ? NoColumn : mainColumn_;
}

void TVTHeader::SetMainColumn(TColumnIndex Value) {
    if (columns_.Count() == 0)
        Value = NoColumn;
    else
        Value = std::clamp(Value, 0, columns_.Count() - 1);
    if (Value == mainColumn_) return;
    mainColumn_ = Value;
    owner_.MainColumnChanged();
}

void TVTHeader::SetSortColumn(TColumnIndex Value) {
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
