#pragma once
// The columns and the sort and main-column settings of the tree's header: the part that
// the node model, sorting and focus rely on. The header's painting and mouse handling
// build on it. Portable; GUI thread only.
#include "vtree/VTTypes.h"

#include <memory>
#include <vector>

class TBaseVirtualTree;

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

class TVirtualTreeColumn {
  public:
    int32_t Width = 50;
    int32_t Position = 0;
    int32_t Left = 0; // kept by TVirtualTreeColumns::UpdatePositions
    TVTColumnOptions Options = TVTColumnOptions::FromBits(0xFF);
    TVTAlignment Alignment = TVTAlignment::taLeftJustify;
    bool Visible() const { return Options.Contains(TVTColumnOption::coVisible); }
};

class TVirtualTreeColumns {
  public:
    TVirtualTreeColumn& Add();
    int32_t Count() const { return static_cast<int32_t>(items_.size()); }
    TVirtualTreeColumn& operator[](TColumnIndex Index) { return *items_.at(Index); }
    const TVirtualTreeColumn& operator[](TColumnIndex Index) const { return *items_.at(Index); }
    bool IsValidColumn(TColumnIndex Index) const { return Index >= 0 && Index < Count(); }
    // Visible columns in display order; NoColumn when there is none (further).
    TColumnIndex GetFirstVisibleColumn() const;
    TColumnIndex GetNextVisibleColumn(TColumnIndex Column) const;
    TColumnIndex IndexFromPosition(int32_t Position) const;
    // Left and right edge of a column in header pixels.
    void GetColumnBounds(TColumnIndex Column, int32_t& Left, int32_t& Right) const;
    int32_t TotalWidth() const;
    // Recomputes Position and Left from the position order.
    void UpdatePositions();

  private:
    std::vector<std::unique_ptr<TVirtualTreeColumn>> items_;
    std::vector<TColumnIndex> positionToIndex_;
};

class TVTHeader {
  public:
    explicit TVTHeader(TBaseVirtualTree& Owner) : owner_(Owner) {}
    TVTHeader(const TVTHeader&) = delete;
    TVTHeader& operator=(const TVTHeader&) = delete;
    virtual ~TVTHeader() = default;

    TVirtualTreeColumns& Columns() { return columns_; }
    const TVirtualTreeColumns& Columns() const { return columns_; }
    TVTHeaderOptions Options() const { return options_; }
    void SetOptions(TVTHeaderOptions Value) { options_ = Value; }
    // -1 while there are no columns.
    TColumnIndex MainColumn() const;
    void SetMainColumn(TColumnIndex Value);
    TColumnIndex SortColumn() const { return sortColumn_; }
    void SetSortColumn(TColumnIndex Value);
    TSortDirection SortDirection() const { return sortDirection_; }
    void SetSortDirection(TSortDirection Value);

  private:
    TBaseVirtualTree& owner_;
    TVirtualTreeColumns columns_;
    TVTHeaderOptions options_{TVTHeaderOption::hoColumnResize, TVTHeaderOption::hoDrag};
    TColumnIndex mainColumn_ = NoColumn;
    TColumnIndex sortColumn_ = NoColumn;
    TSortDirection sortDirection_ = TSortDirection::sdAscending;
};
