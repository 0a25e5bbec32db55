// The position cache (one (node, top) pair per CacheThreshold visible nodes, built on the
// worker thread), hit testing, display rectangles, scroll offsets and painting requests.
#include "vtree/VTWorker.h"
#include "vtree/VirtualTrees.h"

#include <algorithm>

// Returns false when there is no worker, or when the worker's StopValidation returns false for
// this tree.
bool TBaseVirtualTree::InterruptValidation() {
    TWorkerThread* worker = WorkerThread();
    return worker && worker->StopValidation(this);
}

// The build is stopped before the cache is cleared. Otherwise a build already under way could
// store entries for the old layout after this call has emptied the cache.
void TBaseVirtualTree::MarkCacheStale() {
    InterruptValidation();
    cacheValid_.store(false, std::memory_order_relaxed);
    positionCache_.clear();
}

void TBaseVirtualTree::ValidateCache() {
    // Trees with at most CacheThreshold visible nodes never get a cache. Their lookups walk from
    // the first visible node instead.
    if (PositionCacheValid() || visibleCount_ <= CacheThreshold) return;
    // A node chunk being read links its children one by one: the worker must not walk them
    // until the whole chunk is in (InsertNodeFromStream queues the tree after it).
    if (streamDepth_ > 0) return;
    // With no worker thread the cache stays invalid, and both GetNodeAt and GetDisplayRect fall
    // back to walking the rows.
    if (TWorkerThread* worker = WorkerThread()) worker->AddTree(this);
}

void TBaseVirtualTree::DoValidateCache() {
    // A tree queued twice finds its cache built the second time; the GUI thread reads a
    // valid cache, so it must not be rebuilt then.
    if (PositionCacheValid()) return;
    std::vector<TCacheEntry> cache;
    // This is a rounded-up division. For example, 250 visible nodes with a threshold of 100 need 3
    // entries, for nodes 0, 100 and 200.
    cache.reserve((visibleCount_ + CacheThreshold - 1) / CacheThreshold);
    uint32_t top = 0;
    uint32_t n = 0;
    // An entry every CacheThreshold nodes: a lookup walks at most that many from its entry.
    for (PVirtualNode node = GetFirstVisibleNoInit(); node;
         node = GetNextVisibleNoInit(node), ++n) {
        // A stopped build discards its local vector, so positionCache_ and the valid flag keep
        // whatever they held before.
        if (ValidationStopping()) return;
        if (n % CacheThreshold == 0) cache.push_back({node, top});
        // top sums the height of each visible node in turn, so each entry's AbsoluteTop is its
        // node's y in tree coordinates, before scrolling.
        top += node->NodeHeight;
    }
    positionCache_ = std::move(cache);
    // The flag is set only after the entries are in place, so a reader that sees the cache as
    // valid also sees its entries.
    cacheValid_.store(true, std::memory_order_release);
}

// upper_bound finds the first entry whose top lies past Position, and the entry before it is the
// closest start. For example, with tops 0, 1800 and 3600, a Position of 2000 stops at 3600 and
// steps back to 1800.
bool TBaseVirtualTree::FindInPositionCache(uint32_t Position, PVirtualNode& Node,
                                           uint32_t& Top) const {
    if (!PositionCacheValid() || positionCache_.empty()) return false;
    auto it = std::upper_bound(
        positionCache_.begin(), positionCache_.end(), Position,
        [](uint32_t position, const TCacheEntry& e) { return position < e.AbsoluteTop; });
    if (it == positionCache_.begin()) return false;
    --it;
    Node = it->Node;
    Top = it->AbsoluteTop;
    return true;
}

