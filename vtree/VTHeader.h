#pragma once
// The tree's header and its columns: widths and their limits, the display order, the
// auto-size column, hit tests by position and on the dividers, the marks of a header
// interaction (hot, pressed, dragged, drop) and the layout of a column button. Portable:
// painting and the header's mouse handling live with the tree's window (VTHeaderPaint.h,
// VTHeaderMessages.h) and reach the window through the tree's TVTWindow. GUI thread only.
#include "vtree/VTTypes.h"

#include <memory>
#include <string>
#include <vector>

class TBaseVirtualTree;
class TVirtualTreeColumns;
class TVTHeader;

enum class TVTColumnOption : uint8_t {
    coAllowClick,
    coDraggable,
    coEnabled,
    coParentBidiMode,
    coParentColor,
    coResizable,
    coShowDropMark,
    coVisible
};
using TVTColumnOptions = TVTSet<TVTColumnOption>;

enum class TVTHeaderOption : uint8_t {
    hoAutoResize,
    hoColumnResize,
    hoDblClickResize,
    hoDrag,
    hoHotTrack,
    hoOwnerDraw,
    hoRestrictDrag,
    hoShowHint,
    hoShowImages,
    hoShowSortGlyphs,
    hoVisible
};
using TVTHeaderOptions = TVTSet<TVTHeaderOption>;

enum class TVirtualTreeColumnStyle : uint8_t { vsText, vsOwnerDraw };
enum class TVTHeaderColumnLayout : uint8_t { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
enum class TVTHeaderStyle : uint8_t { hsThickButtons, hsFlatButtons, hsPlates, hsXPStyle };
enum class TVTBiDiMode : uint8_t {
    bdLeftToRight,
    bdRightToLeft,
    bdRightToLeftNoAlign,
    bdRightToLeftReadingOnly
};

// A colour as the class library stores it: 0x00BBGGRR, or a system colour index with the
// high bit set.
using TVTColor = int32_t;
constexpr TVTColor VTSystemColor(int Index) {
    return static_cast<TVTColor>(0x80000000u | static_cast<uint32_t>(Index));
}
constexpr TVTColor VTColorWindow = VTSystemColor(5);   // COLOR_WINDOW
constexpr TVTColor VTColorBtnFace = VTSystemColor(15); // COLOR_BTNFACE

class TVirtualTreeColumn {
  public:
    TVirtualTreeColumn(TVirtualTreeColumns& Owner, TColumnIndex Index);
    TVirtualTreeColumn(const TVirtualTreeColumn&) = delete;
    TVirtualTreeColumn& operator=(const TVirtualTreeColumn&) = delete;

    TColumnIndex Index() const { return index_; }
    TVirtualTreeColumns& Owner() const { return owner_; }

    const std::wstring& Text() const { return text_; }
    void SetText(const std::wstring& Value);
    const std::wstring& Hint() const { return hint_; }
    void SetHint(const std::wstring& Value) { hint_ = Value; }
    // The caption for lists of columns: the text, or "Column <index>" when it holds a
    // character a narrow list could not show.
    std::wstring DisplayName() const;

    int32_t Width() const { return width_; }
    // Clamped to [MinWidth, MaxWidth]; the auto-size column under hoAutoResize keeps its width.
    void SetWidth(int32_t Value);
    int32_t MinWidth() const { return minWidth_; }
    void SetMinWidth(int32_t Value);
    int32_t MaxWidth() const { return maxWidth_; }
    void SetMaxWidth(int32_t Value);
    int32_t LastWidth() const { return lastWidth_; }
    // Back to the width before the last change, animated.
    void RestoreLastWidth();
    int32_t Position() const { return position_; }
    // Moves the column to display position Value, clamped to [0, Count - 1].
    void SetPosition(int32_t Value);
    // The left edge in header pixels (without the scroll offset).
    int32_t Left() const { return left_; }
    // The left edge in client pixels (with the scroll offset).
    int32_t GetLeft() const;
    void GetAbsoluteBounds(int32_t& Left, int32_t& Right) const {
        Left = left_;
        Right = left_ + width_;
    }
    // The button in window coordinates, without the scroll offset (empty without a window).
    TVTRect GetRect() const;

