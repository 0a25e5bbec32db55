// Property setters and the reactions to option and header changes. A setter does nothing
// for an unchanged value. Effects on the model happen at once; drawing, bitmaps and window
// re-creation only once the window exists (AttachWindow applies what waited).
#include "vtree/VirtualTrees.h"

#include <algorithm>
#include <limits>

// Holds the tree's property setters and the handlers that run when options, the main column or the
// sort key change. Setters store the new value and then repaint, rebuild bitmaps, update scroll
// bars or re-create the window as the property needs. Window-bound steps run only when Window()
// returns a window, and some also wait while updateCount_ is non-zero. Option handlers compare the
// old option set with options_ to act only on flags that actually changed.
void TBaseVirtualTree::SetNodeDataSize(int32_t Value) {
    // Values below -1 are clamped to -1.
    if (Value < -1) Value = -1;
    if (Value == nodeDataSize_) return;
    uint32_t count = root_->ChildCount;
    // With no root children the size is simply stored.
    if (count == 0) {
        nodeDataSize_ = Value;
        return;
    }
    // Every node is made anew with the new size.
    Clear();
    nodeDataSize_ = Value;
    SetRootNodeCount(count);
}

void TBaseVirtualTree::SetDefaultNodeHeight(uint32_t Value) {
    // Zero falls back to 18, and larger values stop at 65535.
    if (Value == 0) Value = 18;
    // A node keeps its height in 16 bits; the totals are sums of those heights.
    Value = std::min<uint32_t>(Value, std::numeric_limits<uint16_t>::max());
    if (Value == defaultNodeHeight_) return;
    // Only the hidden root follows; nodes that exist keep their heights.
    InterruptValidation();
    // The root's total height moves by the difference, e.g. going from 18 to 24 adds 6.
    int64_t difference = int64_t(Value) - int64_t(defaultNodeHeight_);
    root_->NodeHeight = static_cast<uint16_t>(Value);
    root_->TotalHeight = static_cast<uint32_t>(root_->TotalHeight + difference);
    defaultNodeHeight_ = Value;
    // The stale cache is rebuilt at once only when no update is running and a window exists.
    MarkCacheStale();
    if (updateCount_ == 0 && Window()) {
        ValidateCache();
        UpdateScrollBars(true);
        ScrollIntoView(focusedNode_, true);
        Invalidate();
    }
}

void TBaseVirtualTree::SetAlignment(TVTAlignment Value) {
    if (!StoreChanged(alignment_, Value)) return;
    Invalidate();
}

void TBaseVirtualTree::SetBiDiMode(TVTBiDiMode Value) {
    if (!StoreChanged(biDiMode_, Value)) return;
    TVirtualTreeColumns& columns = header_->Columns();
    // Every column gets the new mode as its parent's.
    for (TColumnIndex c = 0; c < columns.Count(); ++c)
        columns[c].ParentBiDiModeChanged(Value);
    // The window's reading order and scroll bar side are fixed at its creation.
    if (TVTWindow* w = Window()) w->RecreateWindow();
}

void TBaseVirtualTree::SetAnimationDuration(uint32_t Value) {
    // There is no unchanged-value check here; a non-zero duration turns animated toggling on and
    // zero turns it off.
    animationDuration_ = Value;
    TVTAnimationOptions options = options_->AnimationOptions();
    if (Value != 0)
        options.Include(TVTAnimationOption::toAnimatedToggle);
    else
        options.Exclude(TVTAnimationOption::toAnimatedToggle);
    options_->SetAnimationOptions(options);
}

void TBaseVirtualTree::SetBackgroundOffset(int Index, int32_t Value) {
    // Index 0 selects the x offset; any other index selects y.
    int32_t& offset = Index == 0 ? backgroundOffsetX_ : backgroundOffsetY_;
    if (!StoreChanged(offset, Value)) return;
    Invalidate();
}

void TBaseVirtualTree::SetBorderStyle(TVTBorderStyle Value) {
    if (!StoreChanged(borderStyle_, Value)) return;
    if (TVTWindow* w = Window()) w->RecreateWindow();
}

// Without a window nothing is rebuilt; the flags choose button bitmaps, line bitmaps or both.
void TBaseVirtualTree::RebuildBitmaps(bool Buttons, bool Lines) {
    if (TVTWindow* w = Window()) {
        w->PrepareBitmaps(Buttons, Lines);
        w->Invalidate();
    }
}

void TBaseVirtualTree::SetButtonFillMode(TVTButtonFillMode Value) {
    if (StoreChanged(buttonFillMode_, Value)) RebuildBitmaps(true, false);
}

void TBaseVirtualTree::SetButtonStyle(TVTButtonStyle Value) {
    if (StoreChanged(buttonStyle_, Value)) RebuildBitmaps(true, false);
}

