// PaintTree: the one paint cycle of the tree. Rows are painted one at a time into a
// one-row 32-bit DIB section (so the band tint can work on its bits) and copied to the
// target, so the screen never shows a half-painted row.
#include "vtree/VirtualDrawTree.h"

#include "vtree/VTGdi.h"

#include <algorithm>

// Paints the visible part of the tree onto a target canvas, one node row at a time. PaintTree
// finds the node at the window's top and walks down through the visible nodes. For each node it
// fills the per-row fields of a TPaintCycle, then calls PaintRow. PaintRow erases the row through
// ClearNodeBackground, draws its cells through PaintCells and PrepareCell, overlays the band, and
// copies the row to the target. Whatever space is left under the last row goes to PaintBelowRows.
// The cycle carries the state these steps share, such as the target rectangle that moves down and
// the band rectangle that moves up.
struct TCustomVirtualDrawTree::TPaintCycle {
    TPaintCycle(TCanvas& TargetCanvas, RECT PaintWindow, TVTInternalPaintOptions PaintOptions)
        : Target(TargetCanvas), Window(PaintWindow), Options(PaintOptions) {}
    TCanvas& Target;
    RECT Window;
    TVTInternalPaintOptions Options;
    // Reused for every row; SizeRow recreates it only when a row's height differs from the
    // previous one.
    TBitmap Row;
    TVTPaintInfo Info;
    bool UseColumns = false;
    bool UseBackground = false;
    // Kept apart from the loop's running top, which has already moved past this row when the row
    // is painted.
    int RowTop = 0; // absolute top of the row being painted
    bool DrawBand = false;
    // The band in coordinates relative to the current row's top: it moves up by each painted row's
    // height, so its part that crosses a row lands at that row's y.
    RECT Band{};
    // The current row's place on the target; its top moves down by each node's height, whether or
    // not the row was painted.
    RECT TargetRect{};
    // Target y of the window's bottom edge; once a row reaches it, the row loop stops.
    int MaxBottom = 0;
    // Width of the item rectangle handed to the owner, never less than the client width.
    int RowWidth = 0;
    // Number of entries DetermineLineImage put in LineImage; multiplied by Indent() it gives the
    // indentation in pixels.
    int IndentSize = 0;
    std::vector<uint8_t> LineImage;
    int VAlign = 0;
    // Offset of the expand button from the cell's start edge and top, computed once per row.
    POINT Button{};
    // Set by the first cell painted in this cycle and not changed after that.
    TColumnIndex FirstColumn = NoColumn;
    int MapMode = MM_TEXT; // the target's, so the owner's drawing maps as it would there
};

namespace {

int RectWidth(const RECT& R) {
    return R.right - R.left;
}

// The row bitmap at a new height; its context may be new then, so its mapping mode and
// origins are set again.
void SizeRow(TBitmap& Row, int WindowLeft, int Width, int Height, POINT BrushOrigin, int MapMode) {
    // A bitmap of the same size is kept, so a run of equally high rows allocates only once.
    if (Row.Height() != Height || Row.Width() != Width) {
        Row.SetSize(0, 0);
        Row.SetSize(Width, Height);
    }
    HDC dc = Row.Canvas().Handle();
    SetMapMode(dc, MapMode);
    // Logical x WindowLeft maps to bitmap pixel 0, so cells can draw at the tree's absolute x and
    // land in the window's slice.
    SetWindowOrgEx(dc, WindowLeft, 0, nullptr);
    // Parity values from PaintTree keep dotted patterns in step from row to row and across scroll
    // positions.
    SetBrushOrgEx(dc, BrushOrigin.x, BrushOrigin.y, nullptr);
}

} // namespace