    TVTColumnOptions Options() const { return options_; }
    void SetOptions(TVTColumnOptions Value);
    bool Visible() const { return options_.Contains(TVTColumnOption::coVisible); }
    TVirtualTreeColumnStyle Style() const { return style_; }
    void SetStyle(TVirtualTreeColumnStyle Value);
    int32_t ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int32_t Value);
    TVTBiDiMode BiDiMode() const { return biDiMode_; }
    void SetBiDiMode(TVTBiDiMode Value);
    bool UseRightToLeftReading() const { return biDiMode_ != TVTBiDiMode::bdLeftToRight; }
    TVTHeaderColumnLayout Layout() const { return layout_; }
    void SetLayout(TVTHeaderColumnLayout Value);
    int32_t Margin() const { return margin_; }
    void SetMargin(int32_t Value);
    int32_t Spacing() const { return spacing_; }
    void SetSpacing(int32_t Value);
    int32_t Tag() const { return tag_; }
    void SetTag(int32_t Value) { tag_ = Value; }
    TVTAlignment Alignment() const { return alignment_; }
    void SetAlignment(TVTAlignment Value);
    TVTColor Color() const { return color_; }
    void SetColor(TVTColor Value);
    // The tree's colour or reading order changed: columns that follow it take it.
    void ParentColorChanged(TVTColor TreeColor);
    void ParentBiDiModeChanged(TVTBiDiMode TreeMode);
    // Copies every property but the index through the setters.
    void Assign(const TVirtualTreeColumn& Source);

  private:
    friend class TVirtualTreeColumns;
    friend class TVTHeader;
    void Changed(bool TreeToo);

    TVirtualTreeColumns& owner_;
    TColumnIndex index_;
    std::wstring text_;
    std::wstring hint_;
    int32_t left_ = 0;
    int32_t width_ = 50;
    int32_t position_;
    int32_t minWidth_ = 10;
    int32_t maxWidth_ = 10000;
    TVirtualTreeColumnStyle style_ = TVirtualTreeColumnStyle::vsText;
    int32_t imageIndex_ = -1;
    TVTBiDiMode biDiMode_ = TVTBiDiMode::bdLeftToRight;
    TVTHeaderColumnLayout layout_ = TVTHeaderColumnLayout::blGlyphLeft;
    int32_t margin_ = 4;
    int32_t spacing_ = 4;
    TVTColumnOptions options_ = TVTColumnOptions::FromBits(0xFF);
    int32_t tag_ = 0;
    TVTAlignment alignment_ = TVTAlignment::taLeftJustify;
    int32_t lastWidth_ = 50;
    TVTColor color_ = VTColorWindow;
};

// Where the parts of one column button go (ComputeHeaderLayout); rectangles relative to the
// button's client rectangle moved by its upper-left corner.
struct TVTHeaderLayoutInput {
    TVTRect Client;
    TVTPoint ImageSize;     // 0 x 0 without an image
    TVTPoint SortGlyphSize; // 0 x 0 without a sort glyph
    TVTPoint TextSize;      // the caption's extent (0 x 0 without text)
    bool HasText = false;
    bool UseImage = false;
    bool UseSortGlyph = false;
    TVTAlignment Alignment = TVTAlignment::taLeftJustify;
    TVTHeaderColumnLayout Layout = TVTHeaderColumnLayout::blGlyphLeft;
    bool RightToLeft = false;
    int32_t Margin = 4;
    int32_t Spacing = 4;
};
struct TVTHeaderLayout {
    TVTPoint ImagePos;
    TVTPoint SortGlyphPos;
    TVTRect TextBounds;
};
TVTHeaderLayout ComputeHeaderLayout(const TVTHeaderLayoutInput& In);

// The marks of a header interaction; -1 when idle.
struct TVTColumnMarks {
    TColumnIndex HotColumn = NoColumn;
    TColumnIndex PressedColumn = NoColumn;
    TColumnIndex SplitColumn = NoColumn;
    TColumnIndex ClickedColumn = NoColumn;
    TColumnIndex DraggedColumn = NoColumn;
    TColumnIndex DropColumn = NoColumn;
    bool DropLeftSide = false;
};