// X is ignored, so a hit depends on the row alone. Relative takes Y in window coordinates: a
// negative Y is raised to 0, then the scroll offset is removed.
PVirtualNode TBaseVirtualTree::GetNodeAt(int32_t X, int32_t Y, bool Relative, int32_t& NodeTop) {
    (void)X;
    if (Relative) Y = std::max(Y, 0) - offsetY_;
    if (Y < 0) return nullptr;
    uint32_t position = static_cast<uint32_t>(Y);
    PVirtualNode node;
    uint32_t top;
    if (!FindInPositionCache(position, node, top)) {
        node = GetFirstVisibleNoInit();
        top = 0;
    }
    // The loop stops at the node whose own row holds the position. Each step either enters a
    // subtree that holds it or skips that subtree whole.
    while (node) {
        uint32_t height = node->NodeHeight;
        if (position < top + height) break;
        // An expanded node with children spans its TotalHeight. When the position falls in that
        // span but below the row itself, the walk steps to the next visible node.
        bool expanded = HasStates(node, nsExpanded) && node->FirstChild;
        uint32_t total = expanded ? node->TotalHeight : height;
        if (expanded && position < top + total) {
            // Y lies in this node's subtree: enter it.
            node = GetNextVisibleNoInit(node);
            top += height;
            continue;
        }
        top += total;
        PVirtualNode next = nullptr;
        // This climbs ancestors until one has a later visible sibling. If the climb reaches the
        // root, the position lies below the last row and the result is null.
        for (PVirtualNode n = node; !next && n != root_; n = n->Parent)
            for (PVirtualNode s = n->NextSibling; s && !next; s = s->NextSibling)
                if (HasStates(s, nsVisible)) next = s;
        node = next;
    }
    // In relative mode NodeTop is returned in window coordinates, the same as the Y that came in.
    if (node) NodeTop = Relative ? int32_t(top) + offsetY_ : int32_t(top);
    return node;
}

// With columns the horizontal range is their total width. Without columns it is nodeRangeX_, which
// UpdateScrollBars refreshes from GetMaxRightExtend.
int32_t TBaseVirtualTree::RangeX() const {
    return header_->Columns().Count() > 0 ? header_->Columns().TotalWidth() : nodeRangeX_;
}

TVTRect TBaseVirtualTree::GetDisplayRect(PVirtualNode Node, TColumnIndex Column, bool TextOnly,
                                         bool Unclipped) {
    VT_ASSERT(Node, "Node must not be nil.");
    VT_ASSERT(Node != root_, "Node must not be the hidden root node.");
    InitIfNeeded(Node);
    // A node that is not fully visible gets an empty rectangle.
    if (!FullyVisible(Node)) return {};

    uint32_t top = 0;
    PVirtualNode start = nullptr;
    if (PositionCacheValid() && !positionCache_.empty()) {
        // The entries are in display order, so this search finds the last cached node at or before
        // Node. From there only the rows in between are summed.
        auto it = std::upper_bound(positionCache_.begin(), positionCache_.end(), Node,
                                   [this](PVirtualNode n, const TCacheEntry& e) {
                                       return CompareNodePositions(n, e.Node) < 0;
                                   });
        if (it != positionCache_.begin()) {
            --it;
            start = it->Node;
            top = it->AbsoluteTop;
        }
    }
    if (start) {
        for (PVirtualNode n = start; n != Node; n = GetNextVisibleNoInit(n))
            top += n->NodeHeight;
    } else {
        // With no usable entry, every visible row above Node is summed, one by one.
        for (PVirtualNode n = GetPreviousVisibleNoInit(Node); n; n = GetPreviousVisibleNoInit(n))
            top += n->NodeHeight;
    }

    int32_t clientWidth = window_ ? window_->ClientWidth() : 0;
    // The row is made as wide as the range or the client area, whichever is larger, so it reaches
    // the window's right edge when the content is narrower.
    TVTRect r{0, int32_t(top), std::max(RangeX(), clientWidth), int32_t(top) + Node->NodeHeight};
    const TVirtualTreeColumns& columns = header_->Columns();
    if (Column > NoColumn && columns.IsValidColumn(Column)) {
        int32_t left, right;
        columns[Column].GetAbsoluteBounds(left, right);
        r.Left = left;
        r.Right = right - 1;
    }
    // Offsets are never positive because DoSetOffsetXY clamps them, so scrolling moves the
    // rectangle up and left into window coordinates.
    r.Left += offsetX_;
    r.Right += offsetX_;
    r.Top += offsetY_;
    r.Bottom += offsetY_;

    if (TextOnly) {
        // For example, at level 2 with an indent of 18, a margin of 4, toShowRoot set and no
        // images, the text starts 2 × 18 + 4 + 18 = 58 pixels into the cell.
        int32_t indent =
            int32_t(GetNodeLevel(Node) * indent_) + margin_ + ImagesWidth(Node, Column);
        if (options_->PaintOptions().Contains(TVTPaintOption::toShowRoot))
            indent += int32_t(indent_);
        // A right-to-left cell starts at its right edge, and its alignment is mirrored.
        const bool rightToLeft = ColumnIsRightToLeft(Column);
        if (rightToLeft)
            r.Right -= indent;
        else
            r.Left += indent;
        if (!Unclipped) {
            int32_t width = DoGetNodeWidth(Node, Column);
            TVTAlignment alignment =
                columns.IsValidColumn(Column) ? columns[Column].Alignment() : alignment_;
            // A left-justified right-to-left cell then hugs its right edge, which is where its
            // text starts.
            if (rightToLeft) alignment = MirroredAlignment(alignment);
            switch (alignment) {
            case TVTAlignment::taLeftJustify:
                r.Right = std::min(r.Right, r.Left + width);
                break;
            case TVTAlignment::taRightJustify:
                r.Left = std::max(r.Left, r.Right - width);
                break;
            case TVTAlignment::taCenter:
                // Centring applies only when the text is narrower than the cell. For example, a
                // cell from 100 to 300 with width 50 gives Left (100 + 300 − 50) / 2 = 175 and
                // Right 225.
                if (width < r.Right - r.Left) {
                    r.Left = (r.Left + r.Right - width) / 2;
                    r.Right = r.Left + width;
                }
                break;
            }
        }
    }
    return r;
}

