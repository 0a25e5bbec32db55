// The tree's animations: the timed step loop, the expand and collapse scroll and the animated
// column resize. The model decides and counts; the window moves the pixels.
#include "vtree/VirtualTrees.h"

#include <algorithm>
#include <chrono>
#include <thread>

bool TBaseVirtualTree::Animate(uint32_t Steps, uint32_t Duration,
                               const TVTAnimationCallback& Callback, void* Data) {
    if (Has(tsAnimating) || Duration < 1) return false;
    Set(tsAnimating);
    // A step may handle messages, and one of them may free this tree: after each step
    // nothing of it is touched until the token says it still lives.
    const std::shared_ptr<const bool> alive = lifetime_.Token();
    struct TEnd {
        TBaseVirtualTree& Tree;
        const bool& Alive;
        ~TEnd() {
            if (Alive) Tree.Reset(tsAnimating);
        }
    } end{*this, *alive};

    using TClock = std::chrono::steady_clock;
    const TClock::time_point start = TClock::now();
    // The steps due after Elapsed, at the even pace.
    auto dueBy = [&](TClock::duration Elapsed) {
        const int64_t us = std::chrono::duration_cast<std::chrono::microseconds>(Elapsed).count();
        return uint32_t(std::min<int64_t>(int64_t(Steps) * us / (int64_t(Duration) * 1000), Steps));
    };
    const uint32_t pace = std::max<uint32_t>(1, (Steps + Duration / 2) / Duration);
    uint32_t done = 0;
    while (done < Steps && !ApplicationTerminating()) {
        // Behind time (a slow paint, a busy machine): this step also takes what is overdue.
        const uint32_t due = dueBy(TClock::now() - start);
        const uint32_t size = std::min(std::max(pace, due > done ? due - done : 0), Steps - done);
        done += size;
        const bool more = Callback(int32_t(done), int32_t(size), Data);
        if (!*alive) return true;
        if (!more) break;
        const TClock::time_point next =
            start + std::chrono::microseconds(int64_t(Duration) * 1000 * done / Steps);
        if (TClock::now() < next) std::this_thread::sleep_until(next);
    }
    Callback(0, 0, Data);
    return true;
}

void TBaseVirtualTree::AnimateToggle(PVirtualNode Node, bool Expand, uint32_t Height) {
    TVTWindow* w = Window();
    if (!w || !options_->AnimationOptions().Contains(TVTAnimationOption::toAnimatedToggle)) return;
    const TVTRect row = GetDisplayRect(Node, NoColumn, false);
    const int32_t clientHeight = w->ClientHeight();
    if (row.Top >= clientHeight) return;
    const int64_t steps = std::min<int64_t>(int64_t(clientHeight) - row.Bottom + 1, Height);
    if (steps <= 0) return;
    if (!Expand) w->CancelHint();
    w->UpdateWindow();
    const int32_t top = row.Bottom;
    Animate(
        uint32_t(steps), animationDuration_,
        [w, top, Expand](int32_t, int32_t Size, void*) {
            if (Size > 0) w->ScrollToggleArea(top, Expand ? Size : -Size);
            return true;
        },
        nullptr);
}

void TVirtualTreeColumns::AnimatedResize(TColumnIndex Column, int32_t NewWidth) {
    TVirtualTreeColumn& column = (*this)[Column];
    NewWidth =
        std::clamp(NewWidth, column.MinWidth(), std::max(column.MinWidth(), column.MaxWidth()));
    if (NewWidth == column.Width()) return;
    constexpr int Steps = 32;
    const int32_t step = (NewWidth - column.Width()) / Steps;
    // The auto-size column keeps its width (the setter refuses): nothing may move then.
    const bool fixed =
        header_.Has(TVTHeaderOption::hoAutoResize) && Column == header_.AutoSizeColumn();
    TVTWindow* w = header_.Tree().Window();
    if (w && step != 0 && column.Visible() && !fixed) {
        int32_t left = column.GetLeft() + column.Width();
        for (int i = 0; i < Steps; ++i) {
            w->ScrollColumnArea(left, step);
            left += step;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // The setter repaints the header and the rows properly.
    column.SetWidth(NewWidth);
}

void TVirtualTreeColumn::RestoreLastWidth() {
    owner_.AnimatedResize(index_, lastWidth_);
}
