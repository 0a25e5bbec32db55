// What lies under a point: the area bits, the node, the column (with its span over empty
// neighbours) and the part of the cell: indentation, button, check box, icons, text.
#include "vtree/VirtualTrees.h"

#include <algorithm>
#include <vector>

// Returning zero for every image means DetermineHitPosition gives no room to a check box or icon
// and goes straight from the indentation to the text; TCustomVirtualDrawTree has its own version
// that reads its image lists.
int32_t TBaseVirtualTree::GetHitImageWidth(PVirtualNode, TColumnIndex, TVTHitImage) {
    return 0;
}

// An invalid column, such as NoColumn when there are no header columns, falls back to the tree's
// own biDiMode_. Any mode other than bdLeftToRight counts as right-to-left.
bool TBaseVirtualTree::ColumnIsRightToLeft(TColumnIndex Column) {
    const TVirtualTreeColumns& columns = header_->Columns();
    const TVTBiDiMode mode = columns.IsValidColumn(Column) ? columns[Column].BiDiMode() : biDiMode_;
    return mode != TVTBiDiMode::bdLeftToRight;
}

// Forward means in reading order. In a right-to-left column, Forward true gives true != true,
// which is false, so the previous visible column is returned, because that column lies further
// along in that reading order.
TColumnIndex TBaseVirtualTree::ReadingNeighbour(TColumnIndex Column, bool Forward) {
    const TVirtualTreeColumns& columns = header_->Columns();
    return Forward != ColumnIsRightToLeft(Column) ? columns.GetNextVisibleColumn(Column)
                                                  : columns.GetPreviousVisibleColumn(Column);
}

// A text never runs into a cell that reads the other way: both would start at that edge.
TColumnIndex TBaseVirtualTree::SpanStart(PVirtualNode Node, TColumnIndex Column) {
    // Without toAutoSpanColumns every cell is its own span.
    if (!options_->AutoOptions().Contains(TVTAutoOption::toAutoSpanColumns)) return Column;
    const bool rightToLeft = ColumnIsRightToLeft(Column);
    // Walks back against reading order while the current column is empty, and stops on the first
    // column that has text, whose text runs on into the empty ones. Example: column 0 holds "abc"
    // and columns 1 and 2 are empty; a hit on 2 goes to 1 and then to 0, so the span starts at 0.
    // A column with text starts its own span.
    while (ColumnIsEmpty(Node, Column)) {
        const TColumnIndex c = ReadingNeighbour(Column, false);
        if (!header_->Columns().IsValidColumn(c) || ColumnIsRightToLeft(c) != rightToLeft) break;
        Column = c;
    }
    return Column;
}

// Starting from the span's start, takes in each following empty column of the same direction. From
// start 0, with columns 1 and 2 empty and column 3 holding text, the end is 2.
TColumnIndex TBaseVirtualTree::SpanEnd(PVirtualNode Node, TColumnIndex Column) {
    if (!options_->AutoOptions().Contains(TVTAutoOption::toAutoSpanColumns)) return Column;
    const bool rightToLeft = ColumnIsRightToLeft(Column);
    for (TColumnIndex c = ReadingNeighbour(Column, true);
         header_->Columns().IsValidColumn(c) && ColumnIsEmpty(Node, c) &&
         ColumnIsRightToLeft(c) == rightToLeft;
         c = ReadingNeighbour(c, true))
        Column = c;
    return Column;
}

// The span's start and end may lie either way round on screen, because in right-to-left reading
// the start is the right-hand column. Taking the minimum and maximum of their bounds gives the
// outer edges in either case.
void TBaseVirtualTree::GetSpanBounds(PVirtualNode Node, TColumnIndex Column, int32_t& Left,
                                     int32_t& Right) {
    const TVirtualTreeColumns& columns = header_->Columns();
    const TColumnIndex start = SpanStart(Node, Column);
    const TColumnIndex end = SpanEnd(Node, start);
    int32_t startLeft, startRight, endLeft, endRight;
    columns[start].GetAbsoluteBounds(startLeft, startRight);
    columns[end].GetAbsoluteBounds(endLeft, endRight);
    Left = std::min(startLeft, endLeft);
    Right = std::max(startRight, endRight);
}