bool TBaseVirtualTree::DoSetOffsetXY(TVTPoint Value, TVTScrollUpdateOptions Options,
                                     const TVTRect* ClipRect) {
    TVTWindow* w = Window();
    int32_t clientWidth = w ? w->ClientWidth() : 0;
    int32_t clientHeight = w ? w->ClientHeight() : 0;
    // Each offset is kept between client size minus range and 0. For example, a range of 1000 in a
    // 400-wide window allows X from −600 to 0. A range smaller than the client area pins the
    // offset at 0.
    Value.X = std::min(std::max(Value.X, clientWidth - RangeX()), 0);
    Value.Y = std::min(std::max(Value.Y, clientHeight - RangeY()), 0);
    int32_t deltaX = Value.X - offsetX_;
    int32_t deltaY = Value.Y - offsetY_;
    if (deltaX == 0 && deltaY == 0) return false;
    offsetX_ = Value.X;
    offsetY_ = Value.Y;
    // Inside an update the offsets still change and DoScroll still runs, but the window is not
    // scrolled, repainted or re-hit-tested.
    if (w && updateCount_ == 0) {
        using S = TVTScrollUpdateOption;
        if (Options.Contains(S::suoScrollClientArea)) w->ScrollContent(deltaX, deltaY, ClipRect);
        if (Options.Contains(S::suoUpdateNCArea)) {
            const bool repaint = Options.Contains(S::suoRepaintScrollBars);
            if (deltaX && Options.Contains(S::suoRepaintHeader) && header_->Visible())
                w->InvalidateHeader();
            // Without columns the widest visible node sets the horizontal range, which a
            // vertical scroll changes (not while a band runs: it scrolls both ways itself).
            const bool horizontal = deltaX || (header_->Columns().Count() == 0 &&
                                               !BandSelectionPending() && !BandSelecting());
            // A bar whose thumb is being dragged follows the thumb, not the offset.
            if (horizontal && !Has(tsHorzThumbTracking)) w->UpdateScrollBar(true, repaint);
            if (deltaY && !Has(tsVertThumbTracking)) w->UpdateScrollBar(false, repaint);
        }
        // The content has moved under a cursor that stayed put, so the hot node is found again.
        w->HotTrackAtCursor();
    }
    DoScroll(deltaX, deltaY);
    return true;
}

void TBaseVirtualTree::UpdateScrollBars(bool DoRepaint) {
    TVTWindow* w = Window();
    if (!w || updateCount_ != 0) return;
    // nodeRangeX_ is refreshed first because the clamp in DoSetOffsetXY reads it through RangeX.
    if (header_->Columns().Count() == 0) nodeRangeX_ = GetMaxRightExtend();
    // The ranges may have shrunk under the offsets.
    DoSetOffsetXY({offsetX_, offsetY_});
    w->UpdateScrollBars(DoRepaint);
}

void TBaseVirtualTree::ExpandAncestors(PVirtualNode Node) {
    std::vector<PVirtualNode> collapsed;
    for (PVirtualNode p = Node->Parent; p != root_; p = p->Parent)
        if (!HasStates(p, nsExpanded)) collapsed.push_back(p);
    // Ancestors are toggled from the outermost inward, the reverse of the order they were
    // collected.
    for (auto it = collapsed.rbegin(); it != collapsed.rend(); ++it)
        ToggleNode(*it);
}

