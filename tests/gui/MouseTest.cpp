/*
 * Drives real mouse input at a borderless form holding one pad control, and checks what the
 * control sees: press names with the double flag, entering and leaving, capture, and who starts an
 * automatic drag. Each test builds its own TPadScene, which shows the form and pumps messages
 * before any input is sent, so the pad has a window to be hit. TPad records each press as a button
 * name with an optional double suffix. With takesOverDrags set, TPad counts drag starts instead of
 * handing them to the base class.
 */
#include "gui/CustomControl.h"
#include "gui/Form.h"
#include "tests/support/Input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Logs the presses it sees; starts its drags itself.
class TPad : public TCustomControl {
  public:
    using TCustomControl::TCustomControl;
    // One entry per press, in order: the button name, followed by " double" when the shift state
    // carries ssDouble.
    std::vector<std::string> log;
    int ownDragStarts = 0;
    bool takesOverDrags = false;

  protected:
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override {
        // Indexed by the button's integer value, so these names assume that order; only three
        // values have an entry.
        static const char* names[] = {"left", "right", "middle"};
        log.push_back(std::string(names[static_cast<int>(button)]) +
                      (shift & ssDouble ? " double" : ""));
        // Passed on after logging so the base class still handles the press, which in the drag
        // test is what reaches BeginAutoDrag.
        TCustomControl::MouseDown(button, shift, x, y);
    }
    void BeginAutoDrag() override {
        // With takesOverDrags off the library's own drag start runs; with it on, the start is only
        // counted and no drag begins, which the last test checks through Dragging().
        if (!takesOverDrags) return TCustomControl::BeginAutoDrag();
        ++ownDragStarts;
    }
};

struct TPadScene {
    TForm form{nullptr};
    // Created with the form as owner; the scene itself never deletes it.
    TPad* pad = new TPad(&form);
    TPadScene() {
        form.SetBorderStyle(TFormBorderStyle::bsNone);
        form.SetBounds(100, 100, 300, 200);
        pad->SetBounds(50, 50, 100, 80);
        pad->SetParent(&form);
        form.Show();
        // Lets the form's show and paint messages be handled before any input is sent.
        PumpFor(50);
    }
    // Pad client (40,40); with no borders this lands at form client (90,90).
    POINT Inside() { return pad->ClientToScreen({40, 40}); }
    // Form client (250,150) is right of the pad's span 50..150 and below its bottom at 130, yet
    // still on the form.
    POINT Outside() { return form.ClientToScreen({250, 150}); }
};

// A press and its release with no pause, so two Clicks in a row fall within the double-click time.
void Click(DWORD down, DWORD up) {
    Button(down);
    Button(up);
}

TEST(Mouse, RightAndMiddleDoubleClicksArriveAsDoublePresses) {
    TPadScene scene;
    MoveMouse(scene.Inside());
    Click(MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
    // The second press, inside the double-click time, is expected to be logged as "right double".
    Click(MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
    // Apart in time, so the next press does not make a double click with the last one.
    PumpFor(GetDoubleClickTime() + 50);
    Click(MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP);
    Click(MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP);
    EXPECT_EQ(scene.pad->log,
              (std::vector<std::string>{"right", "right double", "middle", "middle double"}));
}

TEST(Mouse, LeavingTheControlIsReported) {
    TPadScene scene;
    MoveMouse(scene.Outside());
    int entered = 0, left = 0;
    scene.pad->OnMouseEnter = [&](TComponent*) { ++entered; };
    scene.pad->OnMouseLeave = [&](TComponent*) { ++left; };
    MoveMouse(scene.Inside());
    // A move that stays within the pad must not report a second entry.
    MoveMouse({scene.Inside().x + 5, scene.Inside().y});
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(left, 0);
    MoveMouse(scene.Outside());
    // Polled for up to 2000 ms rather than checked at once, because the leave is expected to
    // arrive some time after the move.
    EXPECT_TRUE(PumpUntil([&] { return left == 1; }, 2000));
    MoveMouse(scene.Inside());
    EXPECT_EQ(entered, 2) << "the next entry is tracked again";
}

TEST(Mouse, ACapturingControlHearsMovesOutsideItself) {
    TPadScene scene;
    POINT last{};
    scene.pad->OnMouseMove = [&](TComponent*, TShiftState, int x, int y) { last = {x, y}; };
    MoveMouse(scene.Inside());
    scene.pad->SetMouseCapture(true);
    EXPECT_TRUE(scene.pad->MouseCapture());
    MoveMouse(scene.Outside());
    // Outside lies at x 200 in pad client coordinates (form 250 minus pad left 50), past the pad
    // width of 100.
    EXPECT_GT(last.x, scene.pad->Width()) << "a move outside, in the pad's coordinates";
    scene.pad->SetMouseCapture(false);
    EXPECT_FALSE(scene.pad->MouseCapture());
    // After the release no window on this thread is expected to hold the capture.
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST(Mouse, AControlCanTakeOverTheAutomaticDragStart) {
    TPadScene scene;
    scene.pad->SetDragMode(TDragMode::dmAutomatic);
    MoveMouse(scene.Inside());
    Button(MOUSEEVENTF_LEFTDOWN);
    EXPECT_TRUE(scene.pad->Dragging()) << "the library's own start";
    Button(MOUSEEVENTF_LEFTUP);
    // Ends the first drag so that the second press starts with no drag in progress.
    scene.pad->EndDrag(false);
    scene.pad->takesOverDrags = true;
    PumpFor(GetDoubleClickTime() + 50); // a press, not a double click
    Button(MOUSEEVENTF_LEFTDOWN);
    EXPECT_FALSE(scene.pad->Dragging());
    // The override ran once and, because it skips the base call, began no drag.
    EXPECT_EQ(scene.pad->ownDragStarts, 1);
    Button(MOUSEEVENTF_LEFTUP);
}

} // namespace