// Paints Window (tree coordinates) so that its top-left lands at Target on TargetCanvas; owners
// get before- and after-paint events around the rows.
void TCustomVirtualDrawTree::PaintTree(TCanvas& TargetCanvas, RECT Window, POINT Target,
                                       TVTInternalPaintOptions PaintOptions) {
    // An empty or inverted window paints nothing, and neither paint event fires.
    if (RectWidth(Window) <= 0 || Window.bottom <= Window.top) return;
    paintFocused_ = TreeFocused();
    // The painting state ends with the cycle, also when an owner's handler throws.
    struct TPaintingState {
        TCustomVirtualDrawTree& Tree;
        ~TPaintingState() { Tree.Reset(tsPainting); }
    } painting{*this};
    Set(tsPainting);
    DoBeforePaint(TargetCanvas);
    TPaintCycle cycle(TargetCanvas, Window, PaintOptions);
    // The owner draws with the tree's font unless it chooses another.
    cycle.Row.Canvas().Font().Assign(Font());
    // Owner handlers reach the row bitmap through Info; the pointer is cleared before the cycle
    // ends.
    cycle.Info.Canvas = &cycle.Row.Canvas();
    cycle.MapMode = GetMapMode(TargetCanvas.Handle());

    if (BandSelectionPending() || BandSelecting()) {
        // The band is ordered so that left is below right and top is above bottom; an empty band
        // is not drawn at all.
        TVTRect band = OrderRect(BandRect());
        cycle.Band = {band.Left, band.Top, band.Right, band.Bottom};
        cycle.DrawBand = !band.IsEmpty();
    }
    // For example, a range of 300 in a client 500 wide gives rows 500 wide.
    cycle.RowWidth = std::max<int>(RangeX(), ClientWidth());
    // Counts all columns, not only visible ones; PaintCells paints nothing when none is visible.
    cycle.UseColumns = Header().Columns().Count() > 0;
    cycle.UseBackground =
        ShowsBackground() && PaintOptions.Contains(TVTInternalPaintOption::poBackground);

    using P = TVTPaintOption;
    using I = TVTInternalPaintOption;
    const TVTPaintOptions treePaint = TreeOptions().PaintOptions();
    // Hiding the selection applies only while the tree is unfocused.
    if (treePaint.Contains(P::toHideSelection) && !TreeFocused())
        cycle.Options.Exclude(I::poDrawSelection);
    if (treePaint.Contains(P::toHideFocusRect)) cycle.Options.Exclude(I::poDrawFocusRect);

    int32_t nodeTop = Window.top; // stays when the window lies below the last row
    // nodeTop receives the absolute top of the node under Window.top; with rows 18 high and a
    // window top of 50, that is 36.
    PVirtualNode node = GetNodeAt(0, Window.top, false, nodeTop);
    if (cycle.DrawBand) OffsetRect(&cycle.Band, 0, -nodeTop);
    // Continuing the example, the first row starts 14 pixels above Target.y, so only its visible
    // part falls inside the target area.
    cycle.TargetRect = {Target.x, Target.y - (Window.top - nodeTop), Target.x + RectWidth(Window),
                        0};
    cycle.TargetRect.bottom = cycle.TargetRect.top;
    cycle.MaxBottom = Target.y + (Window.bottom - Window.top);

    while (node) {
        // A node is initialised before its height and line image are read.
        if (!HasStates(node, nsInitialized)) InitNode(node);
        cycle.Info.Node = node;
        // For example, a row top of 37 gives brush origin y 1.
        cycle.Info.BrushOrigin = {Window.left & 1, nodeTop & 1};
        cycle.RowTop = nodeTop;
        nodeTop += node->NodeHeight;
        cycle.TargetRect.bottom = cycle.TargetRect.top + node->NodeHeight;
        // selectLevel decides the poSelectedOnly case; a row skipped by it leaves the target
        // untouched but still advances TargetRect.
        const int selectLevel = DetermineLineImage(node, cycle.LineImage);
        cycle.IndentSize = int(cycle.LineImage.size());
        cycle.VAlign = VerticalAlignment(node);
        const int indent = int(Indent());
        // With IndentSize 2, indent 18 and a button 9 wide, x is 36 + 5 - 18 = 23, centred in the
        // last indent step; with VAlign 9 and height 9, y is 5.
        cycle.Button = {cycle.IndentSize * indent + (indent - plusBM_.Width() + 1) / 2 - indent,
                        cycle.VAlign - plusBM_.Height() / 2};
        if (!cycle.Options.Contains(I::poSelectedOnly) || selectLevel > 0) PaintRow(cycle);
        cycle.TargetRect.top = cycle.TargetRect.bottom;
        // The loop stops before the band and node advance, so nothing moves past the last painted
        // row.
        if (cycle.TargetRect.top >= cycle.MaxBottom) break;
        if (cycle.DrawBand) OffsetRect(&cycle.Band, 0, -int(node->NodeHeight));
        node = GetNextVisible(node);
    }
    // Reached when the nodes ran out above the window's bottom, or when no node lies in the window
    // at all, in which case nodeTop is still Window.top.
    if (cycle.TargetRect.top < cycle.MaxBottom) {
        cycle.RowTop = nodeTop;
        PaintBelowRows(cycle);
    }

    cycle.Info.Canvas = nullptr;
    DoAfterPaint(TargetCanvas);
}

