// Snapping a real form under Wine: WM_MOVING, the hit test of a borderless form, and a drag
// with the mouse towards the screen's edge. Wine without a desktop window has a hidden
// taskbar with an empty rectangle, which must not shrink the bands.
#include "shell/components/SnapForm.h"

#include "gui/Form.h"
#include "tests/support/Input.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct TSnapScene {
    std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
    TSnapForm* snap;
    TSnapScene() {
        form->SetBorderStyle(TFormBorderStyle::bsNone);
        form->SetBounds(300, 300, 200, 120);
        form->SetColor(clTeal);
        snap = new TSnapForm(form.get());
        form->Show();
        PumpFor(50);
    }
    RECT Moving(RECT rect) {
        SendMessageA(form->Handle(), WM_MOVING, WMSZ_LEFT, reinterpret_cast<LPARAM>(&rect));
        return rect;
    }
};

TEST(SnapForm, AMovingFormSnapsToTheEdges) {
    TSnapScene scene;
    const int width = GetSystemMetrics(SM_CXSCREEN);
    EXPECT_EQ(scene.Moving({7, 300, 207, 420}).left, 0);
    EXPECT_EQ(scene.Moving({300, 6, 500, 126}).top, 0) << "the hidden taskbar shrinks nothing";
    EXPECT_EQ(scene.Moving({12, 300, 212, 420}).left, 12);
    EXPECT_EQ(scene.Moving({width - 205, 300, width - 5, 420}).right, width);
    bool asked = false;
    scene.snap->OnMoving = [&](TComponent*, RECT& rect) {
        asked = true;
        rect.left = 42;
    };
    EXPECT_EQ(scene.Moving({7, 300, 207, 420}).left, 42) << "the event decides";
    EXPECT_TRUE(asked);
}

TEST(SnapForm, ABorderlessFormIsDraggedByItsClientArea) {
    TSnapScene scene;
    EXPECT_TRUE(scene.snap->AlwaysMoveable());
    const POINT centre = scene.form->ClientToScreen({100, 60});
    EXPECT_EQ(SendMessageA(scene.form->Handle(), WM_NCHITTEST, 0, MAKELPARAM(centre.x, centre.y)),
              HTCAPTION);
    scene.snap->Resize().Enabled = true;
    const POINT corner = scene.form->ClientToScreen({198, 118});
    EXPECT_EQ(SendMessageA(scene.form->Handle(), WM_NCHITTEST, 0, MAKELPARAM(corner.x, corner.y)),
              HTBOTTOMRIGHT);

    // A real drag, pressed in the middle, released 8 pixels from the left edge: the system's
    // move loop holds this thread, so the mouse moves from another.
    scene.snap->Resize().Enabled = false;
    DragWithMouse(centre, {108, centre.y}, [] { return true; });
    PumpFor(100);
    RECT window{};
    GetWindowRect(scene.form->Handle(), &window);
    EXPECT_EQ(window.left, 0) << "dragged to 8 and snapped";
    HoldForScreenshot();
}

TEST(SnapForm, TheFormGetsItsOwnHandlingBackWhenTheComponentGoes) {
    TSnapScene scene;
    delete scene.snap;
    EXPECT_EQ(scene.form->Left(), 300);
    RECT rect{7, 300, 207, 420};
    SendMessageA(scene.form->Handle(), WM_MOVING, WMSZ_LEFT, reinterpret_cast<LPARAM>(&rect));
    EXPECT_EQ(rect.left, 7);
}

} // namespace