// With Relative set, X and Y are client coordinates; subtracting offsetX_ and offsetY_ puts them
// into the tree's own coordinates before anything is compared.
void TBaseVirtualTree::GetHitTestInfoAt(int32_t X, int32_t Y, bool Relative, THitInfo& HitInfo) {
    HitInfo = THitInfo{};
    if (Relative) {
        X -= offsetX_;
        Y -= offsetY_;
    }
    // Without a window the client size is 0, so only RangeX and RangeY bound the area.
    TVTWindow* w = Window();
    int32_t clientWidth = w ? w->ClientWidth() : 0;
    int32_t clientHeight = w ? w->ClientHeight() : 0;
    THitPositions& positions = HitInfo.HitPositions;
    // The area is the larger of the content range and the client size. The test is strict, so X
    // equal to that width still counts as inside.
    if (X < 0)
        positions.Include(THitPosition::hiToLeft);
    else if (X > std::max(RangeX(), clientWidth))
        positions.Include(THitPosition::hiToRight);
    if (Y < 0)
        positions.Include(THitPosition::hiAbove);
    else if (Y > std::max(RangeY(), clientHeight))
        positions.Include(THitPosition::hiBelow);
    // A point outside the area gets only the outside bits; HitNode stays null and HitColumn stays
    // NoColumn.
    if (!positions.Empty()) return;

    int32_t top;
    // Without a node the column is still worked out, so that callers such as the hint code know
    // which column lies under empty space.
    HitInfo.HitNode = GetNodeAt(X, Y, false, top);
    if (!HitInfo.HitNode) positions.Include(THitPosition::hiNowhere);

    const TVirtualTreeColumns& columns = header_->Columns();
    // Without header columns the whole width, from 0, is one cell.
    int32_t left = 0;
    int32_t right = std::max(RangeX(), clientWidth);
    if (columns.Count() > 0) {
        // Visible columns are taken in display order. The first one whose half-open bounds [l, r)
        // hold X is the hit.
        std::vector<TColumnIndex> shown;
        for (TColumnIndex c = columns.GetFirstVisibleColumn(); c >= 0;
             c = columns.GetNextVisibleColumn(c))
            shown.push_back(c);
        auto at = std::find_if(shown.begin(), shown.end(), [&](TColumnIndex c) {
            int32_t l, r;
            columns[c].GetAbsoluteBounds(l, r);
            return X >= l && X < r;
        });
        // Right of the last column there is no cell.
        if (at == shown.end()) return;
        // On a node the cell grows to its span over empty neighbours, so a point over a
        // neighbour's empty space still counts as being on the spanning text.
        HitInfo.HitColumn = *at;
        if (HitInfo.HitNode)
            GetSpanBounds(HitInfo.HitNode, HitInfo.HitColumn, left, right);
        else
            columns[*at].GetAbsoluteBounds(left, right);
    }
    if (!HitInfo.HitNode) return;

    positions.Include(THitPosition::hiOnItem);
    // The alignment of the hit column is used, or the tree's own alignment_ when no column
    // applies.
    TVTAlignment alignment = columns.IsValidColumn(HitInfo.HitColumn)
                                 ? columns[HitInfo.HitColumn].Alignment()
                                 : alignment_;
    // Offsets and the right end are measured from the cell's (or span's) left edge.
    if (ColumnIsRightToLeft(HitInfo.HitColumn))
        DetermineHitPositionRTL(HitInfo, X - left, right - left, alignment);
    else
        DetermineHitPositionLTR(HitInfo, X - left, right - left, alignment);
}

// For left-to-right cells the offset is passed on unchanged.
void TBaseVirtualTree::DetermineHitPositionLTR(THitInfo& HitInfo, int32_t Offset, int32_t Right,
                                               TVTAlignment Alignment) {
    DetermineHitPosition(HitInfo, Offset, Right, Alignment);
}

// The mirror image: the same steps measured from the cell's right edge, so left and right of
// the text trade places.
void TBaseVirtualTree::DetermineHitPositionRTL(THitInfo& HitInfo, int32_t Offset, int32_t Right,
                                               TVTAlignment Alignment) {
    // Mirrors the offset within the cell's width: with Right 100, Offset 0 becomes 99 and Offset
    // 99 becomes 0. The indentation and icons are therefore measured from the right edge.
    DetermineHitPosition(HitInfo, Right - 1 - Offset, Right, Alignment);
    THitPositions& positions = HitInfo.HitPositions;
    // In mirrored terms, "left of the text" lies on the screen's right, so the two flags swap
    // after the shared pass.
    bool left = positions.Contains(THitPosition::hiOnItemLeft);
    bool right = positions.Contains(THitPosition::hiOnItemRight);
    positions.Exclude(THitPosition::hiOnItemLeft).Exclude(THitPosition::hiOnItemRight);
    if (left) positions.Include(THitPosition::hiOnItemRight);
    if (right) positions.Include(THitPosition::hiOnItemLeft);
}

