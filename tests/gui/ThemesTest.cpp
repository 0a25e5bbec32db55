/*
 * Checks the theme services under Wine. The library must load with a visual style active. An open
 * theme for the BUTTON class must paint a button face onto a bitmap and refuse to draw after
 * Close. A class with no theme data must open nothing and leave the handle null.
 */
#include "gui/Themes.h"
#include "gui/Bitmap.h"
#include "gui/CustomControl.h"
#include "gui/Form.h"

#include <gtest/gtest.h>

namespace {

TEST(Themes, TheLibraryIsTakenByName) {
    EXPECT_TRUE(ThemeServices().Available());
    // Wine runs with a visual style on, for itself and for this program.
    EXPECT_TRUE(ThemeServices().IsThemeActive());
    EXPECT_TRUE(ThemeServices().Enabled());
}

TEST(Themes, AnOpenThemeDrawsItsPartAndCloses) {
    TForm form(nullptr);
    form.SetBounds(10, 10, 100, 60);
    TThemeData theme;
    ASSERT_TRUE(theme.Open(form.Handle(), L"BUTTON"));
    TBitmap bitmap;
    bitmap.SetSize(40, 20);
    // A fuchsia background makes any pixel the theme paints stand out.
    bitmap.Canvas().Brush().SetColor(clFuchsia);
    bitmap.Canvas().FillRect({0, 0, 40, 20});
    EXPECT_TRUE(
        theme.DrawBackground(bitmap.Canvas().Handle(), BP_PUSHBUTTON, PBS_NORMAL, {0, 0, 40, 20}));
    EXPECT_NE(bitmap.ScanLine(10)[20] & 0xFFFFFF, 0xFF00FFu) << "the button's face";
    theme.Close();
    // The theme object tests false once it is closed.
    EXPECT_FALSE(theme);
    EXPECT_FALSE(
        theme.DrawBackground(bitmap.Canvas().Handle(), BP_PUSHBUTTON, PBS_NORMAL, {0, 0, 40, 20}));
}

TEST(Themes, AClassWithoutThemeDataOpensNothing) {
    TForm form(nullptr);
    TThemeData theme;
    EXPECT_FALSE(theme.Open(form.Handle(), L"NoSuchThemeClass"));
    EXPECT_EQ(theme.Handle(), nullptr);
}

} // namespace