class TVirtualTreeColumns {
  public:
    explicit TVirtualTreeColumns(TVTHeader& Header) : header_(Header) {}
    TVirtualTreeColumns(const TVirtualTreeColumns&) = delete;
    TVirtualTreeColumns& operator=(const TVirtualTreeColumns&) = delete;

    TVTHeader& Header() const { return header_; }
    TVirtualTreeColumn& Add();
    // Removes a column; the header's main, sort and auto-size column and the marks keep
    // naming the same columns (or none, for the removed one).
    void Delete(TColumnIndex Index);
    void Clear();
    // Becomes a copy of Source's columns and their display order.
    void Assign(const TVirtualTreeColumns& Source);
    int32_t Count() const { return static_cast<int32_t>(items_.size()); }
    TVirtualTreeColumn& operator[](TColumnIndex Index) { return *items_.at(Index); }
    const TVirtualTreeColumn& operator[](TColumnIndex Index) const { return *items_.at(Index); }
    bool IsValidColumn(TColumnIndex Index) const { return Index >= 0 && Index < Count(); }
    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();
    bool Updating() const { return updateCount_ > 0; }

    // Hit tests in client pixels; InvalidColumn outside the header or past the last column.
    // Relative: the columns start at the tree's horizontal scroll offset, else at 0.
    TColumnIndex ColumnFromPosition(TVTPoint P, bool Relative = true) const;
    TColumnIndex GetColumnAndBounds(TVTPoint P, int32_t& Left, int32_t& Right,
                                    bool Relative = true) const;
    TColumnIndex IndexFromPosition(int32_t Position) const;
    // Client pixels; for NoColumn the whole client width.
    void GetColumnBounds(TColumnIndex Column, int32_t& Left, int32_t& Right) const;
    // Neighbours in display order; InvalidColumn when there is none.
    TColumnIndex GetFirstVisibleColumn() const;
    TColumnIndex GetLastVisibleColumn() const;
    TColumnIndex GetNextColumn(TColumnIndex Column) const;
    TColumnIndex GetNextVisibleColumn(TColumnIndex Column) const;
    TColumnIndex GetPreviousColumn(TColumnIndex Column) const;
    TColumnIndex GetPreviousVisibleColumn(TColumnIndex Column) const;
    std::vector<TVirtualTreeColumn*> GetVisibleColumns() const;
    // The right edge of the last visible column in display order.
    int32_t TotalWidth() const;
    // Recomputes Position and Left from the display order (not while updating unless Force).
    void UpdatePositions(bool Force = false);
    // Rebuilds the display order from the columns' stored positions: out-of-range and
    // repeated positions are settled so that every column keeps exactly one place.
    void FixPositions();
    // Moves a column from one display position to another.
    void MovePosition(TColumnIndex Column, int32_t NewPosition);
    // Sets a visible column's width (clamped as SetWidth does) after sliding what lies right
    // of it on the screen there in 32 steps (VTAnimation.cpp).
    void AnimatedResize(TColumnIndex Column, int32_t NewWidth);

    TVTColumnMarks Marks;

  private:
    friend class TVirtualTreeColumn;
    void Changed(const TVirtualTreeColumn* Item);

    TVTHeader& header_;
    std::vector<std::unique_ptr<TVirtualTreeColumn>> items_;
    std::vector<TColumnIndex> positionToIndex_;
    int updateCount_ = 0;
};

// What a header interaction is doing now.
enum class TVTHeaderState : uint8_t {
    hsTracking,     // a divider is being dragged
    hsDragPending,  // a column button is held, not yet moved past the drag threshold
    hsDragging,     // a column is being dragged
    hsRightCapture, // the right button is held over the header
    hsTrackPending, // a divider is held, not yet moved
};
using TVTHeaderStates = TVTSet<TVTHeaderState>;

class TVTHeader {
  public:
    explicit TVTHeader(TBaseVirtualTree& Owner) : owner_(Owner), columns_(*this) {}
    TVTHeader(const TVTHeader&) = delete;
    TVTHeader& operator=(const TVTHeader&) = delete;
    virtual ~TVTHeader() = default;