// Offset counts from the cell's leading edge, and Right is the cell's width. The parts are checked
// in order: indentation, check box, state icon, normal icon, then text. Each part present moves
// start on by its width plus 2, and the first part the offset falls before is the hit.
void TBaseVirtualTree::DetermineHitPosition(THitInfo& HitInfo, int32_t Offset, int32_t Right,
                                            TVTAlignment Alignment) {
    PVirtualNode node = HitInfo.HitNode;
    TColumnIndex column = HitInfo.HitColumn;
    THitPositions& positions = HitInfo.HitPositions;
    TVTPaintOptions paint = options_->PaintOptions();
    bool mainColumn = column == header_->MainColumn();

    int32_t indentation = 0;
    // Only the main column is indented. Example: a node at level 2 with toShowRoot and indent_ 18
    // gets (2 + 1) * 18 = 54.
    if (mainColumn) {
        uint32_t levels = GetNodeLevel(node) + (paint.Contains(TVTPaintOption::toShowRoot) ? 1 : 0);
        indentation = int32_t(levels * indent_);
    }
    // The button fills only the last indent step. With indentation 54 and indent_ 18, offset 40 is
    // on the button if the node has children and buttons are shown, while offset 20 is
    // indentation.
    if (Offset < indentation) {
        bool button = paint.Contains(TVTPaintOption::toShowButtons) &&
                      HasStates(node, nsHasChildren) && Offset >= indentation - int32_t(indent_);
        positions.Include(button ? THitPosition::hiOnItemButton : THitPosition::hiOnItemIndent);
        return;
    }
    // In report mode, a non-main column ends here with only hiOnItem: it reports no icons, text or
    // sides.
    if (!mainColumn && options_->MiscOptions().Contains(TVTMiscOption::toReportMode)) return;

    int32_t start = indentation;
    // A check box needs the main column, check support and a check type. A width of 0 gives it no
    // room.
    if (mainColumn && options_->MiscOptions().Contains(TVTMiscOption::toCheckSupport) &&
        node->CheckType != TCheckType::ctNone) {
        if (int32_t width = GetHitImageWidth(node, column, TVTHitImage::Check)) {
            start += width + 2;
            if (Offset < start) {
                positions = {THitPosition::hiOnItem, THitPosition::hiOnItemCheckbox};
                return;
            }
        }
    }
    // The state icon comes before the normal icon. Each takes room only when GetHitImageWidth
    // reports a width.
    for (auto [image, position] : {std::pair{TVTHitImage::State, THitPosition::hiOnStateIcon},
                                   std::pair{TVTHitImage::Normal, THitPosition::hiOnNormalIcon}}) {
        if (int32_t width = GetHitImageWidth(node, column, image)) {
            start += width + 2;
            if (Offset < start) {
                positions.Include(position);
                return;
            }
        }
    }

    // The alignment decides only when the text fits the room after the images; a wider text makes
    // every remaining point part of the label. Example: start 54, Right 200 and width 80.
    // Left-justified text covers 54 to 134, so offset 150 is right of it. Right-justified text
    // covers 120 to 200, so offset 100 is left of it. Centered text starts at (54 + 200 - 80) / 2
    // = 87.
    int32_t width = DoGetNodeWidth(node, column);
    if (width <= Right - start) {
        switch (Alignment) {
        case TVTAlignment::taLeftJustify:
            if (Offset >= start + width) {
                positions.Include(THitPosition::hiOnItemRight);
                return;
            }
            break;
        case TVTAlignment::taRightJustify:
            if (Offset < Right - width) {
                positions.Include(THitPosition::hiOnItemLeft);
                return;
            }
            break;
        case TVTAlignment::taCenter: {
            int32_t textStart = (start + Right - width) / 2;
            if (Offset < textStart) {
                positions.Include(THitPosition::hiOnItemLeft);
                return;
            }
            if (Offset >= textStart + width) {
                positions.Include(THitPosition::hiOnItemRight);
                return;
            }
            break;
        }
        }
    }
    // Everything that falls through is on the text.
    positions.Include(THitPosition::hiOnItemLabel);
}
