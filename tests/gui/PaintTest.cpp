/*
 * Checks painting and window state of controls in a borderless 200×120 form by having them print
 * themselves into a bitmap and reading single pixels. TSwatch records how often its Paint runs.
 * Print sends WM_PRINT, so a control can be read back even when its form was never shown. The font
 * test relies on the form's handle existing before the font changes, and the visibility test shows
 * the form first.
 */
#include "tests/support/Pump.h"
#include "gui/Bitmap.h"
#include "gui/Edit.h"
#include "gui/Form.h"
#include "gui/Panel.h"
#include "gui/StaticControls.h"

#include <gtest/gtest.h>

namespace {

// Reorders a COLORREF into the 0x00RRGGBB layout of a 32-bit scanline. For example, R=0x99,
// G=0x66, B=0x33 gives 0x00996633.
uint32_t Pixel(TColor color) {
    COLORREF c = ColorToRGB(color);
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

// An owner-drawn control: a blue frame around its colour.
class TSwatch : public TCustomControl {
  public:
    using TCustomControl::TCustomControl;
    // Counts Paint calls, so a test can tell that WM_PRINT reached this override.
    int painted = 0;

  protected:
    void Paint() override {
        ++painted;
        // Fills with the brush as it stands on entry; the test expects the control's own colour
        // there. It then switches to blue only for the one-pixel frame.
        Canvas().FillRect(ClientRect());
        Canvas().Brush().SetColor(clBlue);
        Canvas().FrameRect(ClientRect());
    }
};

// What a control shows, read back by printing it into a bitmap.
void Print(TWinControl& control, TBitmap& into) {
    // The bitmap takes the control's size, so pixel coordinates match client coordinates.
    into.SetSize(control.Width(), control.Height());
    // PRF_ERASEBKGND makes the control draw its background too, which the transparent-label check
    // depends on.
    SendMessageA(control.Handle(), WM_PRINT, reinterpret_cast<WPARAM>(into.Canvas().Handle()),
                 PRF_CLIENT | PRF_ERASEBKGND);
}

struct TScene {
    // Controls in the tests are created with this form as owner and are never deleted in the test
    // bodies.
    TForm form{nullptr};
    TScene() {
        form.SetBorderStyle(TFormBorderStyle::bsNone);
        form.SetBounds(40, 40, 200, 120);
    }
};

TEST(Paint, CustomControlPaintsThroughItsCanvas) {
    TScene scene;
    auto* swatch = new TSwatch(&scene.form);
    swatch->SetColor(clYellow);
    swatch->SetBounds(10, 10, 40, 30);
    swatch->SetParent(&scene.form);
    TBitmap shot;
    Print(*swatch, shot);
    EXPECT_GT(swatch->painted, 0);
    // (0,0) lies on the frame. (20,15) is the centre of the 40×30 client area, inside the frame.
    EXPECT_EQ(shot.ScanLine(0)[0], Pixel(clBlue)) << "frame";
    EXPECT_EQ(shot.ScanLine(15)[20], Pixel(clYellow)) << "inside in the control's colour";
}

TEST(Paint, TransparentLabelShowsItsParentsBackground) {
    TScene scene;
    auto* panel = new TPanel(&scene.form);
    // No bevel, so the panel's pixels under the label are plain red.
    panel->SetBevelOuter(TBevelCut::bvNone);
    panel->SetColor(clRed);
    // alClient makes the panel fill the form behind the label.
    panel->SetAlign(TAlign::alClient);
    panel->SetParent(&scene.form);
    auto* label = new TLabel(&scene.form);
    label->SetCaption("i");
    label->SetAutoSize(false);
    label->SetBounds(10, 10, 60, 16);
    label->SetParent(panel);
    label->SetColor(clLime);
    TBitmap shot;
    Print(*label, shot);
    // x=50 is near the right end of the 60-wide label, clear of the one-letter caption drawn at
    // its left.
    EXPECT_EQ(shot.ScanLine(8)[50], Pixel(clLime)) << "an opaque label fills with its colour";
    label->SetTransparent(true);
    Print(*label, shot);
    EXPECT_EQ(shot.ScanLine(8)[50], Pixel(clRed)) << "a transparent one shows the panel";
}

TEST(Paint, ChildrenFollowTheParentsFontAndColourUntilSetTheirOwn) {
    TScene scene;
    auto* panel = new TPanel(&scene.form);
    panel->SetParent(&scene.form);
    auto* edit = new TEdit(&scene.form);
    edit->SetParent(&scene.form);
    auto* own = new TEdit(&scene.form);
    own->Font().SetName("Courier New");
    own->SetParent(&scene.form);
    // The handles exist before the font changes, so the WM_GETFONT check below tests that the
    // change reaches a live window.
    scene.form.HandleNeeded();
    scene.form.Font().SetName("Arial");
    scene.form.Font().SetSize(12);
    scene.form.SetColor(clTeal);
    EXPECT_EQ(edit->Font().Name(), "Arial");
    EXPECT_EQ(edit->Font().Size(), 12);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(edit->Handle(), WM_GETFONT, 0, 0)),
              edit->Font().Handle())
        << "the window has the new font";
    EXPECT_EQ(own->Font().Name(), "Courier New") << "a font of its own stays";
    EXPECT_EQ(panel->Color(), clTeal);
    // The panel picks up the form's teal, but the edit keeps clWindow.
    EXPECT_EQ(edit->Color(), clWindow) << "an edit has a colour of its own";
}

TEST(Paint, EnabledAndVisibleReachTheWindow) {
    TScene scene;
    auto* edit = new TEdit(&scene.form);
    edit->SetParent(&scene.form);
    // IsWindowVisible is true only when the parent is visible too, so the form is shown before the
    // final checks.
    scene.form.Show();
    edit->SetEnabled(false);
    EXPECT_FALSE(IsWindowEnabled(edit->Handle()));
    edit->Hide();
    EXPECT_FALSE(IsWindowVisible(edit->Handle()));
    edit->Show();
    edit->SetEnabled(true);
    EXPECT_TRUE(IsWindowVisible(edit->Handle()));
    EXPECT_TRUE(IsWindowEnabled(edit->Handle()));
}

} // namespace
