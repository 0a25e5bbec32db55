// What the paint cycle draws left of a node's content in the main column: tree lines, the
// expand button and the node's images, placed by the row's vertical alignment.
#include "vtree/VirtualDrawTree.h"

namespace {

// Line codes of one indentation level.
enum : uint8_t {
    ltNone = 0,
    ltTopDown = 1,       // the first of several top-level nodes
    ltTopDownRight = 2,  // a vertical line through
    ltTopDownBranch = 3, // through, with a branch to the node
    ltRight = 4,         // a lone top-level node: the branch only
    ltTopRight = 5,      // from the top, ending in the branch (the last sibling)
    ltBand = 6,          // lmBands: the band's left border
    ltBandEnd = 7,       // lmBands: the border, and the band closes at the row's bottom
};

bool HasNextSibling(uint8_t Code) {
    return Code == ltTopDown || Code == ltTopDownRight || Code == ltTopDownBranch;
}

// Every level is a band around a node and what lies below it: the band of a level closes
// on the last row of that node's branch, which is where no node from that level down to
// the row's own node has a later sibling, and the row's node shows no children.
void RewriteForBands(std::vector<uint8_t>& LineImage, bool ShowsChildren) {
    bool closes = !ShowsChildren;
    for (size_t level = LineImage.size(); level-- > 0;) {
        const bool next = HasNextSibling(LineImage[level]);
        LineImage[level] = closes ? ltBandEnd : ltBand;
        closes = closes && !next;
    }
}

} // namespace

bool TCustomVirtualDrawTree::HasVisibleNextSibling(PVirtualNode Node) const {
    for (PVirtualNode n = Node->NextSibling; n; n = n->NextSibling)
        if (HasStates(n, nsVisible)) return true;
    return false;
}

int TCustomVirtualDrawTree::DetermineLineImage(PVirtualNode Node, std::vector<uint8_t>& LineImage) {
    const TVTPaintOptions paint = TreeOptions().PaintOptions();
    const bool showRoot = paint.Contains(TVTPaintOption::toShowRoot);
    const int count = int(GetNodeLevel(Node)) + (showRoot ? 1 : 0);
    LineImage.assign(size_t(count), ltNone);
    int selectLevel = 0;
    for (PVirtualNode n = Node; n != RootNode(); n = n->Parent)
        selectLevel += Selected(n) ? 1 : 0;
    if (!paint.Contains(TVTPaintOption::toShowTreeLines) || count == 0) return selectLevel;

    const bool last = !HasVisibleNextSibling(Node);
    if (showRoot && Node->Parent == RootNode()) {
        const bool first = Node == GetFirstVisibleNoInit();
        LineImage[0] = first ? (last ? ltRight : ltTopDown) : (last ? ltTopRight : ltTopDownBranch);
        return selectLevel;
    }
    LineImage[size_t(count - 1)] = last ? ltTopRight : ltTopDownBranch;
    PVirtualNode ancestor = Node->Parent;
    for (int i = count - 2; i >= 0; --i, ancestor = ancestor->Parent)
        LineImage[size_t(i)] = HasVisibleNextSibling(ancestor) ? ltTopDownRight : ltNone;
    return selectLevel;
}

int TCustomVirtualDrawTree::VerticalAlignment(PVirtualNode Node) const {
    const int h = Node->NodeHeight, a = Node->Align;
    switch (NodeAlignment()) {
    case TVTNodeAlignment::naFromBottom:
        return h - a;
    case TVTNodeAlignment::naFromTop:
        return a;
    case TVTNodeAlignment::naProportional:
        break;
    }
    int imageHeight = 0;
    if (images_)
        imageHeight = images_->Height();
    else if (stateImages_)
        imageHeight = stateImages_->Height();
    else if (TreeOptions().PaintOptions().Contains(TVTPaintOption::toShowButtons))
        imageHeight = plusBM_.Height();
    if (imageHeight > 0) return MulDiv(h - imageHeight, a, 100) + imageHeight / 2;
    return MulDiv(h, a, 100);
}

