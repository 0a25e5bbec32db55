/*
 * Tests per-control timers. StartTimer and StopTimer on a custom control must deliver each started
 * id to the overridden Timer until that id is stopped. On an edit, a WM_TIMER whose id was never
 * started through StartTimer must not reach Timer, so the system control's own timers stay its
 * own.
 */
#include "gui/CustomControl.h"
#include "gui/Edit.h"
#include "gui/Form.h"
#include "tests/support/Pump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

class TTicking : public TCustomControl {
  public:
    using TCustomControl::TCustomControl;
    std::vector<UINT_PTR> ticks;

  protected:
    // Records each id in arrival order so the tests can count ticks per id.
    void Timer(UINT_PTR id) override { ticks.push_back(id); }
};

TEST(ControlTimers, EachIdReachesTheHandlerUntilStopped) {
    TForm form(nullptr);
    auto* control = new TTicking(&form);
    control->SetParent(&form);
    control->StartTimer(1, 20);
    control->StartTimer(4, 20);
    ASSERT_TRUE(PumpUntil([&] {
        auto& t = control->ticks;
        // Two ticks of each id show that both timers run side by side.
        return std::count(t.begin(), t.end(), 1) >= 2 && std::count(t.begin(), t.end(), 4) >= 2;
    }));
    control->StopTimer(1);
    PumpFor(30); // a tick already queued may still come
    // Clearing after the grace period means only ticks from the following 100 ms are counted.
    control->ticks.clear();
    PumpFor(100);
    EXPECT_EQ(std::count(control->ticks.begin(), control->ticks.end(), 1), 0);
    EXPECT_GE(std::count(control->ticks.begin(), control->ticks.end(), 4), 2);
}

TEST(ControlTimers, ASystemControlsOwnTimersStayItsOwn) {
    // An edit blinks its caret and scrolls by timers of its own on the same window.
    TForm form(nullptr);
    form.Show();
    struct TTimedEdit : TEdit {
        using TEdit::TEdit;
        std::vector<UINT_PTR> ticks;
        void Timer(UINT_PTR id) override { ticks.push_back(id); }
    };
    auto* edit = new TTimedEdit(&form);
    edit->SetParent(&form);
    // Id 77 gives the pump a tick of its own to wait for, proving Timer works on this control.
    edit->StartTimer(77, 20);
    // A timer message with an id that was never started through StartTimer, standing in for one of
    // the edit's own.
    SendMessageA(edit->Handle(), WM_TIMER, 12345, 0);
    ASSERT_TRUE(PumpUntil([&] { return !edit->ticks.empty(); }));
    EXPECT_EQ(std::count(edit->ticks.begin(), edit->ticks.end(), 12345), 0);
}

} // namespace
