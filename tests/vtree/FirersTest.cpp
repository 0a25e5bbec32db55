// The event firers' defaults without a handler, and what a handler's answer does.
#include "FakeWindow.h"
#include "TreeFixture.h"

#include "vtree/VTEditLink.h"

#include <gtest/gtest.h>

namespace {

// Each firer is called on a tree without handlers, and its answer is kept in the table in the
// order the rows are written.
TEST(Firers, DefaultsWithoutHandler) {
    NamedTree t;
    PVirtualNode a = t.Add(nullptr, "A");
    PVirtualNode b = t.Add(nullptr, "B");
    TCheckState state = TCheckState::csCheckedNormal;
    struct Row {
        const char* Name;
        bool Value;
        bool Expected;
    } rows[] = {
        {"no drag starts", t.DoDragAllowed(a, 0), false},
        {"checking allowed", t.DoChecking(a, state), true},
        {"collapsing allowed", t.DoCollapsing(a), true},
        {"expanding allowed", t.DoExpanding(a), true},
        {"focus change allowed", t.DoFocusChanging(a, b, 0, 1), true},
        {"moving allowed", t.DoNodeMoving(a, b), true},
        {"copying allowed", t.DoNodeCopying(a, b), true},
        {"drag image shown", t.CanShowDragImage(), true},
        {"no edit without toEditable", t.CanEdit(a, 0), false},
        {"no cell is empty", t.ColumnIsEmpty(a, 0), false},
        {"no edit to cancel", t.DoCancelEdit(), false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.Value, r.Expected) << r.Name;
    EXPECT_EQ(t.DoCompare(a, b, 0), 0);
    EXPECT_EQ(t.DoGetNodeWidth(a, 0), 0);
    // DoGetNodeDataSize leaves its argument untouched without a handler, which -1 makes visible.
    int32_t size = -1;
    t.DoGetNodeDataSize(size);
    EXPECT_EQ(size, -1) << "without a handler the size stays unset";
    EXPECT_EQ(t.DoCreateEditor(a, 0), nullptr);
    // With diNoImage set, no drag image is shown even without a handler.
    t.SetDragImageKind(TVTDragImageKind::diNoImage);
    EXPECT_FALSE(t.CanShowDragImage());
}

// Each handler here overrides a default answer that DefaultsWithoutHandler shows.
TEST(Firers, HandlersDecide) {
    NamedTree t;
    PVirtualNode a = t.Add(nullptr, "A");
    t.OnDragAllowed = [](TBaseVirtualTree*, PVirtualNode, TColumnIndex, bool& Allowed) {
        Allowed = true;
    };
    EXPECT_TRUE(t.DoDragAllowed(a, 0));
    t.OnCollapsing = [](TBaseVirtualTree*, PVirtualNode, bool& Allowed) { Allowed = false; };
    // A child gives A something to expand; the first toggle expands it because expanding has no
    // handler, and the second is stopped by OnCollapsing.
    PVirtualNode a1 = t.Add(a, "A1");
    (void)a1;
    t.ToggleNode(a);
    EXPECT_TRUE(HasStates(a, nsExpanded));
    t.ToggleNode(a);
    EXPECT_TRUE(HasStates(a, nsExpanded)) << "the handler refused";

    TVTMiscOptions misc = t.TreeOptions().MiscOptions();
    t.TreeOptions().SetMiscOptions(misc.Include(TVTMiscOption::toEditable));
    EXPECT_TRUE(t.CanEdit(a, 0));
    // Even with toEditable set, a disabled tree allows no edit.
    t.SetEnabled(false);
    EXPECT_FALSE(t.CanEdit(a, 0));
}

TEST(Firers, EditorHandlerMustGiveALink) {
    NamedTree t;
    PVirtualNode a = t.Add(nullptr, "A");
    // A handler that leaves the link empty makes DoCreateEditor throw an EVirtualTreeError with
    // help context 2000.
    t.OnCreateEditor = [](TBaseVirtualTree*, PVirtualNode, TColumnIndex,
                          std::shared_ptr<IVTEditLink>&) {};
    try {
        t.DoCreateEditor(a, 0);
        FAIL();
    } catch (const EVirtualTreeError& e) {
        EXPECT_EQ(e.HelpContext, 2000);
        EXPECT_STREQ(e.what(), "Edit link must not be nil.");
    }
}

TEST(Firers, CancelEditAsksTheLink) {
    // CancelEdit's answer decides whether the cancel goes through.
    struct Link : IVTEditLink {
        bool cancel = false;
        bool PrepareEdit(TBaseVirtualTree*, PVirtualNode, TColumnIndex) override { return true; }
        bool BeginEdit() override { return true; }
        bool EndEdit() override { return true; }
        bool CancelEdit() override { return cancel; }
    };
    NamedTree t;
    FakeWindow w;
    t.AttachWindow(&w);
    PVirtualNode a = t.Add(nullptr, "A");
    auto link = std::make_shared<Link>();
    // Opens an edit of node A in column 2 directly, without the create and prepare steps.
    t.SetEditLink(link, a, 2);
    std::vector<TColumnIndex> cancelled;
    t.OnEditCancelled = [&](TBaseVirtualTree*, TColumnIndex c) { cancelled.push_back(c); };
    // A link that refuses to cancel keeps the edit open and fires no OnEditCancelled.
    EXPECT_FALSE(t.DoCancelEdit());
    EXPECT_TRUE(t.IsEditing());
    link->cancel = true;
    w.Log.clear();
    EXPECT_TRUE(t.DoCancelEdit());
    EXPECT_FALSE(t.IsEditing());
    EXPECT_EQ(cancelled, std::vector{2});
    // A successful cancel stops timer 2 and then finishes the cancelled edit on the window side,
    // in that order.
    EXPECT_EQ(w.Log, (std::vector<std::string>{"StopTimer 2", "FinishCancelledEdit"}));
}

// A tri-state box goes from mixed to checked, a radio button stays checked, and a node with ctNone
// goes from unchecked to mixed.
TEST(Firers, NextCheckState) {
    using T = TCheckType;
    using S = TCheckState;
    struct Row {
        T Type;
        S State;
        S Next;
    } rows[] = {
        {T::ctTriStateCheckBox, S::csUncheckedNormal, S::csCheckedNormal},
        {T::ctTriStateCheckBox, S::csCheckedNormal, S::csUncheckedNormal},
        {T::ctTriStateCheckBox, S::csMixedNormal, S::csCheckedNormal},
        {T::ctCheckBox, S::csCheckedNormal, S::csUncheckedNormal},
        {T::ctRadioButton, S::csCheckedNormal, S::csCheckedNormal},
        {T::ctButton, S::csCheckedNormal, S::csUncheckedNormal},
        {T::ctNone, S::csUncheckedNormal, S::csMixedNormal},
    };
    NamedTree t;
    for (const Row& r : rows)
        EXPECT_EQ(t.DetermineNextCheckState(r.Type, r.State), r.Next)
            << int(r.Type) << " " << int(r.State);
}

// With tri-state boxes the parent follows its children: mixed while only some are checked, checked
// when all are, unchecked when none are.
TEST(Firers, TriStateTrackingSetsTheParent) {
    NamedTree t;
    PVirtualNode p = t.Add(nullptr, "P");
    PVirtualNode c1 = t.Add(p, "C1");
    PVirtualNode c2 = t.Add(p, "C2");
    for (PVirtualNode n : {p, c1, c2})
        n->CheckType = TCheckType::ctTriStateCheckBox;
    int checked = 0;
    t.OnChecked = [&](TBaseVirtualTree*, PVirtualNode) { ++checked; };
    t.SetCheckState(c1, TCheckState::csCheckedNormal);
    EXPECT_EQ(p->CheckState, TCheckState::csMixedNormal);
    t.SetCheckState(c2, TCheckState::csCheckedNormal);
    EXPECT_EQ(p->CheckState, TCheckState::csCheckedNormal);
    t.SetCheckState(c1, TCheckState::csUncheckedNormal);
    t.SetCheckState(c2, TCheckState::csUncheckedNormal);
    EXPECT_EQ(p->CheckState, TCheckState::csUncheckedNormal);
    // Each of the four child changes also changes the parent's state, and both fire OnChecked: 4 ×
    // 2 = 8.
    EXPECT_EQ(checked, 8);

    // Once OnChecking refuses, the state stays as it was.
    t.OnChecking = [](TBaseVirtualTree*, PVirtualNode, TCheckState&, bool& Allowed) {
        Allowed = false;
    };
    t.SetCheckState(c1, TCheckState::csCheckedNormal);
    EXPECT_EQ(c1->CheckState, TCheckState::csUncheckedNormal);
}

// With no window, a change is reported at once despite the delay. With a window attached it waits
// for the change timer and is reported only when HandleTimer delivers that timer.
TEST(Firers, ChangeWaitsForItsDelayOnlyWithAWindow) {
    NamedTree t;
    PVirtualNode a = t.Add(nullptr, "A");
    std::vector<PVirtualNode> changes;
    t.OnChange = [&](TBaseVirtualTree*, PVirtualNode n) { changes.push_back(n); };
    t.SetChangeDelay(50);
    t.SetSelected(a, true);
    EXPECT_EQ(changes, std::vector{a}) << "no window, no timer: at once";

    FakeWindow w;
    t.AttachWindow(&w);
    w.Log.clear();
    t.SetSelected(a, false);
    EXPECT_EQ(changes.size(), 1u);
    // The change is not reported yet, but a timer with id 5 has been started.
    EXPECT_NE(std::find(w.Log.begin(), w.Log.end(), "StartTimer 5"), w.Log.end());
    t.HandleTimer(ChangeTimer);
    EXPECT_EQ(changes, (std::vector{a, a}));
}

} // namespace