void TBaseVirtualTree::SetIndent(uint32_t Value) {
    if (!StoreChanged(indent_, Value)) return;
    if (updateCount_ == 0 && Window()) {
        // Indentation changes the tree's width, so the scroll bars are updated before the repaint.
        UpdateScrollBars(true);
        Invalidate();
    }
}

void TBaseVirtualTree::SetLineMode(TVTLineMode Value) {
    if (!StoreChanged(lineMode_, Value)) return;
    Invalidate();
}

void TBaseVirtualTree::SetLineStyle(TVTLineStyle Value) {
    if (StoreChanged(lineStyle_, Value)) RebuildBitmaps(false, true);
}

void TBaseVirtualTree::SetMargin(int32_t Value) {
    if (!StoreChanged(margin_, Value)) return;
    Invalidate();
}

void TBaseVirtualTree::SetNodeAlignment(TVTNodeAlignment Value) {
    if (!StoreChanged(nodeAlignment_, Value)) return;
    Invalidate();
}

void TBaseVirtualTree::SetSelectionCurveRadius(uint32_t Value) {
    if (!StoreChanged(selectionCurveRadius_, Value)) return;
    Invalidate();
}

void TBaseVirtualTree::SetTextMargin(int32_t Value) {
    if (!StoreChanged(textMargin_, Value)) return;
    Invalidate();
}

void TBaseVirtualTree::PaintOptionsChanged(TVTPaintOptions Old) {
    TVTWindow* w = Window();
    if (!w) return;
    // Toggling theme awareness goes through ThemeChanged; any other change only repaints.
    if (Old.Contains(TVTPaintOption::toThemeAware) !=
        options_->PaintOptions().Contains(TVTPaintOption::toThemeAware))
        w->ThemeChanged();
    else
        w->Invalidate();
}

void TBaseVirtualTree::AutoOptionsChanged(TVTAutoOptions Old) {
    if (Old.Contains(TVTAutoOption::toAutoSpanColumns) !=
        options_->AutoOptions().Contains(TVTAutoOption::toAutoSpanColumns))
        Invalidate();
}

void TBaseVirtualTree::SelectionOptionsChanged(TVTSelectionOptions Old) {
    using S = TVTSelectionOption;
    TVTSelectionOptions now = options_->SelectionOptions();
    TVTSelectionOptions added = now - Old;
    // The selection is cleared when multi-select is toggled or a level or sibling constraint is
    // newly added; removing a constraint keeps it.
    if (Old.Contains(S::toMultiSelect) != now.Contains(S::toMultiSelect) ||
        added.Contains(S::toLevelSelectConstraint) || added.Contains(S::toSiblingSelectConstraint))
        ClearSelection();
    TColumnIndex main = header_->MainColumn();
    // Turning extended focus off while a column above 0 has focus moves focus to the main column
    // and repaints.
    if (Old.Contains(S::toExtendedFocus) && !now.Contains(S::toExtendedFocus) &&
        focusedColumn_ > 0) {
        focusedColumn_ = main;
        Invalidate();
    }
    // Without extended focus the focused column is always the main column.
    if (!now.Contains(S::toExtendedFocus)) focusedColumn_ = main;
}

void TBaseVirtualTree::MiscOptionsChanged(TVTMiscOptions Old) {
    using M = TVTMiscOption;
    TVTWindow* w = Window();
    if (!w) return;
    TVTMiscOptions now = options_->MiscOptions();
    if (Old.Contains(M::toCheckSupport) != now.Contains(M::toCheckSupport)) w->Invalidate();
    if (Old.Contains(M::toFullRepaintOnResize) != now.Contains(M::toFullRepaintOnResize))
        w->RecreateWindow();
    // The window's drop registration follows the flag.
    if (Old.Contains(M::toAcceptOLEDrop) != now.Contains(M::toAcceptOLEDrop))
        w->SetOLEDropTarget(now.Contains(M::toAcceptOLEDrop));
}

// Each call makes a new options object bound to this tree.
std::unique_ptr<TVirtualTreeOptions> TBaseVirtualTree::GetOptionsClass() {
    return std::make_unique<TVirtualTreeOptions>(*this);
}

std::unique_ptr<TVTHeader> TBaseVirtualTree::GetHeaderClass() {
    return std::make_unique<TVTHeader>(*this);
}

void TBaseVirtualTree::MainColumnChanged() {
    // Without extended focus the focus follows the new main column.
    if (!options_->SelectionOptions().Contains(TVTSelectionOption::toExtendedFocus))
        focusedColumn_ = header_->MainColumn();
    Invalidate();
}

void TBaseVirtualTree::SortKeyChanged() {
    if (TVTWindow* w = Window()) w->InvalidateHeader();
    // Automatic sorting waits while an update is running.
    if (options_->AutoOptions().Contains(TVTAutoOption::toAutoSort) && updateCount_ == 0)
        SortTree(header_->SortColumn(), header_->SortDirection(), true);
}
