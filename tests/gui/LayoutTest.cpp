/*
 * Checks how forms and panels place aligned children: the order in which edges are taken, layout
 * again after a resize or a hide, insets from a panel's border and bevel, and when OnResize fires.
 * Each test builds a borderless form, so its client area matches the bounds it is given. It adds
 * panels owned by and parented to the form and calls HandleNeeded before reading any bounds.
 */
#include "gui/Form.h"
#include "gui/Panel.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One expected placement; name also serves as the component name that FindComponent looks up.
struct TAligned {
    const char* name;
    TAlign align;
    int size; // height for top/bottom, width for left/right
    // Left, top, right and bottom within the form's client area.
    RECT expected;
};

// The client area is 400 x 300; each row shows where one control lands.
TEST(Layout, AlignTakesEdgesInOrderTopBottomLeftRightClient) {
    // Trace: two tops take y 0..30 and 30..50, the bottom takes 275..300, left and right then span
    // y 50..275 at x 0..100 and 350..400, and the client gets what is left, 100..350.
    const TAligned rows[] = {
        {"top bar spans the width", TAlign::alTop, 30, {0, 0, 400, 30}},
        {"second top stacks below", TAlign::alTop, 20, {0, 30, 400, 50}},
        {"bottom bar at the foot", TAlign::alBottom, 25, {0, 275, 400, 300}},
        {"left fills between bars", TAlign::alLeft, 100, {0, 50, 100, 275}},
        {"right takes the other side", TAlign::alRight, 50, {350, 50, 400, 275}},
        {"client fills the rest", TAlign::alClient, 0, {100, 50, 350, 275}},
    };
    TForm form(nullptr);
    form.SetBorderStyle(TFormBorderStyle::bsNone);
    form.SetBounds(0, 0, 400, 300);
    std::vector<TPanel*> panels;
    // Added in an order that differs from the layout order on purpose.
    for (int i : {5, 3, 0, 4, 1, 2}) {
        auto* panel = new TPanel(&form);
        // The name is how the checking loop finds this panel again.
        panel->SetName(rows[i].name);
        // Size is a height for top and bottom bars and a width for side bars, as the row's field
        // notes.
        if (rows[i].align == TAlign::alTop || rows[i].align == TAlign::alBottom)
            panel->SetHeight(rows[i].size);
        else
            panel->SetWidth(rows[i].size);
        panel->SetAlign(rows[i].align);
        panel->SetParent(&form);
        panels.push_back(panel);
    }
    // Layout is expected to be done once the handle exists.
    form.HandleNeeded();
    for (const auto& row : rows) {
        // Every component named after a row is a TPanel, so the static_cast holds.
        auto* panel = static_cast<TPanel*>(form.FindComponent(row.name));
        RECT r = panel->BoundsRect();
        EXPECT_EQ(r.left, row.expected.left) << row.name;
        EXPECT_EQ(r.top, row.expected.top) << row.name;
        EXPECT_EQ(r.right, row.expected.right) << row.name;
        EXPECT_EQ(r.bottom, row.expected.bottom) << row.name;
    }
}

TEST(Layout, ResizeLaysOutAgainAndHiddenControlsGiveUpTheirSpace) {
    TForm form(nullptr);
    form.SetBorderStyle(TFormBorderStyle::bsNone);
    form.SetBounds(0, 0, 300, 200);
    auto* left = new TPanel(&form);
    left->SetWidth(80);
    left->SetAlign(TAlign::alLeft);
    left->SetParent(&form);
    auto* client = new TPanel(&form);
    client->SetAlign(TAlign::alClient);
    client->SetParent(&form);
    int resized = 0;
    client->OnResize = [&](TComponent*) { ++resized; };
    form.HandleNeeded();

    // Growing the form to 500 x 260 must move the client's right to 500 and its bottom to 260,
    // while the left panel keeps its 80 pixels.
    form.SetBounds(0, 0, 500, 260);
    RECT r = client->BoundsRect();
    EXPECT_EQ(r.left, 80);
    EXPECT_EQ(r.right, 500);
    EXPECT_EQ(r.bottom, 260);
    // Only "at least once", because a resize may fire OnResize more than once.
    EXPECT_GT(resized, 0);

    // A hidden left panel gives up its 80 pixels, so the client starts at 0 and spans the full
    // 500.
    left->Hide();
    EXPECT_EQ(client->BoundsRect().left, 0);
    EXPECT_EQ(client->Width(), 500);
}

TEST(Layout, PanelBevelsAndBorderInsetItsChildren) {
    TForm form(nullptr);
    form.SetBorderStyle(TFormBorderStyle::bsNone);
    form.SetBounds(0, 0, 200, 100);
    auto* outer = new TPanel(&form);
    outer->SetAlign(TAlign::alClient);
    outer->SetBevelInner(TBevelCut::bvLowered);
    outer->SetBorderWidth(3);
    outer->SetParent(&form);
    auto* inner = new TPanel(&form);
    inner->SetAlign(TAlign::alClient);
    inner->SetParent(outer);
    form.HandleNeeded();
    // Five pixels on each side combine the border width of 3 with the bevels, and 200 - 2 * 5 =
    // 190 is the inner width.
    EXPECT_EQ(inner->Left(), 5);
    EXPECT_EQ(inner->Top(), 5);
    EXPECT_EQ(inner->Width(), 190);
}

TEST(Layout, AResizeHandlerSeesTheNewBounds) {
    TForm form(nullptr);
    form.SetBorderStyle(TFormBorderStyle::bsNone);
    form.SetBounds(0, 0, 600, 300);
    auto* panel = new TPanel(&form);
    panel->SetBounds(0, 0, 300, 100);
    panel->SetParent(&form);
    form.HandleNeeded();
    std::vector<int> seen;
    // Attached after the first layout, so only later size changes are recorded.
    panel->OnResize = [&](TComponent*) { seen.push_back(panel->Width()); };
    panel->SetBounds(10, 10, 500, 120);
    // The panel has no alignment, so resizing the form must not resize it again; seen keeps one
    // entry, 500, the width already set when the handler ran.
    form.SetBounds(0, 0, 640, 320);
    EXPECT_EQ(seen, std::vector<int>{500});
    EXPECT_EQ(panel->Width(), 500);
}

} // namespace