void TCustomVirtualDrawTree::PaintTreeLines(const TVTPaintInfo& Info, int VAlign,
                                            std::vector<uint8_t> LineImage) {
    const int indent = int(Indent());
    const int top = Info.CellRect.top, height = Info.CellRect.bottom - Info.CellRect.top;
    const TColor color = colors_->TreeLineColor();
    TCanvas& canvas = *Info.Canvas;
    // Levels count from the cell's start edge: the right one for right-to-left.
    const bool rtl = Info.RightToLeft();
    const auto levelLeft = [&](size_t Level) {
        return rtl ? Info.CellRect.right - (int(Level) + 1) * indent
                   : Info.CellRect.left + int(Level) * indent;
    };
    if (LineMode() == TVTLineMode::lmBands) {
        const PVirtualNode node = Info.Node;
        bool showsChildren = false;
        if (HasStates(node, nsExpanded))
            for (PVirtualNode child = node->FirstChild; child && !showsChildren;
                 child = child->NextSibling)
                showsChildren = HasStates(child, nsVisible);
        RewriteForBands(LineImage, showsChildren);
        // The closing line lies on the row's last pixel row, where the grid line runs.
        const int bottom = int(node->NodeHeight) - 1;
        for (size_t level = 0; level < LineImage.size(); ++level) {
            const int x = levelLeft(level);
            // The band's border lies on its outer side: the right one for right-to-left.
            const int border = rtl ? x + indent : x;
            DrawDottedLine(canvas, color, border, top, border, bottom);
            if (LineImage[level] == ltBandEnd)
                DrawDottedLine(canvas, color, x, bottom, x + indent, bottom);
        }
        return;
    }
    for (size_t level = 0; level < LineImage.size(); ++level) {
        const int x = levelLeft(level);
        const int middle = x + indent / 2, branch = top + VAlign;
        // The branch runs from the level's middle towards the content.
        const int branchEnd = rtl ? x : x + indent;
        const uint8_t code = LineImage[level];
        switch (code) {
        case ltTopDown:
            DrawDottedLine(canvas, color, middle, branch, middle, top + height - 1);
            break;
        case ltTopDownRight:
        case ltTopDownBranch:
            DrawDottedLine(canvas, color, middle, top, middle, top + height - 1);
            break;
        case ltTopRight:
            DrawDottedLine(canvas, color, middle, top, middle, branch);
            break;
        default:
            break;
        }
        if (code != ltNone && code != ltTopDownRight)
            DrawDottedLine(canvas, color, middle, branch, branchEnd, branch);
    }
}

bool TCustomVirtualDrawTree::ShowsButton(PVirtualNode Node) {
    const bool hasChildren = HasStates(Node, nsHasChildren) || Node->ChildCount > 0;
    if (!hasChildren) return false;
    if (!TreeOptions().AutoOptions().Contains(TVTAutoOption::toAutoHideButtons) ||
        Node->ChildCount == 0)
        return true;
    for (PVirtualNode child = Node->FirstChild; child; child = child->NextSibling)
        if (HasStates(child, nsVisible)) return true;
    return false;
}

void TCustomVirtualDrawTree::PaintNodeButton(TCanvas& Canvas, PVirtualNode Node, int X, int Y) {
    TBitmap& bitmap = HasStates(Node, nsExpanded) ? minusBM_ : plusBM_;
    Canvas.Draw(X, Y, &bitmap);
}

void TCustomVirtualDrawTree::DoGetImageIndex(PVirtualNode Node, TVTImageKind Kind,
                                             TColumnIndex Column, bool& Ghosted, int32_t& Index) {
    if (OnGetImageIndex) OnGetImageIndex(this, Node, Kind, Column, Ghosted, Index);
}

void TCustomVirtualDrawTree::PlaceImages(TVTPaintInfo& Info, int VAlign, bool MainColumn) {
    const bool rtl = Info.RightToLeft();
    const auto placeAt = [&](TImageList* List, TVTImageInfo& image) {
        image.XPos = rtl ? Info.ContentRect.right - List->Width() : Info.ContentRect.left;
        image.YPos = Info.ContentRect.top + VAlign - List->Height() / 2;
        InsetFromStart(Info.ContentRect, rtl, List->Width() + 2);
    };
    const auto place = [&](TImageList* List, TVTImageKind Kind, TVTImageInfoIndex Slot) {
        TVTImageInfo& image = Info.ImageInfo[size_t(Slot)];
        image = {};
        if (!List) return;
        DoGetImageIndex(Info.Node, Kind, Info.Column, image.Ghosted, image.Index);
        if (image.Index >= 0) placeAt(List, image);
    };
    TVTImageInfo& check = Info.ImageInfo[size_t(TVTImageInfoIndex::iiCheck)];
    check = {};
    TImageList* checkImages = CheckImages();
    if (MainColumn && checkImages &&
        TreeOptions().MiscOptions().Contains(TVTMiscOption::toCheckSupport)) {
        check.Index = GetCheckImage(Info.Node);
        if (check.Index >= 0) placeAt(checkImages, check);
    }
    place(stateImages_, TVTImageKind::ikState, TVTImageInfoIndex::iiState);
    place(images_, Selected(Info.Node) ? TVTImageKind::ikSelected : TVTImageKind::ikNormal,
          TVTImageInfoIndex::iiNormal);
}