bool TBaseVirtualTree::ScrollIntoView(PVirtualNode Node, bool Center, bool Horizontally) {
    TVTWindow* w = Window();
    if (!Node || Node == root_ || !w) return false;
    ExpandAncestors(Node);

    bool columns = header_->Columns().Count() > 0;
    TVTRect r = GetDisplayRect(Node, columns ? focusedColumn_ : NoColumn, false, true);
    int32_t clientHeight = w->ClientHeight();
    int32_t clientWidth = w->ClientWidth();
    TVTPoint offset{offsetX_, offsetY_};
    if (r.Top < 0) {
        // With Center set, the node's top lands mid-window. For example, with a client height of
        // 400 and r.Top at −50, the offset grows by 250 and the top lands at 200.
        offset.Y += -r.Top + (Center ? clientHeight / 2 : 0);
    } else if (r.Bottom > clientHeight) {
        // Without Center the node's bottom is aligned with the client bottom. For example,
        // r.Bottom 450 in a 400-high window lowers the offset by 50.
        offset.Y += (Center ? clientHeight / 2 : clientHeight) - r.Bottom;
        // Nodes wider than the window bring the horizontal bar with the next update: it will
        // cover the bottom of the client area, where the node is about to land.
        if (!columns && !w->HorizontalScrollBarShown() && clientWidth < RangeX())
            offset.Y -= w->HorizontalScrollBarHeight();
    }
    if (Horizontally) offset.X = OffsetXShowing(r, clientWidth);
    return DoSetOffsetXY(offset);
}

int32_t TBaseVirtualTree::OffsetXShowing(const TVTRect& R, int32_t ClientWidth) const {
    // An overflow on the right is checked first, so a rectangle wider than the window is shown
    // right-aligned.
    if (R.Right > ClientWidth) return offsetX_ + ClientWidth - R.Right;
    if (R.Left < 0) return offsetX_ - R.Left;
    return offsetX_;
}

PVirtualNode TBaseVirtualTree::GetTopNode() {
    int32_t top;
    return GetNodeAt(0, 0, true, top);
}

void TBaseVirtualTree::SetTopNode(PVirtualNode Node) {
    if (!Node) return;
    ExpandAncestors(Node);
    // The node's window top is subtracted from the current offset, which moves that node to y 0.
    SetOffsetY(offsetY_ - GetDisplayRect(Node, NoColumn, false, true).Top);
}

TVTRect TBaseVirtualTree::InvalidateNode(PVirtualNode Node) {
    TVTWindow* w = Window();
    if (!Node || Node == root_ || !w || updateCount_ != 0) return {};
    TVTRect r = GetDisplayRect(Node, NoColumn, false, true);
    // The rectangle is returned even when it is empty, and then nothing is invalidated.
    if (!r.IsEmpty()) w->InvalidateRect(r, false);
    return r;
}

void TBaseVirtualTree::InvalidateToBottom(PVirtualNode Node) {
    TVTWindow* w = Window();
    if (!w || updateCount_ != 0) return;
    if (!Node || Node == root_) {
        w->Invalidate();
        return;
    }
    // Uninitialized or hidden nodes invalidate nothing.
    if (!HasStates(Node, nsInitialized) || !FullyVisible(Node)) return;
    TVTRect r = GetDisplayRect(Node, NoColumn, false, true);
    r.Left = 0;
    r.Right = w->ClientWidth();
    r.Bottom = w->ClientHeight();
    // A node that starts below the client area leaves this check false, so nothing is invalidated.
    if (r.Top < r.Bottom) w->InvalidateRect(r, false);
}

void TBaseVirtualTree::RepaintNode(PVirtualNode Node) {
    TVTWindow* w = Window();
    // An update's end repaints the whole tree: a thousand rows changed in one would each be
    // painted on their own.
    if (!Node || Node == root_ || !w || updateCount_ != 0) return;
    TVTRect r = GetDisplayRect(Node, NoColumn, false, true);
    w->InvalidateRect(r, false);
    // Unlike InvalidateNode, this paints the row at once instead of waiting for the next paint
    // message.
    w->UpdateWindow();
}

void TBaseVirtualTree::InvalidateColumn(TColumnIndex Column) {
    TVTWindow* w = Window();
    if (!w || updateCount_ != 0 || !header_->Columns().IsValidColumn(Column)) return;
    int32_t left, right;
    header_->Columns().GetColumnBounds(Column, left, right);
    w->InvalidateRect({left, 0, right, w->ClientHeight()}, false);
}
