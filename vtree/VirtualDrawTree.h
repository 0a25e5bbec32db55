#pragma once
// The tree control's window: TCustomVirtualDrawTree is a control of the class library and
// the tree's node model at once, and is the window side the model draws through
// (TVTWindow). The owner paints every cell in OnDrawNode and reports content widths in
// OnGetNodeWidth. GUI thread only; Windows only.
//
// The paths through the window procedure: WndProc hands each message to the handler of its
// concern, each in a file of its own, in this order: OLE (VTOleDrag.cpp: the clipboard
// commands, and a paint under a drag image of this process runs with the image taken away),
// the header and the non-client area (VTHeaderMessages.cpp; the header gets every message
// first), the mouse
// (VTMouseMessages.cpp), the keyboard (VTKeysMessages.cpp), scrolling
// (VTScrollMessages.cpp), painting (VTPaintMessages.cpp) and the component and window
// messages (VTControlMessages.cpp). A handler returns true when it took the message; what
// none takes goes on to the class library's handling (TCustomControl), whose typed virtuals
// (MouseDown, KeyDown, ScrollBarMessage, NCCalcSize, ...) a concern may override instead.
// WM_TIMER reaches every concern: each takes the ids of its own timers (VirtualTrees.h).
// A paint: WM_PAINT -> TCustomControl's paint context -> Paint -> PaintWindow -> PaintTree.
#include "gui/Bitmap.h"
#include "gui/CustomControl.h"
#include "gui/Panel.h"
#include "gui/Themes.h"
#include "vtree/VTClipboardFormats.h"
#include "vtree/VTColors.h"
#include "vtree/VTDragImage.h"
#include "vtree/VTDragManager.h"
#include "vtree/VTGlobals.h"
#include "vtree/VTHeaderPaint.h"
#include "vtree/VTHintWindow.h"
#include "vtree/VirtualTrees.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

class TImageList;

// The window's own posted message that finishes a cancelled in-place edit.
constexpr UINT WM_VTFINISHEDIT = WM_APP + 31;

// Options of one paint cycle (bit n = ordinal n).
enum class TVTInternalPaintOption : uint8_t {
    poBackground,    // may use the background picture
    poColumnColor,   // fill cells with the column colour
    poDrawFocusRect, //
    poDrawSelection, //
    poDrawDropMark,  //
    poGridLines,     //
    poMainOnly,      // paint only the main column
    poSelectedOnly   // paint only rows that are selected or lie under a selected node
};
using TVTInternalPaintOptions = TVTSet<TVTInternalPaintOption>;
// What a window paint passes (the first six), and WM_PRINTCLIENT (all but poColumnColor).
constexpr TVTInternalPaintOptions WindowPaintOptions = TVTInternalPaintOptions::FromBits(63);
constexpr TVTInternalPaintOptions PrintClientPaintOptions = TVTInternalPaintOptions::FromBits(61);

enum class TVTImageInfoIndex : uint8_t { iiNormal, iiState, iiCheck };
struct TVTImageInfo {
    int32_t Index = -1; // -1: none
    int32_t XPos = 0, YPos = 0;
    bool Ghosted = false;
};

// What a cell painter and OnDrawNode get; valid only for the time of the call.
struct TVTPaintInfo {
    TCanvas* Canvas = nullptr; // the one-row bitmap's canvas, not the screen
    TVTInternalPaintOptions PaintOptions;
    PVirtualNode Node = nullptr;
    TColumnIndex Column = NoColumn; // -1 when the header has no columns
    uint32_t Position = 0;          // display position of the column
    RECT CellRect{};                // the whole cell; top 0, bottom the node height
    RECT ContentRect{};             // inside the margin, the images and the indentation
    int32_t NodeWidth = 0;
    TVTAlignment Alignment = TVTAlignment::taLeftJustify; // mirrored for right-to-left
    uint8_t BidiMode = 0;                                 // 0 left-to-right
    POINT BrushOrigin{};
    std::array<TVTImageInfo, 3> ImageInfo{}; // by TVTImageInfoIndex
    bool RightToLeft() const { return BidiMode != 0; }
};

// Moves a cell's start edge in: the left one, or the right one for right-to-left content.
inline void InsetFromStart(RECT& R, bool RightToLeft, int By) {
    if (RightToLeft)
        R.right -= By;
    else
        R.left += By;
}

// Where a drop would go relative to the drop target node.
enum class TVTDropMode : uint8_t { dmNowhere, dmAbove, dmOnNode, dmBelow };
// What the tree's own drags allow a target to do with the rows.
enum class TVTDragOperation : uint8_t { doCopy, doMove, doLink };
using TVTDragOperations = TVTSet<TVTDragOperation>;
enum class TVTImageKind : uint8_t { ikNormal, ikSelected, ikState, ikOverlay };
enum class TVTDrawSelectionMode : uint8_t { smDottedRectangle, smBlendedRectangle };
enum class TItemEraseAction : uint8_t { eaColor, eaDefault, eaNone };
// The bevel of the frame inside the window's edge: its look and the edges that have one.
enum class TBevelKind : uint8_t { bkNone, bkTile, bkSoft, bkFlat };
enum class TBevelEdge : uint8_t { beLeft, beTop, beRight, beBottom };
using TBevelEdges = TVTSet<TBevelEdge>;

class TCustomVirtualDrawTree : public TCustomControl, public TBaseVirtualTree, public TVTWindow {
  public:
    explicit TCustomVirtualDrawTree(TComponent* AOwner);
    ~TCustomVirtualDrawTree() override;
    std::string ClassName() const override { return "TVirtualDrawTree"; }

