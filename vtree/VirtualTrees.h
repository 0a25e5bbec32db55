#pragma once
// TBaseVirtualTree: the tree control's node model. It holds no data of its own: a tree of
// fixed-layout node records (VTNode.h), each followed by the owner's record, and asks its
// owner through events for everything else. The owner constructs its record in OnInitNode
// and destroys it in OnFreeNode; the tree only zeroes and frees the block.
//
// The model is portable. Drawing and window side effects go to a TVTWindow once one is
// attached; until then they wait. A shared worker thread (VTWorker.h) builds the position
// cache; every change of the node structure takes the tree back from it first. Everything
// else runs on the GUI thread.
//
// The implementation is split by subject: VirtualTrees.cpp (life, nodes and counts),
// VTTraversal.cpp, VTStructure.cpp (insert, delete, move, update bracket), VTSelection.cpp
// (selection and focus), VTSort.cpp, VTCache.cpp (position cache, hit test, display
// rectangles, offsets), VTFirers.cpp and VTProperties.cpp.
#include "vtree/VTErrors.h"
#include "vtree/VTHeader.h"
#include "vtree/VTHitTest.h"
#include "vtree/VTMouse.h"
#include "vtree/VTNode.h"
#include "vtree/VTOptions.h"
#include "vtree/VTScroll.h"
#include "vtree/VTTypes.h"
#include "vtree/VTWindow.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TStream;
class TWorkerThread;
class IVTEditLink; // the in-place editor's link, defined with the editor

// What OnInitNode may ask for a new node.
enum class TVirtualNodeInitState : uint8_t {
    ivsDisabled,
    ivsExpanded,
    ivsHasChildren,
    ivsMultiline,
    ivsSelected
};
using TVirtualNodeInitStates = TVTSet<TVirtualNodeInitState>;

enum class TVTButtonFillMode : uint8_t { fmTreeColor, fmWindowColor, fmShaded, fmTransparent };
enum class TVTButtonStyle : uint8_t { bsRectangle, bsTriangle };
enum class TVTLineMode : uint8_t { lmNormal, lmBands };
enum class TVTLineStyle : uint8_t { lsCustomStyle, lsDotted, lsSolid };
enum class TVTNodeAlignment : uint8_t { naFromBottom, naFromTop, naProportional };
// Which nodes an incremental search looks at, in which direction and from where.
enum class TVTIncrementalSearch : uint8_t { isAll, isNone, isInitializedOnly, isVisibleOnly };
enum class TVTSearchDirection : uint8_t { sdForward, sdBackward };
enum class TVTSearchStart : uint8_t { ssAlwaysStartOver, ssLastHit, ssFocusedNode };
enum class TVTBorderStyle : uint8_t { bsNone, bsSingle };
enum class TVTDragImageKind : uint8_t { diComplete, diMainColumnOnly, diNoImage };
// What follows a change of the scroll offsets: the header repainted, the scroll bars
// repainted, the client's pixels scrolled, the scroll bars updated.
enum class TVTScrollUpdateOption : uint8_t {
    suoRepaintHeader,
    suoRepaintScrollBars,
    suoScrollClientArea,
    suoUpdateNCArea
};
using TVTScrollUpdateOptions = TVTSet<TVTScrollUpdateOption>;
inline constexpr TVTScrollUpdateOptions DefaultScrollUpdateFlags{
    TVTScrollUpdateOption::suoRepaintHeader, TVTScrollUpdateOption::suoRepaintScrollBars,
    TVTScrollUpdateOption::suoScrollClientArea, TVTScrollUpdateOption::suoUpdateNCArea};

// Timer ids of the tree window.
constexpr int ExpandTimer = 1;
constexpr int EditTimer = 2;
constexpr int HeaderTimer = 3;
constexpr int ScrollTimer = 4;
constexpr int ChangeTimer = 5;
constexpr int StructureChangeTimer = 6;
constexpr int SearchTimer = 7;

// One entry per this many visible nodes in the position cache.
constexpr uint32_t CacheThreshold = 2000;

// Sorts node references (pointer-sized) in List[L..R] by address, unsigned.
void QuickSortPointers(void** List, int L, int R);

struct TCacheEntry {
    PVirtualNode Node;
    uint32_t AbsoluteTop;
};

class TBaseVirtualTree {
  public:
    TBaseVirtualTree();
    virtual ~TBaseVirtualTree();
    TBaseVirtualTree(const TBaseVirtualTree&) = delete;
    TBaseVirtualTree& operator=(const TBaseVirtualTree&) = delete;

    // The window side; null detaches. Attaching applies what waited for the window.
    void AttachWindow(TVTWindow* Window);
    bool HandleAllocated() const { return window_ && window_->HandleAllocated(); }

