// Scrolling by request: the scroll bars' codes, the wheel, auto scroll near the borders and
// wheel panning, and the scroll-bar ranges. The window side turns messages and timers into
// these calls and applies the scroll-bar settings.
#include "vtree/VTScroll.h"

#include "vtree/VirtualTrees.h"

#include <algorithm>
#include <limits>

void TScrollBarOptions::SetAlwaysVisible(bool Value) {
    if (StoreChanged(alwaysVisible_, Value)) owner_.ScrollBarOptionsChanged();
}

void TScrollBarOptions::SetScrollBars(TScrollStyle Value) {
    if (StoreChanged(scrollBars_, Value)) owner_.ScrollBarOptionsChanged();
}

void TScrollBarOptions::SetScrollBarStyle(TScrollBarStyle Value) {
    VT_ASSERT(Value == TScrollBarStyle::sbmRegular,
              "Flat scrollbars styles are disabled. Enable UseFlatScrollbars in VirtualTrees "
              "forflat scrollbar support.");
    scrollBarStyle_ = Value;
}

void TScrollBarOptions::Assign(const TScrollBarOptions& Source) {
    SetAlwaysVisible(Source.alwaysVisible_);
    SetScrollBars(Source.scrollBars_);
    SetScrollBarStyle(Source.scrollBarStyle_);
    horizontalIncrement_ = Source.horizontalIncrement_;
    verticalIncrement_ = Source.verticalIncrement_;
}

void TBaseVirtualTree::ScrollBarOptionsChanged() {
    // The bars are window styles: the window is made again with the new ones.
    if (TVTWindow* w = Window()) w->RecreateWindow();
}

