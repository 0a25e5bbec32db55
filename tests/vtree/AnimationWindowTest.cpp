// The tree's animations on the screen under Wine: an animated expand, collapse or column
// resize moves the window's pixels and then ends painted exactly as a full repaint paints
// the same state. Read back from the window's own device context.
#include "gui/Bitmap.h"
#include "gui/Form.h"
#include "tests/support/Pump.h"
#include "vtree/VirtualDrawTree.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Counts what the animations move.
class TStepTree : public TVirtualDrawTree {
  public:
    using TVirtualDrawTree::TVirtualDrawTree;
    int32_t MovedY = 0, MovedX = 0;
    void ScrollToggleArea(int32_t Top, int32_t DeltaY) override {
        MovedY += DeltaY;
        TVirtualDrawTree::ScrollToggleArea(Top, DeltaY);
    }
    void ScrollColumnArea(int32_t Left, int32_t DeltaX) override {
        MovedX += DeltaX;
        TVirtualDrawTree::ScrollColumnArea(Left, DeltaX);
    }
};

// 300 x 200 with a header: three columns of 80 (the middle one yellow), five top-level rows,
// the second with six children; every cell a colour of its own.
struct TAnimationScene {
    TForm form{nullptr};
    TStepTree* tree = nullptr;
    PVirtualNode parent = nullptr;

    TAnimationScene() {
        form.SetBorderStyle(TFormBorderStyle::bsNone);
        form.SetBounds(40, 40, 300, 200);
        tree = new TStepTree(&form);
        tree->SetBorderStyle(TVTBorderStyle::bsNone);
        tree->SetBounds(0, 0, 300, 200);
        tree->SetParent(&form);
        TVTPaintOptions paint = tree->TreeOptions().PaintOptions();
        paint.Exclude(TVTPaintOption::toThemeAware);
        tree->TreeOptions().SetPaintOptions(paint);
        tree->SetNodeDataSize(sizeof(int));
        TVTHeaderOptions header = tree->Header().Options();
        header.Include(TVTHeaderOption::hoVisible);
        tree->Header().SetOptions(header);
        for (int i = 0; i < 3; ++i)
            tree->Header().Columns().Add().SetWidth(80);
        tree->Header().Columns()[1].SetColor(clYellow);
        tree->Header().SetMainColumn(0);
        tree->OnDrawNode = [](TBaseVirtualTree* Sender, const TVTPaintInfo& Info) {
            const int shade = int(Info.Node->Index * 40 + Sender->GetNodeLevel(Info.Node) * 20);
            Info.Canvas->Brush().SetColor(TColor(RGB(shade, 255 - shade, Info.Column * 90)));
            Info.Canvas->FillRect(Info.ContentRect);
        };
        tree->HandleNeeded();
        for (int i = 0; i < 5; ++i) {
            PVirtualNode node = tree->InsertNode(nullptr, TVTNodeAttachMode::amAddChildLast);
            if (i == 1) parent = node;
        }
        for (int i = 0; i < 6; ++i)
            tree->InsertNode(parent, TVTNodeAttachMode::amAddChildLast);
        tree->SetAnimationDuration(40);
        form.Show();
        Settle();
    }

    // Lets every pending paint, of the frame (header) too, reach the screen.
    void Settle() {
        RedrawWindow(tree->Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        PumpFor(30);
    }

    // The whole tree window (header included) as the screen shows it.
    std::vector<uint32_t> Shown() {
        RECT r;
        GetWindowRect(tree->Handle(), &r);
        const int w = r.right - r.left, h = r.bottom - r.top;
        TBitmap bitmap;
        bitmap.SetSize(w, h);
        HDC dc = GetWindowDC(tree->Handle());
        BitBlt(bitmap.Canvas().Handle(), 0, 0, w, h, dc, 0, 0, SRCCOPY);
        ReleaseDC(tree->Handle(), dc);
        GdiFlush();
        std::vector<uint32_t> pixels;
        for (int y = 0; y < h; ++y) {
            const uint32_t* line = bitmap.ScanLine(y);
            for (int x = 0; x < w; ++x)
                pixels.push_back(line[x] & 0xFFFFFF);
        }
        return pixels;
    }

    // The same state painted afresh.
    std::vector<uint32_t> Repainted() {
        RedrawWindow(tree->Handle(), nullptr, nullptr,
                     RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
        PumpFor(30);
        return Shown();
    }
};

} // namespace

TEST(AnimationWindow, AToggleEndsPaintedLikeAFullRepaint) {
    TAnimationScene s;
    s.tree->ToggleNode(s.parent);
    ASSERT_TRUE(HasStates(s.parent, nsExpanded));
    // Six rows of 18 open below the second row (they fit the client area).
    EXPECT_EQ(s.tree->MovedY, 6 * 18);
    s.Settle();
    std::vector<uint32_t> expanded = s.Shown();
    EXPECT_EQ(expanded, s.Repainted()) << "expand";

    s.tree->ToggleNode(s.parent);
    EXPECT_EQ(s.tree->MovedY, 0);
    s.Settle();
    std::vector<uint32_t> collapsed = s.Shown();
    EXPECT_EQ(collapsed, s.Repainted()) << "collapse";
    EXPECT_NE(expanded, collapsed);
}

TEST(AnimationWindow, AnAnimatedResizeEndsPaintedLikeAFullRepaint) {
    struct Row {
        const char* name;
        int32_t target, width, moved;
    } rows[] = {
        {"growing", 144, 144, 64},
        {"shrinking to below the minimum", 2, 10, -64},
    };
    for (const Row& r : rows) {
        TAnimationScene s;
        s.tree->Header().Columns().AnimatedResize(0, r.target);
        EXPECT_EQ(s.tree->Header().Columns()[0].Width(), r.width) << r.name;
        EXPECT_EQ(s.tree->MovedX, r.moved) << r.name;
        s.Settle();
        std::vector<uint32_t> shown = s.Shown();
        EXPECT_EQ(shown, s.Repainted()) << r.name;
    }
}