    // ---- Events (fired only when assigned) ----
    std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node)> OnChange;
    std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node)> OnChecked;
    std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node, TCheckState& NewState,
                       bool& Allowed)>
        OnChecking;
    std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node)> OnCollapsed;
    std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node, bool& Allowed)> OnCollapsing;
    std::function<void(TVTHeader* Sender, TColumnIndex Column)> OnColumnResize;
    std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node1, PVirtualNode Node2,
                       TColumnIndex Column, int& Result)>
        OnCompareNodes;
    std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node, TColumnIndex Column,
                       std::shared_ptr<IVTEditLink>& EditLink)>
        OnCreateEditor;
    std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node, TColumnIndex Column,
                       bool& Allowed)>
        OnDragAllowed;
    std::function<void(TBaseVirtualTree* Sender, TColumnIndex Column)> OnEditCancelled;
    std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node, TColumnIndex Column)> OnEdited;
    std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node, TColumnIndex Column,
                       bool& Allowed)>
        OnEditing;
    std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node)> OnExpanded;
    std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node, bool& Allowed)> OnExpanding;
    std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node, TColumnIndex Column)>
        OnFocusChanged;
    std::function<void(TBaseVirtualTree* Sender, PVirtualNode OldNode, PVirtualNode NewNode,
                       TColumnIndex OldColumn, TColumnIndex NewColumn, bool& Allowed)>
        OnFocusChanging;
    std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node)> OnFreeNode;
    std::function<void(TBaseVirtualTree* Sender, int32_t& NodeDataSize)> OnGetNodeDataSize;
    // F1 (WM_KEYDOWN): the help topic of a node, asked from the focused node up.
    std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node, TColumnIndex Column,
                       int32_t& HelpContext)>
        OnGetHelpContext;
    std::function<void(TBaseVirtualTree* Sender, PVirtualNode OldNode, PVirtualNode NewNode)>
        OnHotChange;
    std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node, uint32_t& ChildCount)>
        OnInitChildren;
    std::function<void(TBaseVirtualTree* Sender, PVirtualNode ParentNode, PVirtualNode Node,
                       TVirtualNodeInitStates& InitialStates)>
        OnInitNode;
    std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node)> OnNodeCopied;
    std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node, PVirtualNode Target,
                       bool& Allowed)>
        OnNodeCopying;
    std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node)> OnNodeMoved;
    std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node, PVirtualNode Target,
                       bool& Allowed)>
        OnNodeMoving;
    std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node)> OnResetNode;
    std::function<void(TBaseVirtualTree* Sender, int32_t DeltaX, int32_t DeltaY)> OnScroll;
    std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node, TChangeReason Reason)>
        OnStructureChange;
    std::function<void(TBaseVirtualTree* Sender, TVTUpdateState State)> OnUpdating;

    // ---- Node access ----
    static TBaseVirtualTree* TreeFromNode(PVirtualNode Node);
    PVirtualNode RootNode() const { return root_; }
    // The owner's record of a node: null for null or the root.
    void* GetNodeData(PVirtualNode Node) const;
    template <class T> T* GetNodeData(PVirtualNode Node) const {
        return static_cast<T*>(GetNodeData(Node));
    }
    // Reserves internal data in every node for a descendant tree class; returns its offset
    // from the node's start. Only before the first node exists.
    std::size_t AllocateInternalDataArea(std::size_t Size);
    uint32_t GetNodeLevel(PVirtualNode Node) const;
    bool HasAsParent(PVirtualNode Node, PVirtualNode PotentialParent) const;
    PVirtualNode GetVisibleParent(PVirtualNode Node) const;
    bool FullyVisible(PVirtualNode Node) const;
    // Every ancestor below the root is expanded and visible.
    bool VisiblePath(PVirtualNode Node) const;
    // Whether Node is the first (last) child of Parent with the visible flag.
    bool IsFirstVisibleChild(PVirtualNode Parent, PVirtualNode Node) const;
    bool IsLastVisibleChild(PVirtualNode Parent, PVirtualNode Node) const;
    uint32_t CountVisibleChildren(PVirtualNode Node) const;
    int CompareNodePositions(PVirtualNode Node1, PVirtualNode Node2) const;
    // 1 when Node1 is Node2's parent, else minus the levels to climb from Node1 until its
    // parent is Node2's parent.
    int32_t CountLevelDifference(PVirtualNode Node1, PVirtualNode Node2) const;
    uint32_t VisibleCount() const { return visibleCount_; }
    uint32_t TotalCount() const { return root_->TotalCount - 1; }

    // ---- Traversal (the Init walks initialise what they return) ----
    PVirtualNode GetFirst();
    PVirtualNode GetFirstNoInit() const;
    PVirtualNode GetNext(PVirtualNode Node);
    PVirtualNode GetNextNoInit(PVirtualNode Node) const;
    PVirtualNode GetPrevious(PVirtualNode Node);
    PVirtualNode GetPreviousNoInit(PVirtualNode Node) const;
    // The deepest last descendant of Node (nil: of the tree); nil when it has no children.
    PVirtualNode GetLast(PVirtualNode Node = nullptr);
    PVirtualNode GetLastNoInit(PVirtualNode Node = nullptr) const;
    PVirtualNode GetFirstChild(PVirtualNode Node);
    PVirtualNode GetLastChild(PVirtualNode Node);
    PVirtualNode GetLastChildNoInit(PVirtualNode Node) const;
    PVirtualNode GetNextSibling(PVirtualNode Node);
    PVirtualNode GetPreviousSibling(PVirtualNode Node);
    PVirtualNode GetFirstInitialized() const;
    PVirtualNode GetNextInitialized(PVirtualNode Node) const;
    PVirtualNode GetFirstVisible();
    PVirtualNode GetFirstVisibleNoInit() const;
    PVirtualNode GetNextVisible(PVirtualNode Node);
    PVirtualNode GetNextVisibleNoInit(PVirtualNode Node) const;
    PVirtualNode GetPreviousVisible(PVirtualNode Node);
    PVirtualNode GetPreviousVisibleNoInit(PVirtualNode Node) const;
    PVirtualNode GetLastVisible(PVirtualNode Node = nullptr);
    PVirtualNode GetLastVisibleNoInit(PVirtualNode Node = nullptr) const;
    PVirtualNode GetNextVisibleSibling(PVirtualNode Node);
    PVirtualNode GetPreviousVisibleSibling(PVirtualNode Node);
    PVirtualNode GetPreviousVisibleSiblingNoInit(PVirtualNode Node) const;
    PVirtualNode GetFirstVisibleChild(PVirtualNode Node);
    PVirtualNode GetLastVisibleChild(PVirtualNode Node);
    PVirtualNode GetLastVisibleChildNoInit(PVirtualNode Node) const;
    PVirtualNode GetFirstSelected();
    PVirtualNode GetNextSelected(PVirtualNode Node);
    PVirtualNode GetFirstCutCopy();
    PVirtualNode GetNextCutCopy(PVirtualNode Node);
    // Selected (or cut/copy-marked) nodes in tree order; with Resolve, nodes below a listed
    // node are left out.
    std::vector<PVirtualNode> GetSortedSelection(bool Resolve) const;
    std::vector<PVirtualNode> GetSortedCutCopySet(bool Resolve) const;

    // ---- Structure ----
    void InitNode(PVirtualNode Node);
    void InitChildren(PVirtualNode Node);
    PVirtualNode InsertNode(PVirtualNode Node, TVTNodeAttachMode Mode, void* UserData = nullptr);
    void DeleteNode(PVirtualNode Node);
    void DeleteChildren(PVirtualNode Node, bool ResetHasChildren = false);
    virtual void Clear();
    // Source (a node of this tree), or only its children, to a place at Target in this tree
    // or in another one (nil: this tree's root, as first child). Into another tree the nodes
    // are rebuilt there from their chunks and deleted here; OnNodeMoving asks this tree,
    // OnNodeMoved reports each moved node in the tree it went to.
    void MoveTo(PVirtualNode Source, PVirtualNode Target, TVTNodeAttachMode Mode,
                bool ChildrenOnly);
    // The same as a copy (VTTransfer.cpp): the receiving tree's OnNodeCopying may refuse each
    // new node, OnNodeCopied reports it. Returns the first new node, nil when none came.
    PVirtualNode CopyTo(PVirtualNode Source, PVirtualNode Target, TVTNodeAttachMode Mode,
                        bool ChildrenOnly);
    void ToggleNode(PVirtualNode Node);
    void SetChildCount(PVirtualNode Node, uint32_t NewCount);
    uint32_t RootNodeCount() const { return root_->ChildCount; }
    void SetRootNodeCount(uint32_t Value);
    void BeginUpdate();
    void EndUpdate();
    uint32_t UpdateCount() const { return updateCount_; }

    // ---- Sorting ----
    virtual void Sort(PVirtualNode Node, TColumnIndex Column, TSortDirection Direction,
                      bool DoInit = true);
    void SortTree(TColumnIndex Column, TSortDirection Direction, bool DoInit = true);

    // ---- Selection and focus ----
    bool Selected(PVirtualNode Node) const { return Node && HasStates(Node, nsSelected); }
    void SetSelected(PVirtualNode Node, bool Value);
    int32_t SelectedCount() const { return static_cast<int32_t>(selection_.size()) - marked_; }
    void AddToSelection(PVirtualNode Node);
    void RemoveFromSelection(PVirtualNode Node);
    void ClearSelection();
    PVirtualNode FocusedNode() const { return focusedNode_; }
    void SetFocusedNode(PVirtualNode Node);
    TColumnIndex FocusedColumn() const { return focusedColumn_; }
    void SetFocusedColumn(TColumnIndex Value);
    PVirtualNode HotNode() const { return hotNode_; }
    void SetHotNode(PVirtualNode Node);
    PVirtualNode DropTargetNode() const { return dropTargetNode_; }
    void SetDropTargetNode(PVirtualNode Node) { dropTargetNode_ = Node; }
    PVirtualNode RangeAnchor() const { return rangeAnchor_; }
    PVirtualNode LastClickedNode() const { return lastClickedNode_; }
    void SetLastClickedNode(PVirtualNode Node) { lastClickedNode_ = Node; }
    // Adds the nodes in one merge and reports one change: the node for one, else nil.
    void AddToSelection(const PVirtualNode* NewItems, int32_t Count);
    // The visible nodes from StartNode (nil: the first top-level node) to EndNode, in either
    // order; unless AddOnly they replace the selection.
    void SelectNodes(PVirtualNode StartNode, PVirtualNode EndNode, bool AddOnly);
    // Moves a Shift key range: the rows from the range anchor to StartNode (the old focus)
    // become the rows from the anchor to EndNode (the new focus); others keep their state.
    void ToggleSelection(PVirtualNode StartNode, PVirtualNode EndNode);
    // Every (visible) node; only under toMultiSelect.
    void SelectAll(bool VisibleOnly);
    void DeleteSelectedNodes();
    // The selection array as stored, for consistency checks: node addresses ascending; bit 0
    // marks the entry of a node removed inside an update bracket.
    const std::vector<uintptr_t>& SelectionEntries() const { return selection_; }
    // Reports a selection or focus change (OnChange), now or after ChangeDelay.
    void Change(PVirtualNode Node);
    bool ScrollIntoView(PVirtualNode Node, bool Center, bool Horizontally = false);
    // The node at the client top; setting it expands its collapsed ancestors and scrolls
    // its top to the client top.
    PVirtualNode GetTopNode();
    void SetTopNode(PVirtualNode Node);

    // ---- Click and band selection (VTSelection.cpp, VTBand.cpp) ----
    // A click on NewNode with Shift and Ctrl: ranges from the anchor, toggles, single rows.
    void HandleClickSelection(PVirtualNode LastFocused, PVirtualNode NewNode, TVTShiftState Shift);
    // A press at client point (X, Y) that may draw a band: the band goes pending.
    void ArmBandSelection(int32_t X, int32_t Y, TVTShiftState Shift);
    // The mouse moved past the drag threshold: the pending band runs and selects what it
    // covers already; returns whether any node changed.
    bool StartBandSelection();
    // Button up or Esc: the band ends and vanishes.
    void EndBandSelection();
    bool BandSelectionPending() const { return Has(tsDrawSelPending); }
    bool BandSelecting() const { return Has(tsDrawSelecting); }
    // The band as drawn (start corner first, mouse corner second), absolute coordinates.
    TVTRect BandRect() const { return newBand_; }
    // The mouse moved to client point (X, Y) during a band; returns whether the band changed.
    bool UpdateBandRect(int32_t X, int32_t Y);
    // Brings the selection in line with the band; returns whether any node changed.
    bool HandleDrawSelection();
    // Width of the images a node shows before its content in Column (check, state and normal
    // image, each + 2). The model has no image lists: 0.
    virtual int32_t ImagesWidth(PVirtualNode Node, TColumnIndex Column);

    // ---- Keys (VTKeys.cpp) ----
    // Fires before a key acts: the handler may change the key and the modifiers, or drop
    // the key (DoDefault false).
    std::function<void(TBaseVirtualTree* Sender, uint16_t& CharCode, TVTShiftState& Shift,
                       bool& DoDefault)>
        OnKeyAction;
    virtual bool DoKeyAction(uint16_t& CharCode, TVTShiftState& Shift);
    // A key press (virtual-key code) once the control's own key event has seen it: moves the
    // focus and the selection, scrolls, expands and collapses, or runs a command key.
    void HandleKeyDown(uint16_t CharCode, TVTShiftState Shift);
    // A key release: the space bar completes a check-box toggle begun by its press.
    void HandleKeyUp(uint16_t CharCode);
    // Set by a key that may start an incremental search; the next character clears it.
    bool IncrementalSearchPending() const { return Has(tsIncrementalSearchPending); }
    void ClearIncrementalSearchPending() { Reset(tsIncrementalSearchPending); }
    // ---- Incremental search (VTSearch.cpp) ----
    // Whether Node matches SearchText: Result 0 is a match (preset 1).
    std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node, const std::wstring& SearchText,
                       int& Result)>
        OnIncrementalSearch;
    virtual int DoIncrementalSearch(PVirtualNode Node, const std::wstring& Text);
    // A character typed after a key that armed the search (WM_CHAR): extends the search text,
    // focuses and selects the node found and restarts timer 7. Nothing while
    // IncrementalSearch is isNone.
    void HandleIncrementalSearch(wchar_t CharCode);
    // Timer 7: the search ends; the next character starts a new one.
    void SearchTimerExpired();
    const std::wstring& SearchText() const { return searchBuffer_; }
    // Expands (collapses) Node and every node below it; nil: the whole tree.
    void FullExpand(PVirtualNode Node = nullptr);
    void FullCollapse(PVirtualNode Node = nullptr);
    // ---- Re-initialising (VTReinit.cpp) ----
    // Runs a node's initialisation again (OnInitNode), its cut/copy mark gone; with
    // Recursive its children's too. Nil: the top-level nodes.
    virtual void ReinitNode(PVirtualNode Node, bool Recursive);
    // Makes sure the node's children exist (OnInitChildren), then re-initialises each.
    virtual void ReinitChildren(PVirtualNode Node, bool Recursive);
    // Takes a node back to before its initialisation: OnResetNode, its children deleted,
    // no longer initialised, expanded, marked or known to have children. Nil or the root:
    // the whole tree is cleared.
    virtual void ResetNode(PVirtualNode Node);
    // Shows the context menu of Node's cell at a client point; the model has no menus.
    virtual void DoPopupMenu(PVirtualNode Node, TColumnIndex Column, TVTPoint Position);
    // F1: the topic the nodes give, else the control's own or its parents' (ControlHelpContext),
    // shown through ShowHelp; nothing without an OnGetHelpContext handler.
    void ShowHelpForFocus();
    virtual int32_t ControlHelpContext() { return 0; }
    virtual void ShowHelp(int32_t) {}
    // Where the keyboard opens the context menu: the middle of the focused cell's content,
    // kept inside the client area.
    TVTPoint KeyContextMenuPoint();

    // ---- Positions ----
    PVirtualNode GetNodeAt(int32_t X, int32_t Y, bool Relative, int32_t& NodeTop);
    PVirtualNode GetNodeAt(int32_t X, int32_t Y) {
        int32_t top;
        return GetNodeAt(X, Y, true, top);
    }
    TVTRect GetDisplayRect(PVirtualNode Node, TColumnIndex Column, bool TextOnly,
                           bool Unclipped = false);
    int32_t OffsetX() const { return offsetX_; }
    int32_t OffsetY() const { return offsetY_; }
    void SetOffsetX(int32_t Value) { DoSetOffsetXY({Value, offsetY_}); }
    void SetOffsetY(int32_t Value) { DoSetOffsetXY({offsetX_, Value}); }
    int32_t RangeX() const;
    int32_t RangeY() const { return int32_t(root_->TotalHeight) - root_->NodeHeight; }
    // The right edge of the widest node in the client area's rows (images, indentation and
    // margins included): the horizontal range of a tree without columns.
    int32_t GetMaxRightExtend();
    // The width the widest visible node needs in Column: its indentation in the main column,
    // its check box and images, its content, and the margin on both sides; 0 without nodes.
    int32_t GetMaxColumnWidth(TColumnIndex Column);
    bool PositionCacheValid() const { return cacheValid_.load(std::memory_order_acquire); }
    // The cache's entries: every 2000th shown node and the last one; empty unless valid.
    std::vector<TCacheEntry> PositionCache() const {
        return PositionCacheValid() ? positionCache_ : std::vector<TCacheEntry>{};
    }
    // Queues the position cache for building when it is needed and out of date.
    void ValidateCache();
    // Takes the tree back from the worker: out of its queue, and out of its hands when it is
    // walking this tree. Returns whether it was queued or validating.
    bool InterruptValidation();
    // Runs on the worker thread. An override leaves its walk once ValidationStopping() turns
    // true, and its class takes the tree back (InterruptValidation) in its own destructor.
    virtual void DoValidateCache();

    // ---- Hit tests (VTHitTest.cpp) ----
    // The node, column and cell part at (X, Y): client coordinates with Relative, else
    // absolute tree coordinates.
    void GetHitTestInfoAt(int32_t X, int32_t Y, bool Relative, THitInfo& HitInfo);
    // Classify Offset within HitInfo's cell, both measured from the cell's left edge; Right
    // is the cell's width.
    void DetermineHitPositionLTR(THitInfo& HitInfo, int32_t Offset, int32_t Right,
                                 TVTAlignment Alignment);
    void DetermineHitPositionRTL(THitInfo& HitInfo, int32_t Offset, int32_t Right,
                                 TVTAlignment Alignment);
    // The width of an image the cell shows before its text, 0 for none; the window side
    // knows the image lists. Check: the check images' width when the tree has them.
    virtual int32_t GetHitImageWidth(PVirtualNode Node, TColumnIndex Column, TVTHitImage Image);
    virtual bool ColumnIsRightToLeft(TColumnIndex Column);
    // Under toAutoSpanColumns a cell's text runs on over the empty cells after it in its
    // reading order: rightwards in a left-to-right column, leftwards in a right-to-left one.
    // The visible neighbour in Column's reading order (Forward) or against it.
    TColumnIndex ReadingNeighbour(TColumnIndex Column, bool Forward);
    // The column whose text covers Column's cell (Column itself unless that cell is empty).
    TColumnIndex SpanStart(PVirtualNode Node, TColumnIndex Column);
    // The last empty cell Column's text runs over (Column itself for none).
    TColumnIndex SpanEnd(PVirtualNode Node, TColumnIndex Column);
    // Absolute left and right edges of the span that covers Column's cell.
    void GetSpanBounds(PVirtualNode Node, TColumnIndex Column, int32_t& Left, int32_t& Right);

    // ---- Mouse buttons and hot tracking (VTMouse.cpp) ----
    // The window side hit-tests a button message's point and calls these.
    void HandleMouseDown(const TVTMouseMessage& Message, const THitInfo& HitInfo);
    void HandleMouseUp(const TVTMouseMessage& Message, const THitInfo& HitInfo);
    void HandleMouseDblClick(const TVTMouseMessage& Message, const THitInfo& HitInfo);
    // The mouse is at client point (X, Y): the hot node follows it.
    void HandleHotTracking(int32_t X, int32_t Y);
    // Sets the hot node, reporting and repainting a change (nil when the mouse left);
    // OnCheckBox: the mouse is over its check box.
    void SetHotNodeAndRepaint(PVirtualNode Node, bool OnCheckBox = false);
    // The check image of a node in the check image strips (VTCheckImages.cpp): -1 without a
    // check type; 1-8 radio buttons, 9-20 check boxes, 21-24 push buttons, each state in the
    // looks normal, hot, pressed and disabled.
    int32_t GetCheckImage(PVirtualNode Node) const;
    std::function<void(TBaseVirtualTree* Sender, TColumnIndex Column, TVTShiftState Shift)>
        OnColumnClick;
    std::function<void(TBaseVirtualTree* Sender, TColumnIndex Column, TVTShiftState Shift)>
        OnColumnDblClick;
    TVTDragType DragType() const { return dragType_; }
    void SetDragType(TVTDragType Value) { dragType_ = Value; }
    uint32_t EditDelay() const { return editDelay_; }
    void SetEditDelay(uint32_t Value) { editDelay_ = Value; }
    TVTPoint LastClickPos() const { return lastClickPos_; }
    // How far the mouse moves with the button down before the tree's own drag starts.
    int32_t DragThreshold() const { return dragThreshold_; }
    // The tree's own drag is pending or running (the window side adds the class library's).
    virtual bool Dragging() const;
    // The background colour columns with coParentColor take (the window side's Color).
    virtual TVTColor TreeColor() const { return VTColorWindow; }
    // The control's width (the window side's Width); the model alone has none.
    virtual int32_t TreeWidth() const { return 0; }
    // Arms the tree's own drag (the window side arms the class library's for dtVCL).
    virtual void BeginDrag(bool Immediate, int Threshold);
    // The window side's answers and actions for the click handling.
    virtual bool DragAutomatic();
    virtual bool HasInputFocus();
    virtual void TakeInputFocus();
    virtual void CaptureMouse(bool Capture);
    virtual bool HasPopupMenu(PVirtualNode Node, TColumnIndex Column, TVTPoint Position);
    virtual void StopWheelPanning();
    virtual int32_t SystemDragThreshold();

    // ---- Scrolling (VTScroll.cpp) ----
    TScrollBarOptions& ScrollBarOptions() { return *scrollBarOptions_; }
    void SetScrollBarOptions(const TScrollBarOptions& Value) { scrollBarOptions_->Assign(Value); }
    void ScrollBarOptionsChanged();
    uint32_t AutoScrollDelay() const { return autoScrollDelay_; }
    void SetAutoScrollDelay(uint32_t Value) { autoScrollDelay_ = Value; }
    uint32_t AutoScrollInterval() const { return autoScrollInterval_; }
    void SetAutoScrollInterval(uint32_t Value) { autoScrollInterval_ = Value; }
    // A scroll-bar request (WM_HSCROLL, WM_VSCROLL); TrackPos is the bar's track position
    // for the thumb codes. Returns whether an offset changed.
    bool HandleScrollRequest(bool Horizontal, TScrollCode Code, int32_t TrackPos);
    // The wheel: Delta in 120ths of a notch, Shift held, the system's wheel scroll lines.
    // Parts of a notch add up over messages. Returns whether an offset changed.
    bool HandleMouseWheel(int32_t Delta, bool Shift, uint32_t WheelLines);
    // The horizontal wheel (WM_MOUSEHWHEEL; a positive Delta tilts right): WheelChars
    // horizontal scroll-bar lines per notch (the system's wheel scroll characters), or a
    // client width for WheelPageScroll. Parts of a notch add up as for the wheel.
    bool HandleMouseHWheel(int32_t Delta, uint32_t WheelChars);
    // Where auto scroll or panning would go at (X, Y) (client coordinates). Immediate: no
    // delay applies (the point is outside the window and no OLE drag is over it); Now is a
    // millisecond tick for the delay.
    TScrollDirections DetermineScrollDirections(int32_t X, int32_t Y, bool Immediate, uint32_t Now);
    // Mouse moves during drags and bands: arms or stops timer 4.
    void DoAutoScroll(int32_t X, int32_t Y, bool Immediate, uint32_t Now);
    void StopAutoScroll();
    // Timer 4 expired with the mouse at Mouse (client coordinates).
    void ScrollTimerExpired(TVTPoint Mouse);
    // One step of auto scroll or panning; false when auto scrolling has ended.
    bool TimedScrollStep(TVTPoint Mouse);
    // Wheel panning's state; the window side owns its window, capture and timer.
    void BeginPanning(TVTPoint Anchor);
    void EndPanning();
    bool Panning() const { return Has(tsWheelPanning | tsWheelScrolling); }
    TVTPoint PanningAnchor() const { return panningAnchor_; }
    TScrollDirections ScrollDirections() const { return scrollDirections_; }
    bool ThumbTracking(bool Horizontal) const {
        return Has(Horizontal ? tsHorzThumbTracking : tsVertThumbTracking);
    }
    TScrollBarInfo GetScrollBarInfo(bool Horizontal);
    virtual bool CanAutoScroll();
    // No header drag, resize or press runs.
    virtual bool HeaderIdle();
    // The window side's answer: an OLE drag is over the tree.
    virtual bool OLEDropActive();

    // ---- Animations (VTAnimation.cpp) ----
    // One step of an animation: Step is how far it has come (1 to Steps), StepSize what this
    // call adds; false ends the animation. The last call is (0, 0).
    using TVTAnimationCallback = std::function<bool(int32_t Step, int32_t StepSize, void* Data)>;
    // Spreads Steps over Duration ms, sleeping between steps and taking larger steps when
    // behind; ends early when the callback answers false or the application is terminating.
    // Refused (false, no call) while another animation of this tree runs or for a Duration
    // below 1. A step that frees the tree (by handling messages) ends it at once, without the
    // last call; the caller must then not touch the tree either.
    bool Animate(uint32_t Steps, uint32_t Duration, const TVTAnimationCallback& Callback,
                 void* Data);
    bool Animating() const { return Has(tsAnimating); }
    // The window side's answer: the application's message loop is ending.
    virtual bool ApplicationTerminating() const { return false; }

    // ---- Painting requests ----
    virtual TVTRect InvalidateNode(PVirtualNode Node);
    void InvalidateToBottom(PVirtualNode Node);
    void RepaintNode(PVirtualNode Node);
    void InvalidateColumn(TColumnIndex Column);
    void UpdateScrollBars(bool DoRepaint);
    // The window calls this for the change timers (5, 6) when they expire.
    void HandleTimer(int Id);

    // ---- Node heights and visibility (VTNodeSetters.cpp) ----
    // Both keep the heights and visible counts of the ancestors in line.
    void SetNodeHeight(PVirtualNode Node, uint32_t Value);
    bool IsVisible(PVirtualNode Node) const { return Node && HasStates(Node, nsVisible); }
    void SetVisible(PVirtualNode Node, bool Value);

    // ---- Streams (VTStream.cpp) ----
    // The stream format: a magic of six UTF-16 units with the version, a count of top-level
    // nodes, then one node chunk per node with its children nested inside. Reading applies
    // stored states through the setters above and the selection, so a hostile stream cannot
    // break the node bookkeeping; sizes and nesting are checked against their enclosing chunk.
    // The owner's data per node: OnSaveNode writes it, OnLoadNode reads it from a view that
    // ends with the node's user data chunk.
    std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node, TStream& Stream)> OnSaveNode;
    std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node, TStream& Stream)> OnLoadNode;
    // With Node: the magic, a count of 1 and that node's chunk; without: every top-level node.
    void SaveToStream(TStream& Stream, PVirtualNode Node = nullptr);
    // Clears the tree and reads the nodes (EVirtualTreeError 2002 to 2006 on a bad stream;
    // the top-level nodes read whole before the error stay).
    void LoadFromStream(TStream& Stream);
    // Windows only (VTStreamFile.cpp).
    void LoadFromFile(const std::string& FileName);
    // One node chunk (header, content, size filled in), at the stream's position.
    void WriteNodeChunk(TStream& Stream, PVirtualNode Node);
    // Reads the node chunk at the stream's position into a new node connected at Target with
    // Mode (nil Target: the root) and returns it. On an error the new node is deleted again.
    PVirtualNode InsertNodeFromStream(TStream& Stream, PVirtualNode Target, TVTNodeAttachMode Mode,
                                      int Version = 2);
    // Chunk writers and readers that descendants extend. WriteNode writes a node chunk's
    // content; ReadNode reads a whole node chunk into a new node; ReadChunk takes one inner
    // chunk whose header has been read (returns false for a type it does not know).
    virtual void WriteNode(TStream& Stream, PVirtualNode Node);
    virtual void ReadNode(TStream& Stream, int Version, PVirtualNode Node);
    virtual bool ReadChunk(TStream& Stream, int Version, PVirtualNode Node, int32_t ChunkType,
                           int32_t ChunkSize);
    virtual void SkipNode(TStream& Stream);

    // ---- Properties ----
    TVirtualTreeOptions& TreeOptions() { return *options_; }
    const TVirtualTreeOptions& TreeOptions() const { return *options_; }
    // A new options object of the class this tree uses (a descendant may add sets).
    virtual std::unique_ptr<TVirtualTreeOptions> GetOptionsClass();
    void SetTreeOptions(const TCustomVirtualTreeOptions& Value) { options_->Assign(Value); }
    // A new header of the class this tree uses (a descendant may paint or act differently).
    virtual std::unique_ptr<TVTHeader> GetHeaderClass();
    TVTHeader& Header() { return *header_; }
    const TVTHeader& Header() const { return *header_; }
    int32_t NodeDataSize() const { return nodeDataSize_; }
    void SetNodeDataSize(int32_t Value);
    uint32_t DefaultNodeHeight() const { return defaultNodeHeight_; }
    // 0 means 18; above 65535, the largest height a node holds.
    void SetDefaultNodeHeight(uint32_t Value);
    TVTAlignment Alignment() const { return alignment_; }
    void SetAlignment(TVTAlignment Value);
    // The reading order of cells without a column of their own; columns with
    // coParentBidiMode follow it, and a right-to-left window reads and scrolls from the right.
    TVTBiDiMode BiDiMode() const { return biDiMode_; }
    void SetBiDiMode(TVTBiDiMode Value);
    uint32_t AnimationDuration() const { return animationDuration_; }
    void SetAnimationDuration(uint32_t Value);
    int32_t BackgroundOffsetX() const { return backgroundOffsetX_; }
    int32_t BackgroundOffsetY() const { return backgroundOffsetY_; }
    void SetBackgroundOffset(int Index, int32_t Value);
    TVTBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TVTBorderStyle Value);
    TVTButtonFillMode ButtonFillMode() const { return buttonFillMode_; }
    void SetButtonFillMode(TVTButtonFillMode Value);
    TVTButtonStyle ButtonStyle() const { return buttonStyle_; }
    void SetButtonStyle(TVTButtonStyle Value);
    uint32_t ChangeDelay() const { return changeDelay_; }
    void SetChangeDelay(uint32_t Value) { changeDelay_ = Value; }
    TVTIncrementalSearch IncrementalSearch() const { return incrementalSearch_; }
    void SetIncrementalSearch(TVTIncrementalSearch Value);
    TVTSearchDirection IncrementalSearchDirection() const { return searchDirection_; }
    void SetIncrementalSearchDirection(TVTSearchDirection Value) { searchDirection_ = Value; }
    TVTSearchStart IncrementalSearchStart() const { return searchStart_; }
    void SetIncrementalSearchStart(TVTSearchStart Value) { searchStart_ = Value; }
    // Milliseconds after a character within which the next one continues the search.
    uint32_t IncrementalSearchTimeout() const { return searchTimeout_; }
    void SetIncrementalSearchTimeout(uint32_t Value) { searchTimeout_ = Value; }
    uint32_t Indent() const { return indent_; }
    void SetIndent(uint32_t Value);
    TVTLineMode LineMode() const { return lineMode_; }
    void SetLineMode(TVTLineMode Value);
    TVTLineStyle LineStyle() const { return lineStyle_; }
    void SetLineStyle(TVTLineStyle Value);
    int32_t Margin() const { return margin_; }
    void SetMargin(int32_t Value);
    TVTNodeAlignment NodeAlignment() const { return nodeAlignment_; }
    void SetNodeAlignment(TVTNodeAlignment Value);
    uint32_t SelectionCurveRadius() const { return selectionCurveRadius_; }
    void SetSelectionCurveRadius(uint32_t Value);
    int32_t TextMargin() const { return textMargin_; }
    void SetTextMargin(int32_t Value);
    TVTDragImageKind DragImageKind() const { return dragImageKind_; }
    void SetDragImageKind(TVTDragImageKind Value) { dragImageKind_ = Value; }
    // The most of the dragged rows the drag image shows, centred on the mouse.
    int32_t DragHeight() const { return dragHeight_; }
    void SetDragHeight(int32_t Value) { dragHeight_ = Value; }
    int32_t DragWidth() const { return dragWidth_; }
    void SetDragWidth(int32_t Value) { dragWidth_ = Value; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool Value) { enabled_ = Value; }

    // ---- Virtual operations and event firers ----
    virtual bool CanEdit(PVirtualNode Node, TColumnIndex Column);
    virtual bool CanShowDragImage();
    virtual bool ColumnIsEmpty(PVirtualNode Node, TColumnIndex Column);
    virtual TCheckState DetermineNextCheckState(TCheckType CheckType, TCheckState CheckState);
    virtual bool DoDragAllowed(PVirtualNode Node, TColumnIndex Column);
    virtual bool DoCancelEdit();
    virtual bool DoEndEdit();
    virtual void DoEditing(PVirtualNode Node, TColumnIndex Column, bool& Allowed);
    virtual void DoChange(PVirtualNode Node);
    virtual void DoCheckClick(PVirtualNode Node, TCheckState NewState);
    virtual void DoChecked(PVirtualNode Node);
    virtual bool DoChecking(PVirtualNode Node, TCheckState& NewState);
    virtual void DoCollapsed(PVirtualNode Node);
    virtual bool DoCollapsing(PVirtualNode Node);
    // A click and a double click on a cell's column.
    virtual void DoColumnClick(TColumnIndex Column, TVTShiftState Shift);
    virtual void DoColumnDblClick(TColumnIndex Column, TVTShiftState Shift);
    virtual void DoColumnResize(TColumnIndex Column);
    virtual int DoCompare(PVirtualNode Node1, PVirtualNode Node2, TColumnIndex Column);
    virtual std::shared_ptr<IVTEditLink> DoCreateEditor(PVirtualNode Node, TColumnIndex Column);
    virtual void DoExpanded(PVirtualNode Node);
    virtual bool DoExpanding(PVirtualNode Node);
    virtual void DoFocusChange(PVirtualNode Node, TColumnIndex Column);
    virtual bool DoFocusChanging(PVirtualNode OldNode, PVirtualNode NewNode, TColumnIndex OldColumn,
                                 TColumnIndex NewColumn);
    virtual void DoFocusNode(PVirtualNode Node, bool Ask);
    virtual void DoFreeNode(PVirtualNode Node);
    virtual void DoGetNodeDataSize(int32_t& NodeDataSize);
    virtual int32_t DoGetNodeWidth(PVirtualNode Node, TColumnIndex Column);
    virtual void DoHotChange(PVirtualNode Old, PVirtualNode New);
    virtual void DoInitChildren(PVirtualNode Node, uint32_t& ChildCount);
    virtual void DoInitNode(PVirtualNode Parent, PVirtualNode Node,
                            TVirtualNodeInitStates& InitStates);
    virtual void DoNodeCopied(PVirtualNode Node);
    virtual bool DoNodeCopying(PVirtualNode Node, PVirtualNode NewParent);
    virtual void DoNodeMoved(PVirtualNode Node);
    virtual bool DoNodeMoving(PVirtualNode Node, PVirtualNode Target);
    virtual void DoReset(PVirtualNode Node);
    virtual void DoScroll(int32_t DeltaX, int32_t DeltaY);
    // The one way the offsets change; Options say what follows on the window (the client's
    // pixels scrolled within ClipRect, the header, the scroll bars).
    virtual bool DoSetOffsetXY(TVTPoint Value,
                               TVTScrollUpdateOptions Options = DefaultScrollUpdateFlags,
                               const TVTRect* ClipRect = nullptr);
    virtual void DoStructureChange(PVirtualNode Node, TChangeReason Reason);
    virtual void DoUpdating(TVTUpdateState State);
    // A node's user data chunk: OnSaveNode writes it (nothing written, no chunk), OnLoadNode
    // reads it from a view that ends with the chunk.
    virtual void DoSaveUserData(PVirtualNode Node, TStream& Stream);
    virtual void DoLoadUserData(PVirtualNode Node, TStream& Stream);
    // Applies a check state the user chose: asks OnChecking, then DoCheckClick.
    void SetCheckState(PVirtualNode Node, TCheckState Value);
    bool IsEditing() const { return Has(tsEditing); }
    // The in-place edit of the focused node's edit column (F2, the edit timer): the editor
    // from DoCreateEditor is prepared, placed and shown.
    virtual void DoEdit();
    // Focuses Node and Column and edits them when CanEdit allows; whether an edit runs.
    virtual bool EditNode(PVirtualNode Node, TColumnIndex Column);
    TColumnIndex EditColumn() const { return editColumn_; }
    PVirtualNode EditedNode() const { return Has(tsEditing) ? editNode_ : nullptr; }
    const std::shared_ptr<IVTEditLink>& EditLink() const { return editLink_; }
    // Places the editor over the text of the focused node's edit column.
    virtual void UpdateEditBounds();
    void SetEditLink(std::shared_ptr<IVTEditLink> Link, PVirtualNode Node, TColumnIndex Column);

    // Option changes; called by the options object after it stored the new set.
    void PaintOptionsChanged(TVTPaintOptions Old);
    void AutoOptionsChanged(TVTAutoOptions Old);
    void SelectionOptionsChanged(TVTSelectionOptions Old);
    void MiscOptionsChanged(TVTMiscOptions Old);
    // Header changes.
    virtual void MainColumnChanged();
    void SortKeyChanged();

    // Set while the owner's destructor runs: events, drawing and updates stop.
    bool Destroying() const { return Has(tsDestroying); }

  protected:
    enum TreeState : uint64_t {
        tsUpdating = 1u << 0,
        tsChangePending = 1u << 1,
        tsStructureChangePending = 1u << 2,
        tsSynchMode = 1u << 3,
        tsIterating = 1u << 4,
        tsEditing = 1u << 5,
        tsEditPending = 1u << 6,
        tsCopyPending = 1u << 7,
        tsCutPending = 1u << 8,
        tsDestroying = 1u << 9,
        tsPainting = 1u << 10,
        tsDrawSelPending = 1u << 11,
        tsDrawSelecting = 1u << 12,
        tsIncrementalSearchPending = 1u << 13,
        tsKeyCheckPending = 1u << 14,
        tsLeftButtonDown = 1u << 15,
        tsMiddleButtonDown = 1u << 16,
        tsRightButtonDown = 1u << 17,
        tsHorzThumbTracking = 1u << 18,
        tsVertThumbTracking = 1u << 19,
        tsWheelPanning = 1u << 20,
        tsWheelScrolling = 1u << 21,
        tsScrollPending = 1u << 22,
        tsScrolling = 1u << 23,
        tsClearPending = 1u << 24,
        tsOLEDragPending = 1u << 25,
        tsOLEDragging = 1u << 26,
        tsVCLDragPending = 1u << 27, // this tree armed a class-library drag
        tsVCLDragging = 1u << 28,    // ... and it runs
        tsVCLDragOver = 1u << 29,    // a class-library drag is over this tree
        tsCheckBoxPressed = 1u << 30,
        tsAnimating = 1u << 31,     // Animate runs
        tsHintShowing = 1ull << 32, // the window showed a hint about one of the nodes
    };
    // The GUI thread waits for the builder to leave the tree (DoValidateCache, worker thread).
    bool ValidationStopping() const { return stopValidation_.load(std::memory_order_relaxed); }
    bool Has(uint64_t s) const { return (states_ & s) != 0; }
    void Set(uint64_t s) { states_ |= s; }
    void Reset(uint64_t s) { states_ &= ~s; }

    // Node chunks from Chunks' position to its end, each a new node after the one before,
    // the first at TargetNode with Mode; moved nodes are reported by OnNodeMoved, copies
    // pass OnNodeCopying and OnNodeCopied. Returns the first node inserted.
    PVirtualNode InsertChunks(TStream& Chunks, PVirtualNode TargetNode, TVTNodeAttachMode Mode,
                              bool Moved);

    // A descendant whose GetOptionsClass differs calls this from its constructor: the
    // options object becomes one of its class, with the default sets.
    void UseOptionsClass() { options_ = GetOptionsClass(); }
    // The same for a descendant whose GetHeaderClass differs: a new header, no columns yet.
    void UseHeaderClass() { header_ = GetHeaderClass(); }
    // Selects Node without a change report (as the start of a drag takes the focused row);
    // whether it was added.
    bool SelectWithoutChange(PVirtualNode Node) { return InternalAddToSelection(Node, false); }
    TVTWindow* Window() const { return HandleAllocated() ? window_ : nullptr; }
    void Invalidate() {
        if (TVTWindow* w = Window()) w->Invalidate();
    }
    void StopTimer(int Id) {
        if (TVTWindow* w = Window()) w->StopTimer(Id);
    }

  private:
    friend class TWorkerThread;
    friend class TVTHeader;
    friend class TVirtualTreeColumns;

    // Nodes and counts (VirtualTrees.cpp).
    void MakeRootNode(std::size_t OldInternalDataSize);
    PVirtualNode MakeNewNode();
    void FreeNodeMemory(PVirtualNode Node);
    void AdjustTotalCount(PVirtualNode Node, int64_t Value, bool Relative);
    void AdjustTotalHeight(PVirtualNode Node, int64_t Value, bool Relative);
    void InternalConnectNode(PVirtualNode Node, PVirtualNode Destination, TVTNodeAttachMode Mode);
    void InternalDisconnectNode(PVirtualNode Node, bool KeepFocus);
    bool ChildrenShown(PVirtualNode Node) const;
    // Scrolls an expanded node's children into view; whether the top node changed.
    bool ShowNewChildren(PVirtualNode Node);
    uint32_t VisibleHeightOfChildren(PVirtualNode Node) const;
    void ClearReferences(PVirtualNode Node);
    // Links Node as the last child of Parent; counts are the caller's.
    static void LinkLast(PVirtualNode Node, PVirtualNode Parent);
    void RebuildBitmaps(bool Buttons, bool Lines);
    void FreeAllNodes(PVirtualNode Node);

    // Traversal helpers (VTTraversal.cpp).
    template <bool Init> PVirtualNode FirstVisibleChildOf(PVirtualNode Node);
    template <bool Init> PVirtualNode NextVisible(PVirtualNode Node);
    template <bool Init> PVirtualNode PreviousVisible(PVirtualNode Node);
    template <bool Init> PVirtualNode LastVisible(PVirtualNode Node);
    template <bool Init> PVirtualNode Next(PVirtualNode Node);
    template <bool Init> PVirtualNode Previous(PVirtualNode Node);
    template <bool Init> PVirtualNode Last(PVirtualNode Node);
    void InitIfNeeded(PVirtualNode Node) {
        if (!HasStates(Node, nsInitialized)) InitNode(Node);
    }
    std::vector<PVirtualNode> SortedSet(uint16_t Flag, bool Resolve) const;
    PVirtualNode InitialisedChild(PVirtualNode Node, bool Last);
    // The first node from Node on (itself included, a no-init walk) with State, initialised.
    PVirtualNode MarkedFrom(PVirtualNode Node, uint16_t State);

    // Source or its children written out and inserted at Target of TargetTree, in its
    // update bracket (VTTransfer.cpp).
    PVirtualNode TransferNodes(TBaseVirtualTree& TargetTree, PVirtualNode Source,
                               PVirtualNode Target, TVTNodeAttachMode Mode, bool ChildrenOnly,
                               bool Moved);
    // Structure helpers (VTStructure.cpp).
    void StructureChange(PVirtualNode Node, TChangeReason Reason);
    void SetUpdateState(bool Updating);
    void AfterStructureChange(bool OffsetsChanged);

    // Selection (VTSelection.cpp).
    bool InternalAddToSelection(PVirtualNode Node, bool ForceInsert);
    bool InternalAddToSelection(std::vector<PVirtualNode>& NewItems, bool ForceInsert);
    bool AcceptForSelection(PVirtualNode Node, bool ForceInsert);
    void InternalRemoveFromSelection(PVirtualNode Node);
    // Deselects a node and marks its entry; PackSelection drops marked entries.
    void MarkForRemoval(PVirtualNode Node);
    void InternalClearSelection();
    void PackSelection();
    std::size_t FindInSelection(PVirtualNode Node) const;
    void ResetRangeAnchor();
    // The row a node is shown at: itself, or for a node in a collapsed branch the shown
    // node before it; nil stands for the first node.
    PVirtualNode ShownRow(PVirtualNode Node);
    // The visible nodes from one end of a range to the other, in display order.
    std::vector<PVirtualNode> VisibleRange(PVirtualNode StartNode, PVirtualNode EndNode);
    // The column that takes the focus when none has it: the main column when it is visible,
    // else the first visible column.
    TColumnIndex DefaultFocusColumn() const;

    // Keys (VTKeys.cpp). Each returns false when the key does nothing more.
    bool NavigationKey(uint16_t CharCode, TVTShiftState Shift);
    bool HomeEndKey(bool Home, TVTShiftState Shift);
    void LeftKey(TVTShiftState Shift, bool Extend, bool& ToggleRange);
    void RightKey(TVTShiftState Shift, bool Extend);
    void UpDownKey(bool Up, bool Extend, PVirtualNode OldFocus);
    void TabKey(bool Backwards);
    void CommandKey(uint16_t CharCode, TVTShiftState Shift);
    void KeyCheck();

    // Incremental search (VTSearch.cpp): the node after (before) Node among those the search
    // looks at, and the first (last) of them.
    PVirtualNode SearchNeighbour(PVirtualNode Node, bool Forward);
    PVirtualNode SearchEnd(bool First);

    // Band selection (VTBand.cpp).
    bool BandWalk(const TVTRect& Old, const TVTRect& New, std::vector<PVirtualNode>& Added);

    // Sorting (VTSort.cpp).
    PVirtualNode MergeSortSiblings(PVirtualNode& Head, uint32_t Count, TColumnIndex Column,
                                   bool Descending);
    PVirtualNode MergeSiblings(PVirtualNode A, PVirtualNode B, TColumnIndex Column,
                               bool Descending);
    void SortLevel(PVirtualNode Node, TColumnIndex Column, TSortDirection Direction, bool DoInit);

    // Hit tests (VTHitTest.cpp): the left-to-right classification.
    void DetermineHitPosition(THitInfo& HitInfo, int32_t Offset, int32_t Right,
                              TVTAlignment Alignment);

    // Mouse buttons (VTMouse.cpp): shows a check box pressed until the button goes up.
    void PressCheckBox(PVirtualNode Node);

    // Scrolling (VTScroll.cpp).
    TVTPoint ClientSize() const;
    // Whole units of Delta x Factor / 120; the rest waits for the next message.
    int64_t TakeWheelUnits(int32_t Delta, int64_t Factor, uint8_t Mode);

    // Scrolls the rows below Node's row by Height pixels (down when expanding), step by step
    // over AnimationDuration, when toAnimatedToggle is set and the row is in the window.
    void AnimateToggle(PVirtualNode Node, bool Expand, uint32_t Height);
    // Sets or clears nsExpanded with the heights and the visible count, without events.
    void SetExpandedState(PVirtualNode Node, bool Value);
    // Streams (VTStream.cpp): a base chunk's states through the setters.
    void ApplyStoredStates(PVirtualNode Node, uint16_t States);
    // Position cache (VTCache.cpp).
    void MarkCacheStale();
    void ExpandAncestors(PVirtualNode Node);
    // The horizontal offset at which a display rectangle lies within the client width.
    int32_t OffsetXShowing(const TVTRect& R, int32_t ClientWidth) const;
    bool FindInPositionCache(uint32_t Position, PVirtualNode& Node, uint32_t& Top) const;

    TVTWindow* window_ = nullptr;
    PVirtualNode root_ = nullptr; // in a TVirtualRootBlock
    std::unique_ptr<TVirtualTreeOptions> options_;
    std::unique_ptr<TVTHeader> header_;
    // Turns false when the tree is gone; an animation whose steps handle messages (which may
    // free the tree) holds it to know whether it may go on.
    struct TLifetime {
        std::shared_ptr<const bool> Token() const { return alive; }
        TLifetime() = default;
        TLifetime(const TLifetime&) = delete;
        TLifetime& operator=(const TLifetime&) = delete;
        ~TLifetime() { *alive = false; }

      private:
        std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    } lifetime_;
    uint64_t states_ = 0;
    std::size_t internalDataSize_ = 0;
    int32_t nodeDataSize_ = -1;
    uint32_t defaultNodeHeight_ = 18;
    uint32_t updateCount_ = 0;
    uint32_t visibleCount_ = 0;
    uint32_t changeDelay_ = 0;

    // Node references; all cleared when their node is freed.
    PVirtualNode focusedNode_ = nullptr;
    PVirtualNode hotNode_ = nullptr;
    PVirtualNode dropTargetNode_ = nullptr;
    PVirtualNode rangeAnchor_ = nullptr;
    PVirtualNode lastClickedNode_ = nullptr;
    PVirtualNode lastChangedNode_ = nullptr;
    PVirtualNode lastStructureChangeNode_ = nullptr;
    PVirtualNode editNode_ = nullptr;
    TChangeReason lastStructureChangeReason_ = TChangeReason::crIgnore;
    TColumnIndex focusedColumn_ = NoColumn;
    TColumnIndex editColumn_ = NoColumn;
    std::shared_ptr<IVTEditLink> editLink_;
    int32_t selectLevel_ = -1; // level constraint, -1 unset

    // The selection: node addresses in ascending order; inside an update a removed node's
    // entry keeps its place with bit 0 set until the outermost EndUpdate packs the array.
    std::vector<uintptr_t> selection_;
    int32_t marked_ = 0;

    // The band: previous and current rectangle as drawn, absolute coordinates.
    TVTRect lastBand_;
    TVTRect newBand_;
    TVTShiftState bandShift_;

    // A check toggle by the space bar: applied when the key goes up.
    PVirtualNode keyCheckNode_ = nullptr;
    TCheckState keyCheckState_ = TCheckState::csUncheckedNormal;

    int32_t offsetX_ = 0;
    int32_t offsetY_ = 0;
    int32_t nodeRangeX_ = 0;

    // Mouse buttons.
    bool pressOpen_ = false; // a press whose release the tree has not handled yet
    TColumnIndex clickedColumn_ = NoColumn;
    TVTPoint lastClickPos_;
    int32_t dragThreshold_ = 5;
    TVTDragType dragType_ = TVTDragType::dtOLE;
    uint32_t editDelay_ = 1000;
    bool hotCheckBox_ = false; // the mouse is over the hot node's check box
    PVirtualNode checkNode_ = nullptr;
    TCheckState pendingCheckState_ = TCheckState::csUncheckedNormal;

    // Scrolling.
    std::unique_ptr<TScrollBarOptions> scrollBarOptions_ =
        std::make_unique<TScrollBarOptions>(*this);
    uint32_t autoScrollDelay_ = 1000;
    uint32_t autoScrollInterval_ = 1;
    TScrollDirections scrollDirections_;
    bool autoScrollRequested_ = false;
    uint32_t autoScrollRequestTime_ = 0;
    TVTPoint panningAnchor_;
    int64_t wheelRest_ = 0;
    uint8_t wheelMode_ = 0;

    // Shared with the worker thread.
    std::vector<TCacheEntry> positionCache_; // read by the GUI thread only while valid
    std::atomic<bool> cacheValid_{false};
    std::atomic<bool> stopValidation_{false};

    // Properties.
    TVTAlignment alignment_ = TVTAlignment::taLeftJustify;
    TVTBiDiMode biDiMode_ = TVTBiDiMode::bdLeftToRight;
    uint32_t animationDuration_ = 200;
    int32_t backgroundOffsetX_ = 0;
    int32_t backgroundOffsetY_ = 0;
    TVTBorderStyle borderStyle_ = TVTBorderStyle::bsSingle;
    TVTButtonFillMode buttonFillMode_ = TVTButtonFillMode::fmTreeColor;
    TVTButtonStyle buttonStyle_ = TVTButtonStyle::bsRectangle;
    TVTIncrementalSearch incrementalSearch_ = TVTIncrementalSearch::isNone;
    uint32_t indent_ = 18;
    TVTLineMode lineMode_ = TVTLineMode::lmNormal;
    TVTLineStyle lineStyle_ = TVTLineStyle::lsDotted;
    int32_t margin_ = 4;
    TVTNodeAlignment nodeAlignment_ = TVTNodeAlignment::naProportional;
    uint32_t selectionCurveRadius_ = 0;
    int32_t textMargin_ = 4;
    TVTDragImageKind dragImageKind_ = TVTDragImageKind::diComplete;
    int32_t dragHeight_ = 350;
    int32_t dragWidth_ = 200;
    bool enabled_ = true;
    TVTSearchDirection searchDirection_ = TVTSearchDirection::sdForward;
    TVTSearchStart searchStart_ = TVTSearchStart::ssFocusedNode;
    uint32_t searchTimeout_ = 1000;
    std::wstring searchBuffer_;
    PVirtualNode lastSearchNode_ = nullptr;
    int32_t streamDepth_ = 0; // node chunks being read, nested
};
