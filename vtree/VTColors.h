/*
 * Keeps the tree's colours in one fixed array indexed by the Index enum and offers a named getter
 * and setter for each slot beside the index-based GetColor and SetColor. Every named setter
 * forwards to SetColor, so the change check and the redraw rules live in one place. Adding a
 * colour needs an enum entry before ColorCount, a default in the constructor's list at the same
 * place, and a getter and setter pair. The array size follows ColorCount, so the enum order is
 * also the storage order.
 */
#pragma once
// The tree's colour set: fourteen colours addressed by index, each read and written through
// one getter and one setter. A change redraws the tree once its window exists; the border
// colour also redraws the frame. Owned by the tree; GUI thread only.
#include "gui/GraphicsObjects.h"

#include <array>

// A reference to the tree is all this header stores, so the forward declaration is enough here.
class TCustomVirtualDrawTree;

class TVTColors {
  public:
    // The values run from 0 to 13 and index colors_ directly, and ColorCount (14) sizes the array;
    // reordering entries changes which default each slot receives.
    enum Index : int {
        DisabledColorIndex,
        DropMarkColorIndex,
        DropTargetColorIndex,
        FocusedSelectionColorIndex,
        GridLineColorIndex,
        TreeLineColorIndex,
        UnfocusedSelectionColorIndex,
        BorderColorIndex,
        HotColorIndex,
        FocusedSelectionBorderColorIndex,
        UnfocusedSelectionBorderColorIndex,
        DropTargetBorderColorIndex,
        SelectionRectangleBlendColorIndex,
        SelectionRectangleBorderColorIndex,
        ColorCount
    };

    explicit TVTColors(TCustomVirtualDrawTree& Owner);
    // Each set is bound to one tree by reference, so copying is deleted; Assign copies the values
    // only.
    TVTColors(const TVTColors&) = delete;
    TVTColors& operator=(const TVTColors&) = delete;

    // Bounds-checked with at(), so an index from outside the enum throws instead of reading past
    // the array.
    TColor GetColor(int Index) const { return colors_.at(Index); }
    void SetColor(int Index, TColor Value);
    // Copies all fourteen colours; the tree is redrawn unless it is inside an update.
    void Assign(const TVTColors& Source);

    // The named getters index with fixed enum values, so they use unchecked [] access.
    TColor DisabledColor() const { return colors_[DisabledColorIndex]; }
    TColor DropMarkColor() const { return colors_[DropMarkColorIndex]; }
    TColor DropTargetColor() const { return colors_[DropTargetColorIndex]; }
    TColor FocusedSelectionColor() const { return colors_[FocusedSelectionColorIndex]; }
    TColor GridLineColor() const { return colors_[GridLineColorIndex]; }
    TColor TreeLineColor() const { return colors_[TreeLineColorIndex]; }
    TColor UnfocusedSelectionColor() const { return colors_[UnfocusedSelectionColorIndex]; }
    TColor BorderColor() const { return colors_[BorderColorIndex]; }
    TColor HotColor() const { return colors_[HotColorIndex]; }
    TColor FocusedSelectionBorderColor() const { return colors_[FocusedSelectionBorderColorIndex]; }
    TColor UnfocusedSelectionBorderColor() const {
        return colors_[UnfocusedSelectionBorderColorIndex];
    }
    TColor DropTargetBorderColor() const { return colors_[DropTargetBorderColorIndex]; }
    TColor SelectionRectangleBlendColor() const {
        return colors_[SelectionRectangleBlendColorIndex];
    }
    TColor SelectionRectangleBorderColor() const {
        return colors_[SelectionRectangleBorderColorIndex];
    }
    void SetDisabledColor(TColor Value) { SetColor(DisabledColorIndex, Value); }
    void SetDropMarkColor(TColor Value) { SetColor(DropMarkColorIndex, Value); }
    void SetDropTargetColor(TColor Value) { SetColor(DropTargetColorIndex, Value); }
    void SetFocusedSelectionColor(TColor Value) { SetColor(FocusedSelectionColorIndex, Value); }
    void SetGridLineColor(TColor Value) { SetColor(GridLineColorIndex, Value); }
    void SetTreeLineColor(TColor Value) { SetColor(TreeLineColorIndex, Value); }
    void SetUnfocusedSelectionColor(TColor Value) { SetColor(UnfocusedSelectionColorIndex, Value); }
    void SetBorderColor(TColor Value) { SetColor(BorderColorIndex, Value); }
    void SetHotColor(TColor Value) { SetColor(HotColorIndex, Value); }
    void SetFocusedSelectionBorderColor(TColor Value) {
        SetColor(FocusedSelectionBorderColorIndex, Value);
    }
    void SetUnfocusedSelectionBorderColor(TColor Value) {
        SetColor(UnfocusedSelectionBorderColorIndex, Value);
    }
    void SetDropTargetBorderColor(TColor Value) { SetColor(DropTargetBorderColorIndex, Value); }
    void SetSelectionRectangleBlendColor(TColor Value) {
        SetColor(SelectionRectangleBlendColorIndex, Value);
    }
    void SetSelectionRectangleBorderColor(TColor Value) {
        SetColor(SelectionRectangleBorderColorIndex, Value);
    }

  private:
    // A reference, so this object must not outlive the tree that owns it.
    TCustomVirtualDrawTree& owner_;
    std::array<TColor, ColorCount> colors_;
};