void TCustomVirtualDrawTree::PaintRow(TPaintCycle& Cycle) {
    PVirtualNode node = Cycle.Info.Node;
    const int height = node->NodeHeight;
    // A zero-height row leaves the target as it is.
    if (height <= 0) return;
    // The bitmap is as wide as the window, not RowWidth; the window origin selects the slice.
    SizeRow(Cycle.Row, Cycle.Window.left, RectWidth(Cycle.Window), height, Cycle.Info.BrushOrigin,
            Cycle.MapMode);
    TCanvas& canvas = Cycle.Row.Canvas();
    RECT r{0, 0, Cycle.RowWidth, height};
    // A row its owner drew is the owner's whole: nothing of the tree's goes over it.
    if (!DoBeforeItemPaint(canvas, node, r)) {
        // Window.left to Window.right in absolute x covers exactly the whole bitmap.
        ClearNodeBackground(Cycle, {Cycle.Window.left, 0, Cycle.Window.right, height});
        PaintCells(Cycle, r);
        DoAfterItemPaint(canvas, node, r);
        if (node == DropTargetNode() &&
            TreeOptions().PaintOptions().Contains(TVTPaintOption::toShowDropmark) &&
            Cycle.Options.Contains(TVTInternalPaintOption::poDrawDropMark))
            DoPaintDropMark(canvas, node, r);
    }
    // The band is drawn last, over the owner's and the tree's drawing alike.
    if (Cycle.DrawBand)
        PaintSelectionRectangle(canvas, Cycle.Window.left, Cycle.Band,
                                {0, 0, Cycle.Row.Width(), Cycle.Row.Height()});
    // The source x is logical, so Window.left is bitmap pixel 0, and the whole bitmap width is
    // copied.
    BitBlt(Cycle.Target.Handle(), Cycle.TargetRect.left, Cycle.TargetRect.top, Cycle.Row.Width(),
           height, canvas.Handle(), Cycle.Window.left, 0, SRCCOPY);
}

