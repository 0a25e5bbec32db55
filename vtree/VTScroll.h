#pragma once
// Scrolling terms the tree's model and its window share: scroll-bar request codes, scroll
// directions and the scroll-bar options. Portable.
#include "gui/ScrollStyle.h"
#include "vtree/VTTypes.h"

class TBaseVirtualTree;

// Scroll-bar requests, numbered like the system's SB_* codes (SB_LINEUP = SB_LINELEFT ...).
enum class TScrollCode : uint8_t {
    scLineUp,
    scLineDown,
    scPageUp,
    scPageDown,
    scThumbPosition,
    scThumbTrack,
    scTop,
    scBottom,
    scEndScroll
};

enum class TScrollDirection : uint8_t { sdLeft, sdUp, sdRight, sdDown };
using TScrollDirections = TVTSet<TScrollDirection>;

// The system's wheel setting that scrolls a page per notch (WHEEL_PAGESCROLL).
constexpr uint32_t WheelPageScroll = 0xFFFFFFFF;
// One wheel notch (WHEEL_DELTA).
constexpr int32_t WheelDelta = 120;
// Wheel panning: the dead zone around the anchor, and the step interval.
constexpr int32_t PanningDeadZone = 8;
constexpr uint32_t PanningInterval = 20;

enum class TScrollBarStyle : uint8_t { sbmRegular, sbmFlat, sbm3D };

// Which scroll bars the tree shows and how far a line step goes. Owned by the tree.
class TScrollBarOptions {
  public:
    explicit TScrollBarOptions(TBaseVirtualTree& Owner) : owner_(Owner) {}
    TScrollBarOptions(const TScrollBarOptions&) = delete;
    TScrollBarOptions& operator=(const TScrollBarOptions&) = delete;

    bool AlwaysVisible() const { return alwaysVisible_; }
    void SetAlwaysVisible(bool Value);
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle Value);
    bool ShowsHorizontal() const {
        return scrollBars_ == TScrollStyle::ssHorizontal || scrollBars_ == TScrollStyle::ssBoth;
    }
    bool ShowsVertical() const {
        return scrollBars_ == TScrollStyle::ssVertical || scrollBars_ == TScrollStyle::ssBoth;
    }
    TScrollBarStyle ScrollBarStyle() const { return scrollBarStyle_; }
    // Only sbmRegular: the flat styles are refused.
    void SetScrollBarStyle(TScrollBarStyle Value);
    uint16_t HorizontalIncrement() const { return horizontalIncrement_; }
    void SetHorizontalIncrement(uint16_t Value) { horizontalIncrement_ = Value; }
    uint16_t VerticalIncrement() const { return verticalIncrement_; }
    void SetVerticalIncrement(uint16_t Value) { verticalIncrement_ = Value; }
    void Assign(const TScrollBarOptions& Source);

  private:
    bool alwaysVisible_ = false;
    TBaseVirtualTree& owner_;
    TScrollStyle scrollBars_ = TScrollStyle::ssBoth;
    TScrollBarStyle scrollBarStyle_ = TScrollBarStyle::sbmRegular;
    uint16_t horizontalIncrement_ = 20;
    uint16_t verticalIncrement_ = 20;
};

// What one scroll bar shows: the window side applies it with SetScrollInfo.
struct TScrollBarInfo {
    bool Show = false;
    bool DisableNoScroll = false; // AlwaysVisible: a bar with nothing to scroll stays, disabled
    int32_t Range = 0;            // the bar runs from 0 to Range
    int32_t Page = 0;
    int32_t Position = 0;
};