    TBaseVirtualTree& Tree() const { return owner_; }
    TVirtualTreeColumns& Columns() { return columns_; }
    const TVirtualTreeColumns& Columns() const { return columns_; }
    TVTHeaderOptions Options() const { return options_; }
    void SetOptions(TVTHeaderOptions Value);
    bool Has(TVTHeaderOption Option) const { return options_.Contains(Option); }
    // -1 while there are no columns.
    TColumnIndex MainColumn() const;
    void SetMainColumn(TColumnIndex Value);
    TColumnIndex SortColumn() const { return sortColumn_; }
    void SetSortColumn(TColumnIndex Value);
    TSortDirection SortDirection() const { return sortDirection_; }
    void SetSortDirection(TSortDirection Value);
    TColumnIndex AutoSizeIndex() const { return autoSizeIndex_; }
    void SetAutoSizeIndex(TColumnIndex Value);
    // The column the auto-size rule fills: AutoSizeIndex, or the last one when that is out
    // of range; NoColumn without columns.
    TColumnIndex AutoSizeColumn() const;
    uint32_t Height() const { return height_; }
    void SetHeight(uint32_t Value);
    TVTHeaderStyle Style() const { return style_; }
    void SetStyle(TVTHeaderStyle Value);
    TVTColor Background() const { return background_; }
    void SetBackground(TVTColor Value);
    // The header takes room above the client area.
    bool Visible() const { return options_.Contains(TVTHeaderOption::hoVisible); }
    // Copies the auto-size index, background, columns, height, options and style (the font
    // and the popup menu live with the tree's window: TCustomVirtualDrawTree::AssignHeader).
    void Assign(const TVTHeader& Source);

    // Gives the auto-size column the client width left by the other visible columns. With a
    // Column, the column right of it takes the rest instead when the auto-size column is not
    // left of it.
    void AdjustAutoSize(TColumnIndex Column = NoColumn, bool Force = false);
    // Finds the divider under client point P (2 pixels left to 4 right of a column's right
    // edge; the rightmost wins): sets SplitColumn and the tracking origin.
    bool DetermineSplitterIndex(TVTPoint P);
    // The left edge of the column whose divider is dragged, in client pixels.
    int32_t TrackOrigin() const { return trackOrigin_; }
    // Fits every visible resizable column to its widest content, or back to its last width.
    void AutoFitColumns();
    void RestoreColumns();

    TVTHeaderStates States;
    TVTPoint DragStart; // where a column drag or a divider drag began (window pixels)

    // The tree's client width: the room the auto-size column fills.
    int32_t ClientWidth() const;
    // The header's and the client area's height together (header pixels); without a window
    // the largest height.
    int32_t TreeHeight() const;
    // The tree's horizontal scroll offset (zero or negative).
    int32_t OffsetX() const;
    // Redraws the header (all of it) and, with Tree, the client area.
    void Invalidate(bool Tree = false) const;
    // The band in window coordinates; empty without a window or while hidden.
    TVTRect WindowArea() const;
    // Redraws one column's button as it shows now, or the whole header for NoColumn; with
    // ExpandToBorder on to the header's right border, for buttons that moved right of it.
    void Invalidate(TColumnIndex Column, bool ExpandToBorder) const;
    // The tree's reaction to a changed column width: scroll range, redraw, OnColumnResize.
    void ColumnResized(TColumnIndex Column) const;
    void ColumnsChanged(bool Whole) const;

  private:
    friend class TVirtualTreeColumns;

    TBaseVirtualTree& owner_;
    TVirtualTreeColumns columns_;
    TVTHeaderOptions options_{TVTHeaderOption::hoColumnResize, TVTHeaderOption::hoDrag};
    TColumnIndex mainColumn_ = NoColumn;
    TColumnIndex sortColumn_ = NoColumn;
    TColumnIndex autoSizeIndex_ = 0;
    TSortDirection sortDirection_ = TSortDirection::sdAscending;
    uint32_t height_ = 17;
    TVTHeaderStyle style_ = TVTHeaderStyle::hsThickButtons;
    TVTColor background_ = VTColorBtnFace;
    int32_t trackOrigin_ = 0;
};