// The owner may change the colour and the action first. eaColor fills with that colour. eaDefault
// picks the background tile, the full-row selection, or the plain colour. Any other action fills
// nothing here, and the after-erase event still fires.
void TCustomVirtualDrawTree::ClearNodeBackground(TPaintCycle& Cycle, const RECT& R) {
    TCanvas& canvas = Cycle.Row.Canvas();
    PVirtualNode node = Cycle.Info.Node;
    TColor color = Color();
    TItemEraseAction action = TItemEraseAction::eaDefault;
    DoBeforeItemErase(canvas, node, R, color, action);
    canvas.Brush().SetStyle(TBrushStyle::bsSolid);
    if (action == TItemEraseAction::eaColor) {
        canvas.Brush().SetColor(color);
        canvas.FillRect(R);
    } else if (action == TItemEraseAction::eaDefault) {
        const TVirtualTreeOptions& options = TreeOptions();
        if (Cycle.UseBackground) {
            // The tile's origin uses the row's absolute top, so the image continues from row to
            // row.
            TileBackground(canvas, {0, Cycle.RowTop}, R);
        } else if (Cycle.Options.Contains(TVTInternalPaintOption::poDrawSelection) &&
                   options.SelectionOptions().Contains(TVTSelectionOption::toFullRowSelect) &&
                   Selected(node)) {
            // In popup mode the focused colours are used even without focus.
            const bool focused =
                TreeFocused() || options.PaintOptions().Contains(TVTPaintOption::toPopupMode);
            canvas.Brush().SetColor(focused ? colors_->FocusedSelectionColor()
                                            : colors_->UnfocusedSelectionColor());
            canvas.Pen().SetColor(focused ? colors_->FocusedSelectionBorderColor()
                                          : colors_->UnfocusedSelectionBorderColor());
            int bottom = R.bottom;
            // The last pixel row is left for the horizontal grid line drawn later in PaintCells.
            if (options.PaintOptions().Contains(TVTPaintOption::toShowHorzGridLines)) --bottom;
            // What the rounded corners and the grid line's row leave shows the item colour,
            // not the previous row's pixels.
            HDC dc = canvas.Handle();
            SetDCBrushColor(dc, ColorToRGB(color));
            ::FillRect(dc, &R, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
            int radius = int(SelectionCurveRadius());
            // The pen outlines and the brush fills the selection, with corners rounded by the
            // curve radius.
            canvas.RoundRect(R.left, R.top, R.right, bottom, radius, radius);
        } else {
            canvas.Brush().SetColor(color);
            canvas.FillRect(R);
        }
    }
    DoAfterItemErase(canvas, node, R);
}

// Loops over visible columns, taking each next one from AdjustPaintCellRect; without columns it
// makes one pass over the whole row with NoColumn.
void TCustomVirtualDrawTree::PaintCells(TPaintCycle& Cycle, const RECT& R) {
    using I = TVTInternalPaintOption;
    using P = TVTPaintOption;
    TVTPaintInfo& info = Cycle.Info;
    TCanvas& canvas = Cycle.Row.Canvas();
    HDC dc = canvas.Handle();
    const TVirtualTreeColumns& columns = Header().Columns();
    const TVTPaintOptions treePaint = TreeOptions().PaintOptions();
    const TColumnIndex mainColumn = Header().MainColumn();

    TColumnIndex column = Cycle.UseColumns ? columns.GetFirstVisibleColumn() : NoColumn;
    // Columns exist but none is visible: the row gets no cells.
    if (Cycle.UseColumns && column < 0) return;
    TColumnIndex next = NoColumn;
    for (;;) {
        info.CellRect = R;
        TVTBiDiMode bidi = BiDiMode();
        if (Cycle.UseColumns) {
            int32_t left, right;
            // Absolute bounds match the row bitmap's window origin, so they need no conversion.
            columns[column].GetAbsoluteBounds(left, right);
            info.CellRect.left = left;
            info.CellRect.right = right;
            info.Column = column;
            AdjustPaintCellRect(info, next);
            // A spanning text's column may have taken the cell over.
            column = info.Column;
            info.Position = uint32_t(columns[column].Position());
            info.Alignment = columns[column].Alignment();
            bidi = columns[column].BiDiMode();
        } else {
            info.Column = NoColumn;
            info.Position = 0;
            info.Alignment = Alignment();
        }
        // A cell that starts at or past the window's right edge ends the row's cells.
        if (info.CellRect.left >= Cycle.Window.right) break;
        // A right-to-left cell is laid out from its right edge: margin, images, indentation.
        const bool rtl = bidi != TVTBiDiMode::bdLeftToRight;
        info.BidiMode = uint8_t(bidi);
        if (rtl) info.Alignment = MirroredAlignment(info.Alignment);
        const bool isMain = !Cycle.UseColumns || column == mainColumn;
        // Cells ending at or left of the window's left edge are skipped but the loop goes on;
        // poMainOnly also skips every non-main column.
        const bool visibleCell = info.CellRect.right > Cycle.Window.left &&
                                 !(Cycle.Options.Contains(I::poMainOnly) && !isMain);
        if (visibleCell) {
            if (Cycle.FirstColumn == NoColumn) Cycle.FirstColumn = column;
            info.PaintOptions = Cycle.Options;
            // The edited cell gets no selection colour and no DoPaintNode, so the editor is not
            // painted over.
            const bool editingCell = IsEditing() && info.Node == FocusedNode() &&
                                     (!Cycle.UseColumns || column == FocusedColumn());
            if (editingCell) info.PaintOptions.Exclude(I::poDrawSelection);
            // The column colour is dropped without columns, when a selected full-row selection is
            // being drawn, or when the column takes its parent's colour.
            if (!Cycle.UseColumns ||
                (Selected(info.Node) &&
                 TreeOptions().SelectionOptions().Contains(TVTSelectionOption::toFullRowSelect) &&
                 info.PaintOptions.Contains(I::poDrawSelection)) ||
                columns[column].Options().Contains(TVTColumnOption::coParentColor))
                info.PaintOptions.Exclude(I::poColumnColor);
            info.NodeWidth = NodeWidthOn(&canvas, info.Node, column);
            info.ContentRect = info.CellRect;
            InsetFromStart(info.ContentRect, rtl, Margin());
            PlaceImages(info, Cycle.VAlign, isMain);
            if (isMain) {
                const int indent = Cycle.IndentSize * int(Indent());
                // For example, IndentSize 3 with indent 18 moves the content and every image 54
                // pixels away from the start edge, or 54 back for right-to-left.
                InsetFromStart(info.ContentRect, rtl, indent);
                for (TVTImageInfo& image : info.ImageInfo)
                    image.XPos += rtl ? -indent : indent;
            }
            // Clipping to the cell keeps owner drawing inside it; the clip is removed after the
            // cell.
            if (Cycle.UseColumns) SetCanvasClip(dc, info.CellRect);
            if (info.PaintOptions.Contains(I::poGridLines) &&
                treePaint.Contains(P::toShowHorzGridLines)) {
                // Bands close their own levels: the grid line starts after the indentation.
                const bool bands = isMain && LineMode() == TVTLineMode::lmBands;
                // In band mode the line skips the indentation, e.g. 3 levels of 18 leave 54 pixels
                // without a line.
                const int bandsWidth = bands ? Cycle.IndentSize * int(Indent()) : 0;
                const int bottom = info.CellRect.bottom - 1;
                if (rtl)
                    DrawDottedLine(canvas, colors_->GridLineColor(), info.CellRect.left, bottom,
                                   info.CellRect.right - bandsWidth - (bands ? 1 : 0), bottom);
                else
                    DrawDottedLine(canvas, colors_->GridLineColor(),
                                   info.CellRect.left + bandsWidth, bottom,
                                   info.CellRect.right - (bands ? 1 : 0), bottom);
                // The cell and content shrink by the grid line's pixel row so later drawing leaves
                // it visible.
                --info.CellRect.bottom;
                --info.ContentRect.bottom;
            }
            // No vertical line for the last-position column when the header auto-resizes, nor for
            // an empty right-to-left cell.
            if (Cycle.UseColumns && info.PaintOptions.Contains(I::poGridLines) &&
                treePaint.Contains(P::toShowVertGridLines) &&
                !(Header().Options().Contains(TVTHeaderOption::hoAutoResize) &&
                  columns[column].Position() == columns.Count() - 1) &&
                !(rtl && ColumnIsEmpty(info.Node, column))) {
                DrawDottedLine(canvas, colors_->GridLineColor(), info.CellRect.right - 1,
                               info.CellRect.top, info.CellRect.right - 1, info.CellRect.bottom);
                --info.CellRect.right;
                --info.ContentRect.right;
            }
            PrepareCell(info, info.ContentRect);
            if (isMain) {
                if (treePaint.Contains(P::toShowTreeLines))
                    PaintTreeLines(info, Cycle.VAlign, Cycle.LineImage);
                if (treePaint.Contains(P::toShowButtons) && ShowsButton(info.Node))
                    PaintNodeButton(canvas, info.Node,
                                    rtl ? info.CellRect.right - Cycle.Button.x - plusBM_.Width()
                                        : info.CellRect.left + Cycle.Button.x,
                                    info.CellRect.top + Cycle.Button.y);
                PaintCheckImage(info);
            }
            PaintImage(info, TVTImageInfoIndex::iiState, false);
            PaintImage(info, TVTImageInfoIndex::iiNormal, true);
            if (!editingCell) DoPaintNode(info);
            DoAfterCellPaint(canvas, info.Node, column, info.CellRect);
            if (Cycle.UseColumns) SelectClipRgn(dc, nullptr);
        }
        if (!Cycle.UseColumns) break;
        column = next;
        if (column < 0) break;
    }
}

// Only finds the next visible column; PaintInfo's rectangle and column stay as they are.
void TCustomVirtualDrawTree::AdjustPaintCellRect(TVTPaintInfo& PaintInfo,
                                                 TColumnIndex& NextNonEmpty) {
    NextNonEmpty = Header().Columns().GetNextVisibleColumn(PaintInfo.Column);
}

void TCustomVirtualDrawTree::PrepareCell(TVTPaintInfo& Info, const RECT& InnerRect) {
    using I = TVTInternalPaintOption;
    TCanvas& canvas = *Info.Canvas;
    // The column colour fills the whole cell before the owner's before-cell event, so the owner
    // can paint over it.
    if (Info.PaintOptions.Contains(I::poColumnColor)) {
        canvas.Brush().SetStyle(TBrushStyle::bsSolid);
        canvas.Brush().SetColor(Header().Columns()[Info.Column].Color());
        canvas.FillRect(Info.CellRect);
    }
    DoBeforeCellPaint(canvas, Info.Node, Info.Column, Info.CellRect);
    const TVirtualTreeOptions& options = TreeOptions();
    const bool fullRow = options.SelectionOptions().Contains(TVTSelectionOption::toFullRowSelect);
    const bool gridExtensions = options.MiscOptions().Contains(TVTMiscOption::toGridExtensions);
    // Selection and focus are drawn only in the focused column unless full-row selection is on.
    if (Info.Column != FocusedColumn() && !fullRow) return;

    RECT inner = InnerRect;
    // Without grid extensions the highlight hugs the node's width; centred, a content rect of
    // 10..110 with NodeWidth 40 becomes 40..80.
    if (!gridExtensions) {
        const int width = inner.right - inner.left;
        switch (Info.Alignment) {
        case TVTAlignment::taLeftJustify:
            inner.right = std::min<LONG>(inner.right, inner.left + Info.NodeWidth);
            break;
        case TVTAlignment::taRightJustify:
            if (Info.NodeWidth < width) inner.left = inner.right - Info.NodeWidth;
            break;
        case TVTAlignment::taCenter:
            if (Info.NodeWidth < width) {
                inner.left = (inner.left + inner.right - Info.NodeWidth) / 2;
                inner.right = inner.left + Info.NodeWidth;
            }
            break;
        }
    }
    const bool focused =
        TreeFocused() || options.PaintOptions().Contains(TVTPaintOption::toPopupMode);
    if (Info.PaintOptions.Contains(I::poDrawSelection)) {
        bool fill = false;
        // A drop target is highlighted only in on-node drop mode or when selected; otherwise it
        // gets no fill even if it is selected.
        if (Info.Node == DropTargetNode()) {
            if (lastDropMode_ == TVTDropMode::dmOnNode || Selected(Info.Node)) {
                canvas.Brush().SetColor(colors_->DropTargetColor());
                canvas.Pen().SetColor(colors_->DropTargetBorderColor());
                fill = true;
            }
        } else if (Selected(Info.Node)) {
            canvas.Brush().SetColor(focused ? colors_->FocusedSelectionColor()
                                            : colors_->UnfocusedSelectionColor());
            canvas.Pen().SetColor(focused ? colors_->FocusedSelectionBorderColor()
                                          : colors_->UnfocusedSelectionBorderColor());
            fill = true;
        }
        // Full-row selection and grid extensions highlight the whole cell, otherwise only the
        // aligned inner part.
        const RECT& r = gridExtensions || fullRow ? Info.CellRect : inner;
        if (fill && !IsRectEmpty(&r)) {
            canvas.Brush().SetStyle(TBrushStyle::bsSolid);
            const int radius = int(SelectionCurveRadius());
            canvas.RoundRect(r.left, r.top, r.right, r.bottom, radius, radius);
        }
    }
    if (Info.PaintOptions.Contains(I::poDrawFocusRect) && Info.Column == FocusedColumn() &&
        focused && Info.Node == FocusedNode()) {
        HDC dc = canvas.Handle();
        // The text and background colours used for the focus rectangle are restored right after,
        // so later drawing sees the previous ones.
        COLORREF text = SetTextColor(dc, RGB(255, 255, 255));
        COLORREF back = SetBkColor(dc, RGB(0, 0, 0));
        canvas.DrawFocusRect(gridExtensions ? Info.CellRect : inner);
        SetTextColor(dc, text);
        SetBkColor(dc, back);
    }
}

void TCustomVirtualDrawTree::PaintBelowRows(TPaintCycle& Cycle) {
    POINT target{Cycle.TargetRect.left, Cycle.TargetRect.top};
    const int maxRight = Cycle.TargetRect.right;
    // Area in bitmap coordinates; r gives the owner the target's x span and heights from 0.
    RECT r{target.x, 0, maxRight, Cycle.MaxBottom - target.y};
    RECT area{0, 0, maxRight - target.x, Cycle.MaxBottom - target.y};
    Cycle.Row.SetSize(0, 0);
    // The bitmap is made one pixel larger each way than the part copied.
    Cycle.Row.SetSize(area.right + 1, area.bottom + 1);
    TCanvas& canvas = Cycle.Row.Canvas();
    // A new bitmap gets the target's mapping mode again but no window origin, so the area starts
    // at 0.
    SetMapMode(canvas.Handle(), Cycle.MapMode);
    // When the owner painted the area, nothing else fills it.
    if (DoPaintBackground(canvas, r)) {
    } else if (Cycle.UseBackground) {
        // Tiling starts at the absolute top of the space under the rows, continuing the image
        // painted in the rows.
        TileBackground(canvas, {Cycle.Window.left, Cycle.RowTop}, area);
    } else {
        canvas.Brush().SetStyle(TBrushStyle::bsSolid);
        canvas.Brush().SetColor(Color());
        canvas.FillRect(area);
        if (Cycle.UseColumns) PaintColumnStrips(canvas, Cycle.Window.left, area);
    }
    if (Cycle.DrawBand) {
        // The band follows the rows down to this area's top; here the bitmap has no window
        // origin, so it moves left by the window's left edge.
        OffsetRect(&Cycle.Band, -Cycle.Window.left, 0);
        SetBrushOrgEx(canvas.Handle(), 0, target.x & 1, nullptr);
        PaintSelectionRectangle(canvas, 0, Cycle.Band, area);
    }
    BitBlt(Cycle.Target.Handle(), target.x, target.y, area.right, area.bottom, canvas.Handle(), 0,
           0, SRCCOPY);
}

void TCustomVirtualDrawTree::PaintColumnStrips(TCanvas& Canvas, int WindowLeft, const RECT& Area) {
    // The empty area goes on in each column's colour; right of the last one the tree's
    // colour (already there) shows.
    const TVirtualTreeColumns& columns = Header().Columns();
    for (TColumnIndex column = columns.GetFirstVisibleColumn(); column >= 0;
         column = columns.GetNextVisibleColumn(column)) {
        const TVirtualTreeColumn& c = columns[column];
        // A column that takes its parent's colour keeps the tree colour already filled.
        if (c.Options().Contains(TVTColumnOption::coParentColor)) continue;
        int32_t left, right;
        c.GetAbsoluteBounds(left, right);
        // Absolute bounds become bitmap x; a column at 100..200 with window left 150 gives
        // -50..50.
        RECT strip{left - WindowLeft, Area.top, right - WindowLeft, Area.bottom};
        // Strips starting at or past the right edge end the loop.
        if (strip.left >= Area.right) break;
        if (strip.right <= Area.left) continue;
        Canvas.Brush().SetColor(c.Color());
        Canvas.FillRect(strip);
    }
}