namespace {
int32_t ClampToInt32(int64_t Value) {
    return int32_t(std::clamp<int64_t>(Value, std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}
} // namespace

TVTPoint TBaseVirtualTree::ClientSize() const {
    TVTWindow* w = Window();
    return w ? TVTPoint{w->ClientWidth(), w->ClientHeight()} : TVTPoint{};
}

bool TBaseVirtualTree::HandleScrollRequest(bool Horizontal, TScrollCode Code, int32_t TrackPos) {
    TVTPoint client = ClientSize();
    int64_t page = Horizontal ? client.X : client.Y;
    int64_t range = Horizontal ? RangeX() : RangeY();
    int64_t increment = Horizontal ? scrollBarOptions_->HorizontalIncrement()
                                   : scrollBarOptions_->VerticalIncrement();
    uint32_t tracking = Horizontal ? tsHorzThumbTracking : tsVertThumbTracking;
    int64_t offset = Horizontal ? offsetX_ : offsetY_;
    switch (Code) {
    case TScrollCode::scLineUp:
        offset += increment;
        break;
    case TScrollCode::scLineDown:
        offset -= increment;
        break;
    case TScrollCode::scPageUp:
        offset += page;
        break;
    case TScrollCode::scPageDown:
        offset -= page;
        break;
    case TScrollCode::scThumbPosition:
    case TScrollCode::scThumbTrack:
        Set(tracking);
        offset = -int64_t(TrackPos);
        break;
    case TScrollCode::scTop:
        offset = 0;
        break;
    case TScrollCode::scBottom:
        offset = -range;
        break;
    case TScrollCode::scEndScroll:
        Reset(tracking);
        // The bar was left alone while its thumb moved.
        if (TVTWindow* w = Window()) w->UpdateScrollBars(true);
        return false;
    }
    TVTPoint value{offsetX_, offsetY_};
    (Horizontal ? value.X : value.Y) = ClampToInt32(offset);
    return DoSetOffsetXY(value);
}

int64_t TBaseVirtualTree::TakeWheelUnits(int32_t Delta, int64_t Factor, uint8_t Mode) {
    // What is left of earlier messages counts only in the same direction and mode.
    if (Mode != wheelMode_ || (wheelRest_ < 0) != (Delta < 0)) wheelRest_ = 0;
    wheelMode_ = Mode;
    int64_t total = wheelRest_ + int64_t(Delta) * Factor;
    int64_t units = total / WheelDelta;
    wheelRest_ = total - units * WheelDelta;
    return units;
}

bool TBaseVirtualTree::HandleMouseWheel(int32_t Delta, bool Shift, uint32_t WheelLines) {
    TVTPoint client = ClientSize();
    // WHEEL_PAGESCROLL asks for pages: multiplied as lines it would overflow.
    bool pages = Shift || WheelLines == WheelPageScroll;
    int64_t dx = 0, dy = 0;
    if (client.Y >= RangeY()) {
        // Nothing to scroll vertically: the wheel scrolls sideways.
        int64_t notches = TakeWheelUnits(Delta, 1, pages ? 1 : 0);
        int64_t indent = std::max<int64_t>(indent_, 1);
        dx = pages ? (client.X / indent) * notches * indent : notches * indent;
    } else if (pages) {
        int64_t notches = TakeWheelUnits(Delta, 1, 2);
        dy = (client.Y / int64_t(defaultNodeHeight_)) * notches * defaultNodeHeight_;
    } else {
        dy = TakeWheelUnits(Delta, WheelLines, 3) * defaultNodeHeight_;
    }
    return DoSetOffsetXY({ClampToInt32(offsetX_ + dx), ClampToInt32(offsetY_ + dy)});
}

bool TBaseVirtualTree::HandleMouseHWheel(int32_t Delta, uint32_t WheelChars) {
    int64_t dx;
    if (WheelChars == WheelPageScroll)
        dx = TakeWheelUnits(Delta, 1, 5) * std::max<int64_t>(ClientSize().X, 1);
    else
        dx = TakeWheelUnits(Delta, WheelChars, 4) * scrollBarOptions_->HorizontalIncrement();
    // Tilting right shows what lies to the right: the content moves left.
    return DoSetOffsetXY({ClampToInt32(offsetX_ - dx), offsetY_});
}

TScrollDirections TBaseVirtualTree::DetermineScrollDirections(int32_t X, int32_t Y, bool Immediate,
                                                              uint32_t Now) {
    TScrollDirections result;
    if (!CanAutoScroll()) return result;
    TVTPoint client = ClientSize();
    if (Has(tsWheelPanning | tsWheelScrolling)) {
        if (X < panningAnchor_.X - PanningDeadZone) result.Include(TScrollDirection::sdLeft);
        if (X > panningAnchor_.X + PanningDeadZone) result.Include(TScrollDirection::sdRight);
        if (Y < panningAnchor_.Y - PanningDeadZone) result.Include(TScrollDirection::sdUp);
        if (Y > panningAnchor_.Y + PanningDeadZone) result.Include(TScrollDirection::sdDown);
        return result;
    }
    int32_t border = int32_t(defaultNodeHeight_);
    if (X < border && offsetX_ != 0) result.Include(TScrollDirection::sdLeft);
    if (client.X - offsetX_ < RangeX() && X > client.X - border)
        result.Include(TScrollDirection::sdRight);
    if (Y < border && offsetY_ != 0) result.Include(TScrollDirection::sdUp);
    if (client.Y - offsetY_ < RangeY() && Y > client.Y - border)
        result.Include(TScrollDirection::sdDown);
    if (result.Empty()) {
        autoScrollRequested_ = false;
        return result;
    }
    if (Immediate) return result;
    // Inside the window the mouse must stay near the border for the delay first.
    if (!autoScrollRequested_) {
        autoScrollRequested_ = true;
        autoScrollRequestTime_ = Now;
    }
    if (Now - autoScrollRequestTime_ < autoScrollDelay_) return {};
    return result;
}

bool TBaseVirtualTree::CanAutoScroll() {
    bool autoScroll = options_->AutoOptions().Contains(TVTAutoOption::toAutoScroll) && HeaderIdle();
    return (autoScroll && Has(tsDrawSelPending | tsDrawSelecting)) ||
           (autoScroll && OLEDropActive()) || Has(tsVCLDragOver) ||
           Has(tsWheelPanning | tsWheelScrolling);
}

bool TBaseVirtualTree::HeaderIdle() {
    return header_->States.Empty();
}

bool TBaseVirtualTree::OLEDropActive() {
    return false;
}

void TBaseVirtualTree::DoAutoScroll(int32_t X, int32_t Y, bool Immediate, uint32_t Now) {
    scrollDirections_ = DetermineScrollDirections(X, Y, Immediate, Now);
    if (Has(tsWheelPanning | tsWheelScrolling)) return;
    // A point near a border that still waits out the delay arms the timer with its directions
    // all the same: the first expiry ends the wait, so a mouse held still scrolls without
    // moving again.
    if (scrollDirections_.Empty() && autoScrollRequested_)
        scrollDirections_ = DetermineScrollDirections(X, Y, true, Now);
    if (!scrollDirections_.Empty()) {
        if (!Has(tsScrollPending | tsScrolling)) {
            Set(tsScrollPending);
            if (TVTWindow* w = Window()) w->StartTimer(ScrollTimer, autoScrollDelay_);
        }
    } else if (Has(tsScrollPending | tsScrolling)) {
        StopAutoScroll();
    }
}

void TBaseVirtualTree::StopAutoScroll() {
    StopTimer(ScrollTimer);
    Reset(tsScrollPending | tsScrolling);
    autoScrollRequested_ = false;
}

void TBaseVirtualTree::ScrollTimerExpired(TVTPoint Mouse) {
    if (Has(tsScrollPending)) {
        if (TVTWindow* w = Window()) {
            // The content moves from under a hint.
            w->CancelHint();
            w->StartTimer(ScrollTimer, autoScrollInterval_);
        }
        Reset(tsScrollPending);
        Set(tsScrolling);
    }
    TimedScrollStep(Mouse);
}

bool TBaseVirtualTree::TimedScrollStep(TVTPoint Mouse) {
    TVTPoint client = ClientSize();
    bool panning = Has(tsWheelPanning | tsWheelScrolling);
    TScrollDirections directions =
        panning ? DetermineScrollDirections(Mouse.X, Mouse.Y, true, 0) : scrollDirections_;
    using D = TScrollDirection;
    if (offsetY_ == 0) directions.Exclude(D::sdUp);
    if (client.Y - offsetY_ >= RangeY()) directions.Exclude(D::sdDown);
    if (offsetX_ == 0) directions.Exclude(D::sdLeft);
    if (client.X - offsetX_ >= RangeX()) directions.Exclude(D::sdRight);

    int64_t dx = 0, dy = 0;
    if (panning) {
        // The panning image keeps a dead zone around the anchor.
        if (directions.Contains(D::sdUp)) dy = panningAnchor_.Y - Mouse.Y - PanningDeadZone;
        if (directions.Contains(D::sdDown)) dy = panningAnchor_.Y - Mouse.Y + PanningDeadZone;
        if (directions.Contains(D::sdLeft)) dx = panningAnchor_.X - Mouse.X - PanningDeadZone;
        if (directions.Contains(D::sdRight)) dx = panningAnchor_.X - Mouse.X + PanningDeadZone;
    } else {
        // Within the border zones the steps are fixed; a mouse past an edge (a band dragged
        // out of the window) takes one step per pixel of its distance beyond that edge.
        const auto steps = [](int64_t Beyond) { return std::max<int64_t>(Beyond, 1); };
        int64_t vertical = std::min<int64_t>(client.Y, scrollBarOptions_->VerticalIncrement());
        int64_t horizontal = scrollBarOptions_->HorizontalIncrement();
        if (directions.Contains(D::sdUp)) dy = vertical * steps(-int64_t(Mouse.Y));
        if (directions.Contains(D::sdDown))
            dy = -vertical * steps(int64_t(Mouse.Y) - (client.Y - 1));
        if (directions.Contains(D::sdLeft)) dx = horizontal * steps(-int64_t(Mouse.X));
        if (directions.Contains(D::sdRight))
            dx = -horizontal * steps(int64_t(Mouse.X) - (client.X - 1));
    }
    if (!directions.Empty())
        DoSetOffsetXY({ClampToInt32(offsetX_ + dx), ClampToInt32(offsetY_ + dy)});
    // Panning goes on until it is stopped; auto scroll ends at the content's end.
    if (directions.Empty() && !panning) {
        StopAutoScroll();
        return false;
    }
    return true;
}

void TBaseVirtualTree::BeginPanning(TVTPoint Anchor) {
    StopTimer(ScrollTimer);
    Reset(tsScrollPending | tsScrolling);
    Set(tsWheelPanning);
    panningAnchor_ = Anchor;
}

void TBaseVirtualTree::EndPanning() {
    Reset(tsWheelPanning | tsWheelScrolling);
}

int32_t TBaseVirtualTree::GetMaxRightExtend() {
    TVTWindow* w = Window();
    int32_t height = w ? w->ClientHeight() : 0;
    int32_t levelOffset = options_->PaintOptions().Contains(TVTPaintOption::toShowRoot) ? 1 : 0;
    int32_t top = 0, widest = 0;
    int32_t nodeTop = 0;
    // Nodes not initialised yet are left out: this runs inside insertions, before the owner
    // has filled a new node's data; they count once painted and scrolled.
    for (PVirtualNode node = GetNodeAt(0, 0, true, nodeTop); node && top < height;
         node = GetNextVisibleNoInit(node)) {
        top += int32_t(node->NodeHeight);
        if (!HasStates(node, nsInitialized)) continue;
        int32_t indentation = (int32_t(GetNodeLevel(node)) + levelOffset) * int32_t(indent_);
        widest = std::max(widest, DoGetNodeWidth(node, NoColumn) + ImagesWidth(node, NoColumn) +
                                      indentation);
    }
    return widest + 2 * margin_;
}

int32_t TBaseVirtualTree::GetMaxColumnWidth(TColumnIndex Column) {
    PVirtualNode node = GetFirstVisible();
    if (!node) return 0;
    const bool main = Column == header_->MainColumn();
    const int32_t levelOffset = options_->PaintOptions().Contains(TVTPaintOption::toShowRoot);
    int32_t indentation = main ? (int32_t(GetNodeLevel(node)) + levelOffset) * int32_t(indent_) : 0;
    int32_t widest = 0;
    while (node) {
        widest = std::max(widest,
                          indentation + ImagesWidth(node, Column) + DoGetNodeWidth(node, Column));
        PVirtualNode next = GetNextVisible(node);
        if (main && next) indentation += CountLevelDifference(node, next) * int32_t(indent_);
        node = next;
    }
    return widest + 2 * margin_;
}

TScrollBarInfo TBaseVirtualTree::GetScrollBarInfo(bool Horizontal) {
    TVTPoint client = ClientSize();
    TScrollBarInfo info;
    info.Range = Horizontal ? RangeX() : RangeY();
    int32_t page = Horizontal ? client.X : client.Y;
    bool wanted =
        Horizontal ? scrollBarOptions_->ShowsHorizontal() : scrollBarOptions_->ShowsVertical();
    bool always = scrollBarOptions_->AlwaysVisible();
    info.Show = wanted && (page < info.Range || always);
    info.DisableNoScroll = info.Show && always;
    if (info.Show) {
        info.Page = std::max(0, page + 1);
        info.Position = -(Horizontal ? offsetX_ : offsetY_);
    }
    return info;
}
