// The rubber band. A press on empty space arms it, a move past the drag threshold starts
// it, and each later move compares the rows under the previous band with the rows under the
// new one: a row that entered is selected, a row that left is deselected (with Ctrl held at
// the start, either flips). A row counts as under the band when the band touches its content
// in the main column, as the owner measures it.
#include "vtree/VirtualTrees.h"

#include <algorithm>

void TBaseVirtualTree::ArmBandSelection(int32_t X, int32_t Y, TVTShiftState Shift) {
    Set(tsDrawSelPending);
    bandShift_ = Shift;
    int32_t x = X - offsetX_, y = Y - offsetY_;
    lastBand_ = {x, y, x, y};
    newBand_ = lastBand_;
}

bool TBaseVirtualTree::StartBandSelection() {
    if (!Has(tsDrawSelPending)) return false;
    Reset(tsDrawSelPending);
    Set(tsDrawSelecting);
    // The rows under the band as it stands now, measured against the press point.
    return HandleDrawSelection();
}

void TBaseVirtualTree::EndBandSelection() {
    if (!Has(tsDrawSelPending | tsDrawSelecting)) return;
    Reset(tsDrawSelPending | tsDrawSelecting);
    Invalidate();
}

bool TBaseVirtualTree::UpdateBandRect(int32_t X, int32_t Y) {
    if (Has(tsDrawSelecting)) lastBand_ = newBand_;
    TVTRect drawn = OrderRect(newBand_);
    TVTWindow* w = Window();
    int32_t width = std::max(RangeX(), w ? w->ClientWidth() : 0);
    int32_t height = std::max(RangeY(), w ? w->ClientHeight() : 0);
    newBand_.Right = std::clamp(X - offsetX_, 0, width);
    newBand_.Bottom = std::clamp(Y - offsetY_, 0, height);
    TVTRect now = OrderRect(newBand_);
    if (w && now != drawn) {
        // Where the band was and where it is now, its frame included.
        w->InvalidateRect({std::min(drawn.Left, now.Left) + offsetX_ - 1,
                           std::min(drawn.Top, now.Top) + offsetY_ - 1,
                           std::max(drawn.Right, now.Right) + offsetX_ + 1,
                           std::max(drawn.Bottom, now.Bottom) + offsetY_ + 1},
                          false);
    }
    return lastBand_ != newBand_;
}

int32_t TBaseVirtualTree::ImagesWidth(PVirtualNode, TColumnIndex) {
    return 0;
}

bool TBaseVirtualTree::HandleDrawSelection() {
    if (!Has(tsDrawSelecting) || !root_->FirstChild) return false;
    std::vector<PVirtualNode> added;
    if (!BandWalk(OrderRect(lastBand_), OrderRect(newBand_), added)) return false;
    // Rows that left the band were deselected and marked during the walk.
    PackSelection();
    if (!added.empty()) AddToSelection(added.data(), static_cast<int32_t>(added.size()));
    if (SelectedCount() == 0) ResetRangeAnchor();
    // Rows changed beyond the band's own area.
    Invalidate();
    Change(nullptr);
    return true;
}

bool TBaseVirtualTree::BandWalk(const TVTRect& OldBand, const TVTRect& NewBand,
                                std::vector<PVirtualNode>& Added) {
    int32_t top = 0;
    PVirtualNode node = GetNodeAt(0, std::min(OldBand.Top, NewBand.Top), false, top);
    if (!node) return false;

    const TVirtualTreeColumns& columns = header_->Columns();
    TColumnIndex main = header_->MainColumn();
    bool withColumns = columns.IsValidColumn(main);
    TVTAlignment alignment = withColumns ? columns[main].Alignment() : alignment_;
    int32_t startX = 0;
    int32_t columnLimit = Window() ? Window()->ClientWidth() : 0;
    if (withColumns) columns[main].GetAbsoluteBounds(startX, columnLimit);
    // A right-to-left cell is walked in its mirror image: x becomes axis - x, which keeps the
    // main column where it is and turns its right edge into the start.
    const bool rightToLeft = ColumnIsRightToLeft(withColumns ? main : NoColumn);
    const int32_t axis = startX + columnLimit;
    const auto mirrored = [&](const TVTRect& R) {
        return rightToLeft ? TVTRect{axis - R.Right, R.Top, axis - R.Left, R.Bottom} : R;
    };
    const TVTRect Old = mirrored(OldBand), New = mirrored(NewBand);
    bool toggle = bandShift_.Contains(TVTShift::ssCtrl);
    int32_t level = int32_t(GetNodeLevel(node)) +
                    (options_->PaintOptions().Contains(TVTPaintOption::toShowRoot) ? 1 : 0);
    int32_t indentX = startX + level * int32_t(indent_) + margin_;
    int32_t bottomLimit = std::max(Old.Bottom, New.Bottom);

    bool changed = false;
    while (node && top <= bottomLimit) {
        int32_t left = indentX + ImagesWidth(node, main);
        int32_t bottom = top + node->NodeHeight;
        int32_t limit = columnLimit;
        // Empty neighbours of the same reading order lend the content their room, on the
        // side the text runs to.
        if (withColumns) {
            int32_t spanLeft, spanRight;
            columns[SpanEnd(node, main)].GetAbsoluteBounds(spanLeft, spanRight);
            limit = rightToLeft ? axis - spanLeft : spanRight;
        }

        int32_t right = limit;
        // Left of the content the band reaches it whatever its width: no need to measure.
        if (alignment != TVTAlignment::taLeftJustify || left < Old.Left || left < New.Left) {
            int32_t width = DoGetNodeWidth(node, main);
            if (width < limit - left) switch (alignment) {
                case TVTAlignment::taLeftJustify:
                    right = left + width;
                    break;
                case TVTAlignment::taCenter:
                    left = (left + limit - width) / 2;
                    right = left + width;
                    break;
                case TVTAlignment::taRightJustify:
                    left = limit - width;
                    break;
                }
        }

        auto under = [&](const TVTRect& Q) {
            return right >= Q.Left && Q.Right >= left && bottom > Q.Top && top < Q.Bottom;
        };
        bool inNew = under(New);
        if (under(Old) != inNew) {
            changed = true;
            bool select = toggle ? !Selected(node) : inNew;
            if (select && !Selected(node))
                Added.push_back(node);
            else if (!select && Selected(node))
                MarkForRemoval(node);
        }

        PVirtualNode next = GetNextVisibleNoInit(node);
        // The last row has no next one to measure the indentation against.
        if (next) indentX += CountLevelDifference(node, next) * int32_t(indent_);
        top = bottom;
        node = next;
    }
    return changed;
}
