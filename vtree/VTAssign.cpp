// A tree taking over another tree's settings (Assign): what a form sets on a tree, the
// control's and the tree's own properties with their options and colours; not its nodes,
// its node data size or its event handlers.
#include "vtree/VirtualDrawTree.h"

// Every setter runs between BeginUpdate and EndUpdate. Source is only read.
void TCustomVirtualDrawTree::Assign(TCustomVirtualDrawTree& Source) {
    // Assigning a tree to itself returns before BeginUpdate, so no EndUpdate is owed.
    if (&Source == this) return;
    BeginUpdate();
    // The control's.
    SetAlign(Source.Align());
    SetColor(Source.Color());
    Font().Assign(Source.Font());
    SetCursor(Source.Cursor());
    SetHint(Source.Hint());
    SetParentShowHint(Source.ParentShowHint());
    // When the source takes ShowHint from its parent, its own ShowHint is not copied; the
    // ParentShowHint value set just above covers that case.
    if (!Source.ParentShowHint()) SetShowHint(Source.ShowHint());
    SetPopupMenu(Source.PopupMenu());
    SetDragMode(Source.DragMode());
    SetDragCursor(Source.DragCursor());
    SetEnabled(Source.Enabled());
    // The look.
    SetBorderStyle(Source.BorderStyle());
    SetBackground(Source.Background());
    // Index 0 takes the source's X offset and index 1 its Y offset, as the getters read.
    SetBackgroundOffset(0, Source.BackgroundOffsetX());
    SetBackgroundOffset(1, Source.BackgroundOffsetY());
    SetColors(Source.Colors());
    SetButtonFillMode(Source.ButtonFillMode());
    SetButtonStyle(Source.ButtonStyle());
    SetLineMode(Source.LineMode());
    SetLineStyle(Source.LineStyle());
    SetDrawSelectionMode(Source.DrawSelectionMode());
    SetSelectionCurveRadius(Source.SelectionCurveRadius());
    SetImages(Source.Images());
    SetStateImages(Source.StateImages());
    SetCustomCheckImages(Source.CustomCheckImages());
    SetCheckImageKind(Source.CheckImageKind());
    SetHotCursor(Source.HotCursor());
    // Like the control font above, the header font is copied into this tree's own font object
    // through Assign rather than replaced.
    HeaderFont().Assign(Source.HeaderFont());
    SetHeaderPopupMenu(Source.HeaderPopupMenu());
    // Layout.
    SetBiDiMode(Source.BiDiMode());
    SetAlignment(Source.Alignment());
    SetDefaultNodeHeight(Source.DefaultNodeHeight());
    SetIndent(Source.Indent());
    SetMargin(Source.Margin());
    SetTextMargin(Source.TextMargin());
    SetNodeAlignment(Source.NodeAlignment());
    SetScrollBarOptions(Source.ScrollBarOptions());
    // Behaviour.
    SetTreeOptions(Source.TreeOptions());
    SetAnimationDuration(Source.AnimationDuration());
    SetAutoExpandDelay(Source.AutoExpandDelay());
    SetAutoScrollDelay(Source.AutoScrollDelay());
    SetAutoScrollInterval(Source.AutoScrollInterval());
    SetChangeDelay(Source.ChangeDelay());
    SetEditDelay(Source.EditDelay());
    SetWantTabs(Source.WantTabs());
    SetHintMode(Source.HintMode());
    SetHintAnimation(Source.HintAnimation());
    SetIncrementalSearch(Source.IncrementalSearch());
    SetIncrementalSearchDirection(Source.IncrementalSearchDirection());
    SetIncrementalSearchStart(Source.IncrementalSearchStart());
    SetIncrementalSearchTimeout(Source.IncrementalSearchTimeout());
    // Drags and the clipboard.
    SetDragType(Source.DragType());
    SetDragImageKind(Source.DragImageKind());
    SetDragOperations(Source.DragOperations());
    SetDefaultPasteMode(Source.DefaultPasteMode());
    // The clipboard formats are passed over by their names.
    SetClipboardFormats(Source.ClipboardFormats().Names());
    EndUpdate();
}
