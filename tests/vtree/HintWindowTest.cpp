// The string tree's tooltip under the real mouse: a cell whose column cuts its text off
// shows the whole text over the cell after the hint pause, and the hint goes when the mouse
// leaves; a text that fits shows none. It moves the display's one mouse, so it runs alone.
#include "gui/Form.h"
#include "gui/Hints.h"
#include "tests/support/Input.h"
#include "vtree/VTStringTree.h"

#include <gtest/gtest.h>

namespace {

const wchar_t* const Texts[2] = {L"a text far too long for its narrow column", L"fits"};

struct THintTreeScene {
    TForm Form{nullptr};
    TVirtualStringTree* Tree = new TVirtualStringTree(&Form);

    THintTreeScene() {
        Form.SetBorderStyle(TFormBorderStyle::bsNone);
        Form.SetBounds(100, 100, 300, 150);
        Tree->SetBounds(0, 0, 300, 150);
        Tree->SetParent(&Form);
        Tree->SetNodeDataSize(sizeof(int));
        Tree->Header().Columns().Add().SetWidth(90);
        Tree->Header().Columns().Add().SetWidth(150);
        Tree->SetShowHint(true);
        Tree->SetHintMode(TVTHintMode::hmTooltip);
        Tree->OnGetText = [](TBaseVirtualTree* t, PVirtualNode Node, TColumnIndex Column,
                             TVSTTextType, std::wstring& Text) {
            Text = Column == 0 ? Texts[*t->GetNodeData<int>(Node)] : L"";
        };
        for (int i = 0; i < 2; ++i)
            *Tree->GetNodeData<int>(Tree->InsertNode(nullptr, TVTNodeAttachMode::amAddChildLast)) =
                i;
        Form.Show();
        ApplicationHints().SetHintPause(400);
        ApplicationHints().SetHintHidePause(10000);
        MoveMouse(Form.ClientToScreen({280, 140}));
        PumpFor(50);
    }
    ~THintTreeScene() { ApplicationHints().CancelHint(); }

    POINT OnText(int Row) {
        PVirtualNode node = Tree->GetFirst();
        if (Row == 1) node = Tree->GetNext(node);
        TVTRect text = Tree->FullTextRect(node, 0);
        return Tree->ClientToScreen({text.Left + 20, (text.Top + text.Bottom) / 2});
    }
};

auto* Shown() {
    return dynamic_cast<TVirtualTreeHintWindow*>(ApplicationHints().HintWindow());
}

TEST(TreeHints, ACutOffTextShowsWholeOverItsCellAfterThePauseAndGoesOnLeave) {
    THintTreeScene s;
    const POINT at = s.OnText(0);
    MoveMouse(at);
    const ULONGLONG moved = GetTickCount64();
    ASSERT_TRUE(PumpUntil([] { return Shown() != nullptr; }, 10000));
    EXPECT_GE(GetTickCount64() - moved, 350u) << "after the hint pause";
    TVirtualTreeHintWindow* window = Shown();
    EXPECT_EQ(window->HintData().HintText, Texts[0]);
    EXPECT_TRUE(IsWindowVisible(window->Handle()));
    RECT r;
    GetWindowRect(window->Handle(), &r);
    const TVTRect text = s.Tree->FullTextRect(s.Tree->GetFirst(), 0);
    const POINT corner = s.Tree->ClientToScreen({text.Left, text.Top});
    EXPECT_EQ(r.left, corner.x);
    EXPECT_EQ(r.top, corner.y);
    EXPECT_EQ(r.right - r.left, text.Right - text.Left + 2 + HintShadowSize)
        << "the whole text, wider than the cell";
    EXPECT_GT(r.right - r.left, 90);

    MoveMouse(s.Form.ClientToScreen({280, 140}));
    EXPECT_TRUE(PumpUntil([] { return Shown() == nullptr; }, 5000)) << "hidden on leave";
}

TEST(TreeHints, ATextThatFitsShowsNoTooltip) {
    THintTreeScene s;
    MoveMouse(s.OnText(1));
    PumpFor(1500);
    EXPECT_EQ(Shown(), nullptr);
}

} // namespace
