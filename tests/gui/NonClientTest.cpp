/*
 * Checks a control that keeps a kBand-pixel strip above its client area. The strip is expected to
 * shrink the client height, show red both when printed and on screen, answer hit tests as
 * HTBORDER, and pass its presses to NCMouseDown. TBanded supplies each part through an override:
 * NCCalcSize moves the client top down, NCHitTest turns an unclaimed point in the strip into a
 * border hit, PaintNonClient fills the strip red and Paint fills the client blue. Each test builds
 * a TBandScene: a borderless form holding the control at (20,20), 200 by 100, shown and pumped
 * before any checks.
 */
#include "gui/Bitmap.h"
#include "gui/CustomControl.h"
#include "gui/Form.h"
#include "tests/support/Input.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Height of the strip in pixels; the client height, the paint rectangles and the expected pixel
// rows all derive from it.
constexpr int kBand = 20;

// A control with a band of its own above the client area, as the tree's header: painted
// red, hit as a border, its presses taken by the control.
class TBanded : public TCustomControl {
  public:
    using TCustomControl::TCustomControl;
    std::vector<int> presses; // hit-test codes of the non-client presses taken

  protected:
    // Moving only the top edge by kBand turns a 100-high window into an 80-high client, as the
    // first test checks.
    void NCCalcSize(RECT& client) override { client.top += kBand; }
    void NCHitTest(POINT screen, LRESULT& hit) override {
        RECT window;
        GetWindowRect(Handle(), &window);
        // Only points the earlier handling left as HTNOWHERE are changed, so a result that is
        // already set stands; window.top is in screen coordinates, like the point.
        if (hit == HTNOWHERE && screen.y < window.top + kBand) hit = HTBORDER;
    }
    void PaintNonClient(TCanvas& canvas) override {
        canvas.Brush().SetColor(clRed);
        // Drawn from the window's top-left corner, so rows 0 to kBand-1 of the window make up the
        // strip.
        canvas.FillRect({0, 0, Width(), kBand});
    }
    bool NCMouseDown(TMouseButton, int hitTest, POINT, bool) override {
        // Each press's hit-test code is kept in order; the press test expects one HTBORDER per
        // click.
        presses.push_back(hitTest);
        return true;
    }
    void Paint() override {
        Canvas().Brush().SetColor(clBlue);
        Canvas().FillRect(ClientRect());
    }
};

struct TBandScene {
    TForm form{nullptr};
    TBanded* control = new TBanded(&form);
    TBandScene() {
        form.SetBorderStyle(TFormBorderStyle::bsNone);
        form.SetBounds(100, 100, 240, 160);
        control->SetBounds(20, 20, 200, 100);
        control->SetParent(&form);
        form.Show();
        PumpFor(50);
    }
};

// Reads one 32-bit pixel and masks off the top byte, leaving the 0xRRGGBB layout the bitmap
// stores, so red reads 0xFF0000 here, unlike the COLORREF value of RGB(255,0,0).
uint32_t At(TBitmap& shot, int x, int y) {
    return shot.ScanLine(y)[x] & 0xFFFFFF;
}

TEST(NonClient, TheBandTakesItsPlaceAboveTheClientArea) {
    TBandScene scene;
    // 80: the control's 100-pixel height less the strip.
    EXPECT_EQ(scene.control->ClientHeight(), 100 - kBand);
    POINT client = scene.control->ClientToScreen({0, 0});
    RECT window;
    GetWindowRect(scene.control->Handle(), &window);
    // The client origin sits exactly kBand below the window top, with no other frame in between.
    EXPECT_EQ(client.y, window.top + kBand);
}

TEST(NonClient, PrintShowsTheBandAboveTheClientPicture) {
    TBandScene scene;
    TBitmap shot;
    shot.SetSize(200, 100);
    // With PRF_NONCLIENT set, the strip is expected in rows 0..kBand-1 of the shot and the client
    // picture from row kBand down.
    SendMessageA(scene.control->Handle(), WM_PRINT,
                 reinterpret_cast<WPARAM>(shot.Canvas().Handle()),
                 PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND);
    EXPECT_EQ(At(shot, 100, 5), 0xFF0000u) << "the band, red";
    // Rows kBand-1 and kBand straddle the boundary, so a strip one row too short or too long fails
    // one of the two checks.
    EXPECT_EQ(At(shot, 100, kBand - 1), 0xFF0000u);
    EXPECT_EQ(At(shot, 100, kBand), 0x0000FFu) << "the client area below it, blue";
    EXPECT_EQ(At(shot, 100, 99), 0x0000FFu);
}

TEST(NonClient, TheBandIsPaintedOnTheScreen) {
    TBandScene scene;
    // RDW_FRAME brings the non-client area into the invalidation, and RDW_UPDATENOW paints it
    // before the pixel is read.
    RedrawWindow(scene.control->Handle(), nullptr, nullptr,
                 RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    // A client y of -kBand/2, that is -10, lands in the middle of the strip.
    POINT band = scene.control->ClientToScreen({100, -kBand / 2});
    HDC screen = GetDC(nullptr);
    COLORREF pixel = GetPixel(screen, band.x, band.y);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(pixel, RGB(255, 0, 0));
    HoldForScreenshot();
}

TEST(NonClient, APressInTheBandIsHitAsBorderAndTaken) {
    TBandScene scene;
    POINT band = scene.control->ClientToScreen({100, -kBand / 2});
    // Sent straight to the control, so only its own hit-test handling decides the answer.
    LRESULT hit =
        SendMessageA(scene.control->Handle(), WM_NCHITTEST, 0, MAKELPARAM(band.x, band.y));
    EXPECT_EQ(hit, HTBORDER);
    // Client y 10 is below the strip, so the override leaves the default client answer unchanged.
    POINT inside = scene.control->ClientToScreen({100, 10});
    EXPECT_EQ(
        SendMessageA(scene.control->Handle(), WM_NCHITTEST, 0, MAKELPARAM(inside.x, inside.y)),
        HTCLIENT);
    MoveMouse(band);
    Button(MOUSEEVENTF_LEFTDOWN);
    Button(MOUSEEVENTF_LEFTUP);
    // One click gives one entry, because only the press, not the release, is recorded.
    EXPECT_EQ(scene.control->presses, std::vector<int>{HTBORDER});
}

TEST(NonClient, FrameChangedAsksForTheSizeAgain) {
    TBandScene scene;
    // Overrides NCCalcSize with a strip height that can be changed, starting at zero.
    struct TGrowing : TBanded {
        using TBanded::TBanded;
        int band = 0;
        void NCCalcSize(RECT& client) override { client.top += band; }
    };
    auto* growing = new TGrowing(&scene.form);
    growing->SetBounds(0, 0, 100, 100);
    growing->SetParent(&scene.form);
    // With band at 0, all 100 pixels are client.
    EXPECT_EQ(growing->ClientHeight(), 100);
    growing->band = 30;
    // Changing band alone triggers nothing; FrameChanged is what makes the size be asked again,
    // giving 100 minus 30.
    growing->FrameChanged();
    EXPECT_EQ(growing->ClientHeight(), 70);
}

} // namespace
