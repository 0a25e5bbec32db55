/*
 * Tests the status bar's panels on a shown form. Text alignment and owner drawing are checked on a
 * printed image of the bar, read column by column with InkColumns. Bevels are checked through the
 * border type the common control reports for each part. A parameterised suite checks that a panel
 * sized to its text shows the text whole for each alignment, and the last test checks that the
 * canvas measures in the bar's font.
 */
#include "gui/Bars.h"
#include "gui/Bitmap.h"
#include "gui/Form.h"
#include "tests/support/Pump.h"
#include "tests/support/StatusBarShot.h"

#include <commctrl.h>

#include <gtest/gtest.h>

namespace {

struct TBarScene {
    TForm form{nullptr};
    TStatusBar* bar = new TStatusBar(&form);
    TBarScene() {
        form.SetBounds(30, 30, 500, 120);
        bar->SetParent(&form);
        form.Show();
    }
};

TEST(StatusBar, PanelsAlignTheirTexts) {
    TBarScene scene;
    // Three identical texts make the ink widths of the three panels comparable, so the left
    // panel's width can predict where centred text starts.
    for (const char* text : {"Ready", "Ready", "Ready"})
        scene.bar->AddPanel(text, 150);
    scene.bar->AddPanel("", 50);
    scene.bar->SetPanelAlignment(1, TAlignment::taCenter);
    scene.bar->SetPanelAlignment(2, TAlignment::taRightJustify);
    HoldForScreenshot();
    TBitmap shot;
    PrintStatusBar(*scene.bar, shot);
    auto left = InkColumns(shot, 0, 150);
    auto centre = InkColumns(shot, 150, 300);
    auto right = InkColumns(shot, 300, 450);
    // Each panel range must hold some ink before any positions are compared.
    ASSERT_GE(left.first, 0);
    ASSERT_GE(centre.first, 0);
    ASSERT_GE(right.first, 0);
    EXPECT_LT(left.first, 10) << "left: at the panel's start";
    int width = left.second - left.first;
    // Centred text should start (150 - width) / 2 past the panel's start, within 6 pixels. For
    // example, a width of 30 expects a start near 150 + 60 = 210.
    EXPECT_NEAR(centre.first - 150, (150 - width) / 2, 6) << "centred";
    // The third panel spans 300..450, so ink past 440 means the text ends within 10 pixels of the
    // panel's end.
    EXPECT_GT(right.second, 440) << "right: at the panel's end";
}

TEST(StatusBar, BevelsAreTheBarsBorderTypes) {
    TBarScene scene;
    scene.bar->AddPanel("Ready", 150);
    scene.bar->AddPanel("On", 100);
    scene.bar->AddPanel("Off", 100);
    scene.bar->SetPanelBevel(0, TStatusPanelBevel::pbNone);
    scene.bar->SetPanelBevel(1, TStatusPanelBevel::pbRaised);
    auto type = [&](int panel) {
        // The high word of SB_GETTEXTLENGTH's result holds the part's drawing type, which is where
        // the bevel becomes visible.
        return HIWORD(SendMessageA(scene.bar->Handle(), SB_GETTEXTLENGTHA, panel, 0));
    };
    EXPECT_EQ(type(0), SBT_NOBORDERS);
    EXPECT_EQ(type(1), SBT_POPOUT);
    EXPECT_EQ(type(2), 0) << "lowered, the default";
}

TEST(StatusBar, OwnerDrawnPanelIsPaintedByTheHandler) {
    TBarScene scene;
    scene.bar->AddPanel("Ready", 150);
    scene.bar->AddPanel("", 100);
    scene.bar->AddPanel("", 50);
    int drawn = -1;
    RECT at{};
    scene.bar->OnDrawPanel = [&](TStatusBar* bar, const TStatusPanel& panel, const RECT& rect) {
        // Records 1 only when the handler is given the second panel, and 0 for any other panel it
        // is asked to draw.
        drawn = &panel == &bar->Panels(1) ? 1 : 0;
        at = rect;
        bar->Canvas().Brush().SetColor(clRed);
        bar->Canvas().FillRect(rect);
    };
    scene.bar->SetPanelStyle(1, TStatusPanelStyle::psOwnerDraw);
    HoldForScreenshot();
    TBitmap shot;
    PrintStatusBar(*scene.bar, shot);
    EXPECT_EQ(drawn, 1);
    EXPECT_GE(at.left, 150);
    EXPECT_LE(at.right, 250);
    // Panel 1 spans 150..250, so column 200 is its middle, while column 100 in panel 0 must stay
    // unpainted. The mask drops the top byte of each pixel.
    EXPECT_EQ(shot.ScanLine(shot.Height() / 2)[200] & 0xFFFFFF, 0xFF0000u) << "red";
    EXPECT_NE(shot.ScanLine(shot.Height() / 2)[100] & 0xFFFFFF, 0xFF0000u) << "only there";
}

class PanelFit : public ::testing::TestWithParam<TAlignment> {};

// Where the text stands in its panel.

// A panel as wide as its text and the bar's borders shows the text whole, inside the panel.
TEST_P(PanelFit, APanelAsWideAsItsTextShowsItWholeInsideItsBorders) {
    TBarScene scene;
    const std::string text = "00:00:00";
    scene.bar->AddPanel("Ready", 100);
    scene.bar->AddPanel(text, 60);
    scene.bar->AddPanel("", 50);
    scene.bar->SetPanelAlignment(1, GetParam());
    const int textWidth = scene.bar->Canvas().TextWidth(text);
    // 16 pixels are added for the bar's borders and margins around the measured text.
    scene.bar->SetPanelWidth(1, textWidth + 16);
    HoldForScreenshot();
    TBitmap shot;
    PrintStatusBar(*scene.bar, shot);
    RECT part{};
    SendMessageA(scene.bar->Handle(), SB_GETRECT, 1, reinterpret_cast<LPARAM>(&part));
    // The next panel's border stands right after the panel.
    const auto ink = InkColumns(shot, part.left, part.right + 4);
    EXPECT_GT(ink.first, part.left);
    EXPECT_LT(ink.second, part.right - 1) << "clear of the edge";
    // The ink width is inclusive of both ends, and up to 2 pixels less than the measured width is
    // accepted.
    EXPECT_GE(ink.second - ink.first + 1, textWidth - 2) << "whole";
}

INSTANTIATE_TEST_SUITE_P(StatusBar, PanelFit,
                         ::testing::Values(TAlignment::taLeftJustify, TAlignment::taCenter,
                                           TAlignment::taRightJustify));

TEST(StatusBar, CanvasMeasuresInTheBarsFont) {
    TBarScene scene;
    scene.bar->Font().SetSize(16);
    int big = scene.bar->Canvas().TextWidth("Hang Up Disabled");
    scene.bar->Font().SetSize(8);
    int small = scene.bar->Canvas().TextWidth("Hang Up Disabled");
    // Doubling the font size should make the same text more than one and a half times as wide.
    EXPECT_GT(big, small * 3 / 2);
}

} // namespace