    // ---- Owner drawing ----
    std::function<void(TBaseVirtualTree* Sender, const TVTPaintInfo& PaintInfo)> OnDrawNode;
    std::function<void(TBaseVirtualTree* Sender, TCanvas* Canvas, PVirtualNode Node,
                       TColumnIndex Column, int32_t& NodeWidth)>
        OnGetNodeWidth;
    std::function<void(TBaseVirtualTree* Sender, TCanvas& TargetCanvas)> OnBeforePaint;
    std::function<void(TBaseVirtualTree* Sender, TCanvas& TargetCanvas)> OnAfterPaint;
    std::function<void(TBaseVirtualTree* Sender, TCanvas& Canvas, PVirtualNode Node,
                       const RECT& ItemRect, bool& CustomDraw)>
        OnBeforeItemPaint;
    std::function<void(TBaseVirtualTree* Sender, TCanvas& Canvas, PVirtualNode Node,
                       const RECT& ItemRect)>
        OnAfterItemPaint;
    std::function<void(TBaseVirtualTree* Sender, TCanvas& Canvas, PVirtualNode Node,
                       const RECT& ItemRect, TColor& ItemColor, TItemEraseAction& EraseAction)>
        OnBeforeItemErase;
    std::function<void(TBaseVirtualTree* Sender, TCanvas& Canvas, PVirtualNode Node,
                       const RECT& ItemRect)>
        OnAfterItemErase;
    std::function<void(TBaseVirtualTree* Sender, TCanvas& Canvas, PVirtualNode Node,
                       TColumnIndex Column, const RECT& CellRect)>
        OnBeforeCellPaint;
    std::function<void(TBaseVirtualTree* Sender, TCanvas& Canvas, PVirtualNode Node,
                       TColumnIndex Column, const RECT& CellRect)>
        OnAfterCellPaint;
    std::function<void(TBaseVirtualTree* Sender, TCanvas& Canvas, const RECT& R, bool& Handled)>
        OnPaintBackground;
    // The image of a cell from Images (ikNormal, ikSelected, ikOverlay) or StateImages
    // (ikState); Index stays -1 for none.
    std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node, TVTImageKind Kind,
                       TColumnIndex Column, bool& Ghosted, int32_t& Index)>
        OnGetImageIndex;
    // The 8 x 8 pattern of lsCustomStyle lines, a row of 16 bits each (the low 8 used).
    std::function<void(TBaseVirtualTree* Sender, std::array<uint16_t, 8>& Bits)> OnGetLineStyle;

    // ---- Painting ----
    // Paints the tree area Window (absolute tree coordinates) so that its top-left lands at
    // Target of TargetCanvas.
    void PaintTree(TCanvas& TargetCanvas, RECT Window, POINT Target,
                   TVTInternalPaintOptions PaintOptions);
    // While a row is painted: the cell of PaintInfo.Column may widen over the columns after
    // it, or hand itself over to the column whose text covers it (PaintInfo.Column changed);
    // NextNonEmpty is the next column to paint (here the next visible one, -1 for none).
    virtual void AdjustPaintCellRect(TVTPaintInfo& PaintInfo, TColumnIndex& NextNonEmpty);
    TVTColors& Colors() { return *colors_; }
    void SetColors(const TVTColors& Value) { colors_->Assign(Value); }
    TVTDrawSelectionMode DrawSelectionMode() const { return drawSelectionMode_; }
    void SetDrawSelectionMode(TVTDrawSelectionMode Value);
    // Visual styles are on and toThemeAware is set.
    bool UseThemes() const { return useThemes_; }

    // ---- The frame ----
    // Inside the window's edge, around the header, the scroll bars and the rows: a bevel
    // (none with bkNone), then a ring BorderWidth wide in the colours' BorderColor.
    TBevelKind BevelKind() const { return bevelKind_; }
    void SetBevelKind(TBevelKind Value);
    TBevelCut BevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevelCut Value);
    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut Value);
    TBevelEdges BevelEdges() const { return bevelEdges_; }
    void SetBevelEdges(TBevelEdges Value);
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int Value);
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int Value);

    // ---- Pictures ----
    // Image lists are not owned; a list freed elsewhere is forgotten.
    TImageList* Images() const { return images_; }
    void SetImages(TImageList* Value);
    TImageList* StateImages() const { return stateImages_; }
    void SetStateImages(TImageList* Value);
    TImageList* CustomCheckImages() const { return customCheckImages_; }
    void SetCustomCheckImages(TImageList* Value);
    TCheckImageKind CheckImageKind() const { return checkImageKind_; }
    void SetCheckImageKind(TCheckImageKind Value);
    // The check images in use: the shared list of the kind, or CustomCheckImages.
    TImageList* CheckImages();
    // Tiled behind the rows with toShowBackground; empty by default.
    TBitmap& Background() { return background_; }
    void SetBackground(TBitmap& Value);

    // ---- Hints (with ShowHint; VTHints.cpp) ----
    // hmTooltip shows the whole text of a cell its column cuts off, over the cell; hmHint the
    // node hint for every cell; hmHintAndDefault also the control's hint off the nodes;
    // hmDefault the control's hint alone. Over the header (hoShowHint) a column's hint.
    TVTHintMode HintMode() const { return hintMode_; }
    void SetHintMode(TVTHintMode Value) { hintMode_ = Value; }
    THintAnimationType HintAnimation() const { return hintAnimation_; }
    void SetHintAnimation(THintAnimationType Value) { hintAnimation_ = Value; }
    // HintAnimation with hatSystemDefault resolved: none while the system's tooltip
    // animation is off, else fade or slide as its tooltip fade says.
    THintAnimationType GetHintAnimation() const;
    // Both the control's Hint (its short part).
    virtual std::wstring DoGetNodeHint(PVirtualNode Node, TColumnIndex Column);
    virtual std::wstring DoGetNodeTooltip(PVirtualNode Node, TColumnIndex Column);
    // Where a cell's whole text stands (client coordinates), also past its column's edges.
    TVTRect FullTextRect(PVirtualNode Node, TColumnIndex Column);
    // The owner sizes and draws a node's hint: R (preset empty) is the hint window's size,
    // its shadow included; an empty R shows no hint. Then OnDrawHint paints R, the window
    // less the shadow, of the hint's picture (HintCanvas) at each showing.
    std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node, TColumnIndex Column, RECT& R)>
        OnGetHintSize;
    std::function<void(TBaseVirtualTree* Sender, TCanvas& HintCanvas, PVirtualNode Node,
                       const RECT& R, TColumnIndex Column)>
        OnDrawHint;
    virtual void DoGetNodeHintSize(PVirtualNode Node, TColumnIndex Column, RECT& R);
    virtual void DoDrawHint(TCanvas& Canvas, PVirtualNode Node, const RECT& R, TColumnIndex Column);
    // The font of a cell's text on Canvas, for measuring and for its tooltip: the tree's Font,
    // which a tree that shows texts lets its owner change.
    virtual void PrepareCellFont(TCanvas& Canvas, PVirtualNode Node, TColumnIndex Column);
    // Whether the owner sizes and draws the node hints; a tree that shows texts draws its own.
    virtual bool OwnerDrawsHints() const { return true; }
    // The font, text rectangle (client coordinates) and text of a cell: the tree's Font, and
    // no text, unless the tree shows texts.
    virtual void GetTextInfo(PVirtualNode Node, TColumnIndex Column, TFont& CellFont, TVTRect& R,
                             std::wstring& Text);

    // Takes over Source's settings: the control's and the tree's properties, options and
    // colours, not its nodes, node data size or event handlers (VTAssign.cpp).
    virtual void Assign(TCustomVirtualDrawTree& Source);

    // ---- Both sides' properties ----
    bool Enabled() const { return TControl::Enabled(); }
    void SetEnabled(bool Value) override;
    int32_t DoGetNodeWidth(PVirtualNode Node, TColumnIndex Column) override;
    // The images a cell shows before its text, for hit tests and the band.
    int32_t GetHitImageWidth(PVirtualNode Node, TColumnIndex Column, TVTHitImage Image) override;
    int32_t ImagesWidth(PVirtualNode Node, TColumnIndex Column) override;

    // ---- TVTWindow ----
    bool HandleAllocated() const override { return handle_ != nullptr; }
    bool Visible() const override { return TControl::Visible(); }
    int32_t ClientWidth() const override;
    int32_t ClientHeight() const override;
    void Invalidate() override;
    void InvalidateRect(const TVTRect& R, bool Erase) override;
    void UpdateWindow() override;
    void InvalidateHeader() override;
    TVTRect HeaderArea() override;
    void InvalidateHeaderArea(const TVTRect& R) override;
    void UpdateScrollBars(bool DoRepaint) override;
    void ScrollContent(int32_t DeltaX, int32_t DeltaY, const TVTRect* ClipRect) override;
    void HotTrackAtCursor() override;
    bool HorizontalScrollBarShown() const override;
    int32_t HorizontalScrollBarHeight() const override;
    void SetRedraw(bool On) override;
    void RecreateWindow() override;
    // Also the class library's WM_THEMECHANGED hook: the tree takes that message itself
    // (VTControlMessages.cpp), so this only ever sends it.
    void ThemeChanged() override;
    void SetOLEDropTarget(bool Registered) override;
    void PrepareBitmaps(bool Buttons, bool Lines) override;
    void StartTimer(int Id, uint32_t Milliseconds) override;
    void StopTimer(int Id) override;
    void FlushClipboard() override;
    void FinishCancelledEdit() override;
    // Animation steps on the screen's pixels (VTAnimationWindow.cpp).
    void CancelHint() override;
    void ScrollToggleArea(int32_t Top, int32_t DeltaY) override;
    void ScrollColumnArea(int32_t Left, int32_t DeltaX) override;
    bool ApplicationTerminating() const override;

  protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void DestroyingWnd() override;
    void WndProc(TMessage& Message) override;
    void Paint() override;

    // ---- Header and non-client area: see the header section below ----

    // ---- Mouse (VTMouseMessages.cpp) ----
    bool TreeMouseMessage(TMessage& Message);
    // The wheel after OnMouseWheel left it: the model scrolls by lines or pages.
    bool MouseWheel(TShiftState Shift, int WheelDelta, POINT ScreenPos) override;
    // The horizontal wheel after OnMouseHWheel left it: the model scrolls sideways.
    bool MouseHWheel(TShiftState Shift, int WheelDelta, POINT ScreenPos) override;
    // The click handling's questions to the window and its actions on it.
    bool DragAutomatic() override;
    bool HasInputFocus() override;
    void TakeInputFocus() override;
    void CaptureMouse(bool Capture) override;
    bool HasPopupMenu(PVirtualNode Node, TColumnIndex Column, TVTPoint Position) override;
    int32_t SystemDragThreshold() override;
    // The tree arms its drags itself, from its click handling.
    void BeginAutoDrag() override {}
    // A class-library drag of the tree ended, however it ended: the click it began with ends
    // as a click does, once.
    void DoEndDrag(TComponent* Target, int X, int Y) override;

  public:
    // dtVCL arms the class library's drag; dtOLE the tree's own.
    void BeginDrag(bool Immediate, int Threshold = -1) override;
    bool Dragging() const override;
    TVTColor TreeColor() const override { return Color(); }
    int32_t TreeWidth() const override { return Width(); }
    // The row under the mouse shows this cursor with toHotTrack (crDefault: the tree's own).
    TCursor HotCursor() const { return hotCursor_; }
    void SetHotCursor(TCursor Value) { hotCursor_ = Value; }
    // WM_SETCURSOR over the client area while no screen cursor overrides: the handler may
    // change the cursor the tree chose (its Cursor, or HotCursor over the hot row).
    std::function<void(TBaseVirtualTree* Sender, TCursor& Cursor)> OnGetCursor;
    virtual void DoGetCursor(TCursor& Cursor);

  protected:
    // ---- Keyboard (VTKeysMessages.cpp) ----
    bool TreeKeyMessage(TMessage& Message);
    // The key path's last step: OnKeyDown has seen the key; then the tree's keys.
    void KeyDown(WORD& Key, TShiftState Shift) override;
    // OnGetPopupMenu for the node and then its ancestors while the handler asks the parent.
    TPopupMenu* DoGetPopupMenu(PVirtualNode Node, TColumnIndex Column, POINT Position);
    bool wantTabs_ = false;
    // The applications key is down: its press opened the menu already.
    bool appsKeyDown_ = false;

  public:
    // Tab moves between cells instead of to the next control (WM_GETDLGCODE).
    bool WantTabs() const { return wantTabs_; }
    void SetWantTabs(bool Value) { wantTabs_ = Value; }
    // The context menu of a node's cell; none: the control's PopupMenu.
    std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node, TColumnIndex Column,
                       POINT Position, bool& AskParent, TPopupMenu*& PopupMenu)>
        OnGetPopupMenu;
    // Shows the context menu of Node's cell at a client point.
    void DoPopupMenu(PVirtualNode Node, TColumnIndex Column, TVTPoint Position) override;
    int32_t ControlHelpContext() override;
    void ShowHelp(int32_t Context) override;

  protected:
    // ---- Scrolling (VTScrollMessages.cpp) ----
    bool TreeScrollMessage(TMessage& Message);
    // Wheel panning: the anchor window, the capture and timer 4.
    void StartWheelPanning(TVTPoint Position);
    void StopWheelPanning() override;
    // The cursor during panning: which way the content moves from the anchor.
    void UpdatePanningCursor(int32_t X, int32_t Y);

    // ---- Drags over the tree (VTDragTarget.cpp) ----
  public:
    // A drag over the tree, the class library's or an OLE drag (VTOleDrag.cpp): OnDragOver
    // decides (Accept preset false), OnDragDrop receives the drop. They stand in for the
    // class library's events of the same names and add the drop mode and the effect.
    std::function<void(TBaseVirtualTree* Sender, TComponent* Source, TVTShiftState Shift,
                       TDragState State, POINT Pt, TVTDropMode Mode, uint32_t& Effect,
                       bool& Accept)>
        OnDragOver;
    std::function<void(TBaseVirtualTree* Sender, TComponent* Source, IDataObject* DataObject,
                       const std::vector<CLIPFORMAT>& Formats, TVTShiftState Shift, POINT Pt,
                       uint32_t& Effect, TVTDropMode Mode)>
        OnDragDrop;
    TVTDropMode LastDropMode() const { return lastDropMode_; }
    uint32_t AutoExpandDelay() const { return autoExpandDelay_; }
    void SetAutoExpandDelay(uint32_t Value) { autoExpandDelay_ = Value; }
    // The effect to offer a drag from Source with the keys Shift: copy from elsewhere, move
    // within the tree, changed by Ctrl, Shift and Alt as the system's drags are.
    virtual uint32_t SuggestDropEffect(TComponent* Source, TVTShiftState Shift, POINT Pt,
                                       uint32_t AllowedEffects);

  protected:
    // A drag moving over client point Pt: finds the drop target and its mode, the effect,
    // and asks OnDragOver.
    bool DragOver(TComponent* Source, TVTShiftState Shift, TDragState State, POINT Pt,
                  uint32_t& Effect);
    // A drag entering at Pt: the effect, then OnDragOver decides; only a drag it accepts
    // takes the drop target and mode found by the same rule as a move.
    bool DragEnter(TComponent* Source, TVTShiftState Shift, POINT Pt, uint32_t& Effect);
    // A drag leaving: the drop target goes at once, and OnDragOver hears it with no source
    // and the point (0, 0).
    void DragLeave();
    virtual bool DoDragOver(TComponent* Source, TVTShiftState Shift, TDragState State, POINT Pt,
                            TVTDropMode Mode, uint32_t& Effect);
    // DataObject and Formats (what it offers) are those of an OLE drop, null and empty for
    // a class-library drop.
    virtual void DoDragDrop(TComponent* Source, IDataObject* DataObject,
                            const std::vector<CLIPFORMAT>& Formats, TVTShiftState Shift, POINT Pt,
                            uint32_t& Effect, TVTDropMode Mode);

    // ---- Painting (VTPaintMessages.cpp, VTPaint*.cpp) ----
    bool TreePaintMessage(TMessage& Message);
    // The window's paint: the canvas's clip rectangle, moved into tree coordinates.
    void PaintWindow(TCanvas& Canvas, TVTInternalPaintOptions Options);
    virtual void DoPaintNode(const TVTPaintInfo& PaintInfo);
    virtual void DoBeforePaint(TCanvas& Canvas);
    virtual void DoAfterPaint(TCanvas& Canvas);
    virtual bool DoBeforeItemPaint(TCanvas& Canvas, PVirtualNode Node, const RECT& ItemRect);
    virtual void DoAfterItemPaint(TCanvas& Canvas, PVirtualNode Node, const RECT& ItemRect);
    virtual void DoBeforeItemErase(TCanvas& Canvas, PVirtualNode Node, const RECT& ItemRect,
                                   TColor& Color, TItemEraseAction& EraseAction);
    virtual void DoAfterItemErase(TCanvas& Canvas, PVirtualNode Node, const RECT& ItemRect);
    virtual void DoBeforeCellPaint(TCanvas& Canvas, PVirtualNode Node, TColumnIndex Column,
                                   const RECT& CellRect);
    virtual void DoAfterCellPaint(TCanvas& Canvas, PVirtualNode Node, TColumnIndex Column,
                                  const RECT& CellRect);
    virtual bool DoPaintBackground(TCanvas& Canvas, const RECT& R);
    virtual void DoGetImageIndex(PVirtualNode Node, TVTImageKind Kind, TColumnIndex Column,
                                 bool& Ghosted, int32_t& Index);
    // The tree line codes of a row, one per indentation level; returns how many nodes on
    // the node's path are selected.
    int DetermineLineImage(PVirtualNode Node, std::vector<uint8_t>& LineImage);
    virtual void DoGetLineStyle(std::array<uint16_t, 8>& Bits);
    virtual void DoPaintDropMark(TCanvas& Canvas, PVirtualNode Node, const RECT& R);
    // The non-client border (window coordinates): the themed client edge, the bevel and the
    // border ring; the header's WM_NCPAINT calls it after painting the header.
    void PaintBorder(HDC DC);
    // How far the bevel and the border ring reach in from each side of the window's edge.
    RECT FrameInsets() const;
    // A frame property changed: the client area is computed and the frame painted again.
    void FrameSettingChanged();
    // Tints the part of SelectionRect inside TargetRect (moved right by WindowOrgX) of the
    // canvas's 32-bit DIB, or draws a dotted frame where blending is off.
    void PaintSelectionRectangle(TCanvas& Target, int WindowOrgX, const RECT& SelectionRect,
                                 RECT TargetRect);

    void Notification(TComponent* Component, TOperation Operation) override;

    // ---- Component and window messages (VTControlMessages.cpp) ----
    bool TreeControlMessage(TMessage& Message);
    // CM_HINTSHOW: whether a hint shows for the point in Info, and which; 0 shows one.
    LRESULT HintShow(THintInfo& Info);
    // CM_HINTSHOWPAUSE: tooltips follow the mouse at once.
    void HintShowPause(int& Pause);
    // Closes and reopens the theme data after the theme or toThemeAware changed.
    void UpdateThemes();

    // The drop mode of the drop target node, kept by the drag target code.
    TVTDropMode lastDropMode_ = TVTDropMode::dmNowhere;

  private:
    struct TPaintCycle;
    void PaintRow(TPaintCycle& Cycle);
    void PaintCells(TPaintCycle& Cycle, const RECT& R);
    void PrepareCell(TVTPaintInfo& Info, const RECT& InnerRect);
    void ClearNodeBackground(TPaintCycle& Cycle, const RECT& R);
    void PaintBelowRows(TPaintCycle& Cycle);
    // Below the rows: each visible column's strip of Area (bitmap pixels, starting at the
    // tree's WindowLeft) in its own colour.
    void PaintColumnStrips(TCanvas& Canvas, int WindowLeft, const RECT& Area);
    void DrawDottedLine(TCanvas& Canvas, TColor Color, int Left, int Top, int Right, int Bottom);
    bool TreeFocused();
    // Covers R of Target with copies of the background picture; Origin is the absolute tree
    // position of Target's logical (0, 0), so the tiles stay put wherever a paint starts.
    void TileBackground(TCanvas& Target, POINT Origin, const RECT& R);
    // Tree lines, the expand button and the images (VTPaintLines.cpp).
    bool HasVisibleNextSibling(PVirtualNode Node) const;
    int VerticalAlignment(PVirtualNode Node) const;
    // Under lmBands the codes are first turned into band borders (a copy, so the cycle's
    // codes stay for the next row).
    void PaintTreeLines(const TVTPaintInfo& Info, int VAlign, std::vector<uint8_t> LineImage);
    bool ShowsButton(PVirtualNode Node);
    void PaintNodeButton(TCanvas& Canvas, PVirtualNode Node, int X, int Y);
    void PlaceImages(TVTPaintInfo& Info, int VAlign, bool MainColumn);
    void PaintImage(const TVTPaintInfo& Info, TVTImageInfoIndex Slot, bool DoOverlay);
    // The check box: the theme's button parts when themes are in use, else the check images.
    void PaintCheckImage(const TVTPaintInfo& Info);
    // DoGetNodeWidth measuring on Canvas (the row's while painting).
    int32_t NodeWidthOn(TCanvas* Canvas, PVirtualNode Node, TColumnIndex Column);

    void HookImageList(TImageList*& Field, TChangeLink& Link, TImageList* Value);
    void ImageListChanged();

    // The tree's part of a hint (VTHints.cpp).
    LRESULT HeaderHintShow(THintInfo& Info);
    LRESULT NodeHintShow(THintInfo& Info);
    bool HintAllowed();
    TVTHintMode hintMode_ = TVTHintMode::hmDefault;
    THintAnimationType hintAnimation_ = THintAnimationType::hatSystemDefault;
    TVTHintData hintData_; // handed to the hint window

    TVTGlobals::TReference globals_;
    std::unique_ptr<TVTColors> colors_;
    TImageList* images_ = nullptr;
    TImageList* stateImages_ = nullptr;
    TImageList* customCheckImages_ = nullptr;
    TChangeLink imagesLink_, stateImagesLink_, customCheckImagesLink_;
    TCheckImageKind checkImageKind_ = TCheckImageKind::ckLightCheck;
    TBitmap background_;
    TBevelKind bevelKind_ = TBevelKind::bkNone;
    TBevelCut bevelInner_ = TBevelCut::bvRaised;
    TBevelCut bevelOuter_ = TBevelCut::bvLowered;
    TBevelEdges bevelEdges_{TBevelEdge::beLeft, TBevelEdge::beTop, TBevelEdge::beRight,
                            TBevelEdge::beBottom};
    int bevelWidth_ = 1;
    int borderWidth_ = 0;
    TVTDrawSelectionMode drawSelectionMode_ = TVTDrawSelectionMode::smDottedRectangle;
    TBitmap plusBM_, minusBM_;
    HBRUSH dottedBrush_ = nullptr;
    TThemeData treeTheme_, buttonTheme_;
    bool useThemes_ = false;
    bool paintFocused_ = false; // the focus as it was when the running paint began

    // ---- Header (VTHeaderMessages.cpp; VTHeaderPaint.*, VTDragImage.* draw it) ----
  public:
    // Header events; X and Y are header pixels (x as in the client area, y from the
    // header's top). A double click fires OnHeaderDblClick and then OnHeaderClick with
    // ssDouble in Shift (the release after it fires no click).
    using THeaderMouseEvent = std::function<void(TVTHeader* Sender, TColumnIndex Column,
                                                 TMouseButton Button, TShiftState Shift, int X,
                                                 int Y)>;
    THeaderMouseEvent OnHeaderClick;     // press and release on one column (WM_*BUTTONUP)
    THeaderMouseEvent OnHeaderDblClick;  // WM_NC*BUTTONDBLCLK
    THeaderMouseEvent OnHeaderMouseDown; // WM_NC*BUTTONDOWN
    THeaderMouseEvent OnHeaderMouseUp;   // WM_NC*BUTTONUP, or WM_*BUTTONUP while captured
    std::function<void(TVTHeader* Sender, TShiftState Shift, int X, int Y)>
        OnHeaderMouseMove; // WM_NCMOUSEMOVE
    std::function<void(TVTHeader* Sender, TColumnIndex Column, bool& Allowed)>
        OnHeaderDragging; // a column drag passes the drag threshold
    std::function<void(TVTHeader* Sender, TColumnIndex Column, int32_t OldPosition)>
        OnHeaderDragged; // a dragged column was dropped at a new place
    std::function<void(TVTHeader* Sender, TColumnIndex Column, POINT DropPosition)>
        OnHeaderDraggedOut; // a dragged column was released off the header (screen point)
    std::function<void(TVTHeader* Sender, TCanvas& HeaderCanvas, const TVirtualTreeColumn& Column,
                       const RECT& R, bool Hover, bool Pressed, TVTDropMarkMode DropMark)>
        OnHeaderDraw; // WM_NCPAINT: a vsOwnerDraw column under hoOwnerDraw
    std::function<void(TVTHeader* Sender, HCURSOR& Cursor)> OnGetHeaderCursor; // WM_SETCURSOR
    // The header's font; a change repaints the header.
    TFont& HeaderFont() { return headerFont_; }
    // The columns' pictures (ImageIndex), shown with hoShowImages; not owned, followed
    // through a change link and forgotten when freed.
    TImageList* HeaderImages() const { return headerImages_; }
    void SetHeaderImages(TImageList* Value);
    // The header of Source copied whole: its settings and columns, its font and popup menu.
    void AssignHeader(TCustomVirtualDrawTree& Source);
    // The header band in window pixels: above the client area, across it and the vertical
    // scroll bar; empty while the header is hidden or there is no window.
    RECT HeaderRect();
    // The header's corner above a vertical scroll bar on the left (window coordinates);
    // empty without one.
    RECT LeftScrollBarCorner();
    // Paints the header area R (header pixels) onto DC at R's place; columns start at HOffset.
    void PaintHeader(HDC DC, const RECT& R, int HOffset);
    void RecalculateHeader() override;
    TVTDragImage& HeaderDragImage() { return headerDragImage_; }
    // Pops up on a right click on the header, with this tree as its popup component; not
    // owned, forgotten when freed.
    TPopupMenu* HeaderPopupMenu() const { return headerPopupMenu_; }
    void SetHeaderPopupMenu(TPopupMenu* Value);
    static HCURSOR HeaderSplitCursor();

  protected:
    bool TreeHeaderMessage(TMessage& Message);
    void NCCalcSize(RECT& Client) override;
    void NCHitTest(POINT P, LRESULT& Result) override;
    void PaintNonClient(TCanvas& Canvas) override;
    // With hoShowHint the header's columns show their hints under the mouse.
    bool NonClientHints() override;
    // The header's event firers; each passes the header as Sender. X and Y as for the events.
    virtual void DoHeaderDraw(TCanvas& HeaderCanvas, const TVirtualTreeColumn& Column,
                              const RECT& R, bool Hover, bool Pressed, TVTDropMarkMode DropMark);
    virtual void DoGetHeaderCursor(HCURSOR& Cursor);
    virtual void DoHeaderClick(TColumnIndex Column, TMouseButton Button, TShiftState Shift, int X,
                               int Y);
    virtual void DoHeaderDblClick(TColumnIndex Column, TMouseButton Button, TShiftState Shift,
                                  int X, int Y);
    virtual void DoHeaderDragged(TColumnIndex Column, int32_t OldPosition);
    virtual void DoHeaderDraggedOut(TColumnIndex Column, POINT DropPosition);
    // Whether Column may be dragged (OnHeaderDragging, allowed without a handler).
    virtual bool DoHeaderDragging(TColumnIndex Column);
    virtual void DoHeaderMouseDown(TColumnIndex Column, TMouseButton Button, TShiftState Shift,
                                   int X, int Y);
    virtual void DoHeaderMouseMove(TShiftState Shift, int X, int Y);
    virtual void DoHeaderMouseUp(TColumnIndex Column, TMouseButton Button, TShiftState Shift, int X,
                                 int Y);

  private:
    POINT HeaderPoint(POINT Screen);
    bool InHeader(POINT P);
    TColumnIndex HeaderColumnAt(POINT P);
    void SetHeaderMark(TColumnIndex& Mark, TColumnIndex Value);
    // The column at P becomes the pressed one when it takes clicks, else none is pressed.
    void AdjustDownColumn(POINT P);
    // The left button went down on the header and is held: the pressed mark follows it.
    bool HeaderPressHeld();
    void HeaderButtonDown(TMouseButton Button, POINT P);
    void HeaderButtonUp(TMouseButton Button, POINT P);
    void HeaderDoubleClick(TMouseButton Button, POINT P);
    void HeaderHandleClick(TMouseButton Button, POINT P);
    void HeaderMouseMove(POINT P, bool Captured);
    void HeaderHoverTimer();
    bool HeaderSetCursor(TMessage& Message);
    void CancelHeaderInteraction();
    void HeaderPrepareDrag(TColumnIndex Column);
    bool HeaderDragTo(POINT P, POINT Screen);
    // Ends a column drag: the column moves to the drop place when P lies on the header, else
    // OnHeaderDraggedOut fires. CancelHeaderDrag ends it in place and names the column.
    void EndHeaderDrag(POINT P);
    TColumnIndex CancelHeaderDrag();

    TFont headerFont_;
    TThemeData headerTheme_;
    // Made for the header at the first paint, and again for one that GetHeaderClass replaced.
    std::unique_ptr<TVTHeaderPainter> headerPainter_;
    TVTDragImage headerDragImage_;
    TPopupMenu* headerPopupMenu_ = nullptr;
    bool headerPressed_ = false; // a left press on the header not yet released
    TImageList* headerImages_ = nullptr;
    TChangeLink headerImagesLink_;

  private:
    // Mouse, scrolling and drags (VTMouseMessages.cpp, VTScrollMessages.cpp,
    // VTDragTarget.cpp).
    void PressButton(const TMessage& Message, TVTMouseButton Button, bool DoubleClick);
    void ReleaseButton(TVTMouseButton Button, POINT At, TVTShiftState Shift);
    void TreeMouseMove(int32_t X, int32_t Y);
    void MoveBand(int32_t X, int32_t Y);
    void ScrollTimerTick();
    bool TreeSetCursor(TMessage& Message);
    void CancelMouseModes();
    void VCLDragStarted();
    POINT CursorClientPos();
    void UpdateScrollBar(bool Horizontal, bool DoRepaint) override;
    // toShowBackground with a picture to tile.
    bool ShowsBackground() const {
        return TreeOptions().PaintOptions().Contains(TVTPaintOption::toShowBackground) &&
               !background_.Empty();
    }
    // Moves the child windows (an in-place editor) by the scroll deltas.
    void MoveChildren(int32_t DeltaX, int32_t DeltaY);
    bool TreeDragMessage(TMessage& Message);
    TVTDropMode DropTargetAt(POINT Pt, PVirtualNode& Node);
    void MoveDropTarget(PVirtualNode Node, TVTDropMode Mode);
    void ExpandTimerExpired();

    TVTMouseButton pressButton_ = TVTMouseButton::mbLeft; // the button of the last press
    TCursor hotCursor_ = crDefault;
    HCURSOR panningCursor_ = nullptr; // shared, loaded from the resources
    HWND panningWindow_ = nullptr;    // marks the anchor while panning; owned by the tree's window
    uint32_t autoExpandDelay_ = 1000;
    bool updatingScrollBars_ = false;
    bool scrollBarsAgain_ = false; // a bar changed the client area during an update

    // ---- OLE drag and drop and the clipboard (VTOleDrag.cpp, VTClipboard.cpp) ----
  public:
    // The class the clipboard format registry knows this tree by.
    virtual const TVTTreeClass& TreeClass() const { return CustomVirtualDrawTreeClass; }
    // What data objects carry to name this tree (VTTreeReference.h).
    uint64_t ReferenceToken() const { return referenceToken_; }
    // The tree's chosen clipboard format names; only formats its class may offer get in.
    TClipboardFormats& ClipboardFormats() { return clipboardFormats_; }
    void SetClipboardFormats(const std::vector<std::string>& Names) {
        clipboardFormats_.Assign(Names);
    }
    TVTDragOperations DragOperations() const { return dragOperations_; }
    void SetDragOperations(TVTDragOperations Value) { dragOperations_ = Value; }
    // The effects of DragOperations; all three for an empty set.
    uint32_t GetAllowedDropEffects() const;
    TVTNodeAttachMode DefaultPasteMode() const { return defaultPasteMode_; }
    void SetDefaultPasteMode(TVTNodeAttachMode Value) { defaultPasteMode_ = Value; }

    // Formats the owner adds to the tree's own for its data objects.
    std::function<void(TBaseVirtualTree* Sender, std::vector<FORMATETC>& Formats)>
        OnGetUserClipboardFormats;
    // Renders a format the tree does not render itself; Result is preset to E_FAIL.
    std::function<void(TBaseVirtualTree* Sender, const FORMATETC& FormatEtc, STGMEDIUM& Medium,
                       bool ForClipboard, HRESULT& Result)>
        OnRenderOLEData;
    // Supplies the data object for a drag or the clipboard; left empty, the tree makes its own.
    std::function<void(TBaseVirtualTree* Sender, TComPtr<IDataObject>& DataObject)>
        OnCreateDataObject;

    // The formats this tree's data objects offer: the registry's for its class, then the
    // owner's.
    std::vector<FORMATETC> GetNativeClipboardFormats();
    // A data object for a drag (ClipboardUse false) or the clipboard.
    TComPtr<IDataObject> CreateDataObject(bool ClipboardUse);
    // Produces a format of this tree's data object; the tree's own native format, else the
    // owner's OnRenderOLEData.
    virtual HRESULT RenderOLEData(const FORMATETC& FormatEtc, STGMEDIUM& Medium, bool ForClipboard);
    // The tree of this process whose data object this is; null for data of another process
    // or of another kind of source.
    static TCustomVirtualDrawTree* GetTreeFromDataObject(IDataObject* DataObject);
    // Supplies the tree's drag manager when it is first needed; left empty, the tree makes
    // its own.
    std::function<void(TBaseVirtualTree* Sender, TComPtr<TVTDragManager>& DragManager)>
        OnCreateDragManager;
    // The drag manager, made on first use (DoCreateDragManager).
    TVTDragManager& DragManager();
    virtual TComPtr<TVTDragManager> DoCreateDragManager();
    bool OLEDropActive() override;

    // A drag over the tree, from the drag manager (screen points, OLE key states).
    void OLEDragEnter(DWORD KeyState, POINT Screen, DWORD& Effect);
    void OLEDragOver(TCustomVirtualDrawTree* Source, DWORD KeyState, POINT Screen, DWORD& Effect);
    void OLEDragLeave(TCustomVirtualDrawTree* Source);
    HRESULT OLEDragDrop(TCustomVirtualDrawTree* Source, IDataObject* DataObject, DWORD KeyState,
                        POINT Screen, DWORD& Effect);
    // The picture that follows the mouse while this tree's rows are dragged.
    TVTDragImage& TreeDragImage() { return treeDragImage_; }
    // Repaints R of this tree (client coordinates) at once while Tree's drag image lies over
    // it: what the image covers is painted into the image's saved background, the rest on
    // the screen; UpdateNCArea repaints the frame too.
    void UpdateWindowAndDragImage(TCustomVirtualDrawTree& Tree, RECT R, bool UpdateNCArea,
                                  bool ReshowDragImage);

    // A data object this tree put on the clipboard has left it (replaced, flushed, or freed
    // by the clipboard): its nodes lose their marks. Another holder may keep it alive.
    void ClipboardDataReleased(IDataObject* DataObject);
    // A freed node also leaves the rows of the running drag.
    void DoFreeNode(PVirtualNode Node) override;

    // ---- Clipboard (VTClipboard.cpp; WM_CUT, WM_COPY, WM_PASTE) ----
    // The selected nodes go on the OLE clipboard, marked until it lets them go; a cut moves
    // them when they are pasted.
    virtual void CopyToClipboard();
    virtual void CutToClipboard();
    // Inserts the clipboard's nodes at the focused node with DefaultPasteMode; whether any
    // came. EVirtualTreeError 2007 when the clipboard cannot be read, and the stream's errors
    // for broken node data.
    virtual bool PasteFromClipboard();
    // Inserts the nodes a data object carries at TargetNode (nil: the root). Optimized: the
    // source tree (of this process) gives its own nodes, moved, instead of the data's copy.
    bool ProcessOLEData(TCustomVirtualDrawTree* Source, IDataObject* DataObject,
                        PVirtualNode TargetNode, TVTNodeAttachMode Mode, bool Optimized);
    // The standard edit actions: cut, copy and paste as the clipboard messages, delete the
    // selected nodes, select all nodes; enabled by the selection and the clipboard.
    bool ExecuteAction(TBasicAction& Action) override;
    bool UpdateAction(TBasicAction& Action) override;

  protected:
    // The tree's own drag of its selected rows, from the mouse point P (client coordinates):
    // runs the system's drag loop.
    virtual void DoDragging(POINT P);
    bool TreeOLEMessage(TMessage& Message);
    // The owner's formats after the tree's own (OnGetUserClipboardFormats).
    virtual void DoGetUserClipboardFormats(std::vector<FORMATETC>& Formats);
    // A format the tree does not render itself: OnRenderOLEData, E_FAIL without a handler.
    virtual HRESULT DoRenderOLEData(const FORMATETC& FormatEtc, STGMEDIUM& Medium,
                                    bool ForClipboard);

  private:
    void PrepareTreeDragImage(POINT HotSpot, IDataObject* DataObject);
    // The drag image of Source to draw over this tree; none when the system draws it.
    TVTDragImage* SourceDragImage(TCustomVirtualDrawTree* Source);
    void PutNodesOnClipboard(uint32_t PendingState);
    // "Virtual Tree Data" of the cut/copy set (clipboard) or the selection (drags).
    HRESULT RenderNativeData(const FORMATETC& FormatEtc, STGMEDIUM& Medium, bool ForClipboard);
    bool MoveNodesFrom(TCustomVirtualDrawTree& Source, PVirtualNode TargetNode,
                       TVTNodeAttachMode Mode);
    // Limit: the most bytes of node data taken (data of another program is bounded).
    bool CopyNodesFrom(IDataObject* DataObject, PVirtualNode TargetNode, TVTNodeAttachMode Mode,
                       uint64_t Limit);
    // Empties the clipboard of this tree's data, revokes the drop target and leaves the
    // registry of live trees.
    void ReleaseOLE();
    // The window procedure's handlers by concern, after the OLE drag's paint wrapping.
    void DispatchTreeMessage(TMessage& Message);

    uint64_t referenceToken_ = 0;
    TClipboardFormats clipboardFormats_{[this]() -> const TVTTreeClass& { return TreeClass(); }};
    TVTDragOperations dragOperations_{TVTDragOperation::doCopy, TVTDragOperation::doMove};
    TVTNodeAttachMode defaultPasteMode_ = TVTNodeAttachMode::amAddChildLast;
    TComPtr<TVTDragManager> dragManager_;
    TVTDragImage treeDragImage_;
    // The data object this tree last put on the clipboard; it clears this when it goes.
    IDataObject* clipboardData_ = nullptr;
    // The dragged nodes went by a move inside this process: the drag's end deletes nothing.
    bool dragNodesMoved_ = false;
    // The rows of the running drag of this tree's own; a row freed meanwhile leaves it.
    std::vector<PVirtualNode> dragSelection_;
};

class TVirtualDrawTree : public TCustomVirtualDrawTree {
  public:
    using TCustomVirtualDrawTree::TCustomVirtualDrawTree;
};