void TCustomVirtualDrawTree::PaintImage(const TVTPaintInfo& Info, TVTImageInfoIndex Slot,
                                        bool DoOverlay) {
    TImageList* list = Slot == TVTImageInfoIndex::iiState ? stateImages_ : images_;
    const TVTImageInfo& image = Info.ImageInfo[size_t(Slot)];
    if (!list || image.Index < 0) return;
    TCanvas& canvas = *Info.Canvas;
    int32_t overlay = -1;
    if (DoOverlay) {
        bool ghosted = false;
        DoGetImageIndex(Info.Node, TVTImageKind::ikOverlay, Info.Column, ghosted, overlay);
    }
    const int overlayNumber = overlay >= 0 ? overlay : 0;
    if (HasStates(Info.Node, nsDisabled) || !Enabled()) {
        list->Draw(canvas, image.XPos, image.YPos, image.Index, false, overlayNumber);
        return;
    }
    const TVirtualTreeOptions& options = TreeOptions();
    const bool focused =
        TreeFocused() || options.PaintOptions().Contains(TVTPaintOption::toPopupMode);
    const bool selectedPlain =
        Selected(Info.Node) &&
        !options.SelectionOptions().Contains(TVTSelectionOption::toFullRowSelect) &&
        !options.MiscOptions().Contains(TVTMiscOption::toGridExtensions);
    const bool cut = HasStates(Info.Node, nsCutOrCopy) && Has(tsCutPending);
    if (options.PaintOptions().Contains(TVTPaintOption::toUseBlendedImages) && TreeFocused() &&
        (image.Ghosted || selectedPlain || cut)) {
        const TColor blend = !Selected(Info.Node) || image.Ghosted ? clNone
                             : focused ? colors_->FocusedSelectionColor()
                                       : colors_->UnfocusedSelectionColor();
        // No colour: the image fades into what is drawn beneath it (a hot, erased or
        // background-tiled row), not into the tree's colour.
        list->DrawBlended(canvas, image.XPos, image.YPos, image.Index, blend, overlayNumber);
        return;
    }
    list->Draw(canvas, image.XPos, image.YPos, image.Index, true, overlayNumber);
}

void TCustomVirtualDrawTree::PaintCheckImage(const TVTPaintInfo& Info) {
    const TVTImageInfo& image = Info.ImageInfo[size_t(TVTImageInfoIndex::iiCheck)];
    TImageList* list = CheckImages();
    if (!list || image.Index < 0) return;
    TCanvas& canvas = *Info.Canvas;
    if (useThemes_ && buttonTheme_ && checkImageKind_ != TCheckImageKind::ckCustom) {
        // The strip's index ranges are the theme's button parts, each state in order.
        const RECT r{image.XPos, image.YPos, image.XPos + list->Width(),
                     image.YPos + list->Height()};
        HDC dc = canvas.Handle();
        if (image.Index <= 8) {
            buttonTheme_.DrawBackground(dc, BP_RADIOBUTTON, image.Index, r);
        } else if (image.Index <= 20) {
            buttonTheme_.DrawBackground(dc, BP_CHECKBOX, image.Index - 8, r);
        } else {
            buttonTheme_.DrawBackground(dc, BP_PUSHBUTTON, image.Index - 20, r);
            globals_->UtilityImages().Draw(canvas, image.XPos, image.YPos, 4);
        }
        return;
    }
    if (Selected(Info.Node) && !image.Ghosted) {
        const bool focused =
            TreeFocused() || TreeOptions().PaintOptions().Contains(TVTPaintOption::toPopupMode);
        list->DrawBlended(canvas, image.XPos, image.YPos, image.Index,
                          focused ? colors_->FocusedSelectionColor()
                                  : colors_->UnfocusedSelectionColor());
        return;
    }
    list->Draw(canvas, image.XPos, image.YPos, image.Index);
}
