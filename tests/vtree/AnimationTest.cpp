// The tree's animations in the model: the step loop's contract, which expand and collapse
// animate and how far, and the animated column resize, through a window that logs its steps.
#include "FakeWindow.h"
#include "TreeFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using TCall = std::pair<int32_t, int32_t>; // (Step, StepSize)

// A tree that always reports the application as terminating, to show Animate giving up before its
// first step.
class TerminatingTree : public NamedTree {
  public:
    bool ApplicationTerminating() const override { return true; }
};

} // namespace

// Each row runs Animate(steps, duration, callback, data) and checks the (Step, Size) pairs the
// callback got: sizes of at least 1 whose running sum is Step, then one final (0, 0) call.
TEST(Animate, Contract) {
    struct Row {
        const char* name;
        uint32_t steps, duration;
        int answerFalseAt; // the call (from 1) that answers false; 0: none
        bool slow;         // each call takes 3 ms: far behind a pace of 1 step per 0.2 ms
        bool runs;
        int32_t reached; // the last Step before the final call; -1: as far as the pace took it
    } rows[] = {
        {"the steps add up to Steps", 40, 20, 0, false, true, 40},
        {"more steps than milliseconds take several per call", 300, 10, 0, false, true, 300},
        {"a late animation takes larger steps and still adds up", 100, 20, 0, true, true, 100},
        {"no steps: only the final call", 0, 20, 0, false, true, 0},
        {"a duration of 0 does nothing", 40, 0, 0, false, false, 0},
        {"a callback answering false stops it", 40, 20, 3, false, true, -1},
    };
    for (const Row& r : rows) {
        NamedTree tree;
        std::vector<TCall> calls;
        int marker = 0;
        bool ran = tree.Animate(
            r.steps, r.duration,
            [&](int32_t Step, int32_t Size, void* Data) {
                EXPECT_EQ(Data, &marker) << r.name;
                EXPECT_TRUE(tree.Animating()) << r.name;
                calls.emplace_back(Step, Size);
                if (r.slow) std::this_thread::sleep_for(std::chrono::milliseconds(3));
                // False exactly on the answerFalseAt-th call; with 0 it never is, as the count is
                // at least 1 once a call is logged.
                return int(calls.size()) != r.answerFalseAt;
            },
            &marker);
        EXPECT_EQ(ran, r.runs) << r.name;
        EXPECT_FALSE(tree.Animating()) << r.name;
        // A zero duration returns false without any call, not even the final one.
        if (!r.runs) {
            EXPECT_TRUE(calls.empty()) << r.name;
            continue;
        }
        ASSERT_FALSE(calls.empty()) << r.name;
        // The final (0, 0) call comes whether the steps ran out or a callback answered false.
        EXPECT_EQ(calls.back(), TCall(0, 0)) << r.name;
        calls.pop_back();
        int32_t sum = 0;
        for (const TCall& c : calls) {
            EXPECT_GE(c.second, 1) << r.name;
            sum += c.second;
            EXPECT_EQ(c.first, sum) << r.name;
        }
        // -1 only for the row answering false, where how far it got depends on the pace.
        if (r.reached >= 0) {
            EXPECT_EQ(sum, r.reached) << r.name;
        }
        if (r.answerFalseAt) {
            // Stopping comes right after the false answer: no further step call follows it.
            EXPECT_EQ(int(calls.size()), r.answerFalseAt) << r.name;
        }
        if (r.slow) {
            // The slow callback got fewer calls than steps, so some steps were larger than 1, yet
            // the sum still reached 100.
            EXPECT_LT(calls.size(), r.steps) << r.name;
        }
    }
}

TEST(Animate, IsRefusedWhileOneRuns) {
    NamedTree tree;
    int inner = 0;
    // Starts true, so the test fails if the nested call is never made.
    bool nested = true;
    tree.Animate(
        5, 5,
        [&](int32_t Step, int32_t, void*) {
            // The nested call is made from inside a running step, while Animating() holds.
            if (Step == 1)
                nested = tree.Animate(
                    5, 5,
                    [&](int32_t, int32_t, void*) {
                        ++inner;
                        return true;
                    },
                    nullptr);
            return true;
        },
        nullptr);
    EXPECT_FALSE(nested);
    EXPECT_EQ(inner, 0);
    // Over: the next one runs.
    EXPECT_TRUE(tree.Animate(
        1, 1, [](int32_t, int32_t, void*) { return true; }, nullptr));
}

TEST(Animate, StopsWhenTheApplicationTerminates) {
    TerminatingTree tree;
    std::vector<TCall> calls;
    tree.Animate(
        10, 10,
        [&](int32_t Step, int32_t Size, void*) {
            calls.emplace_back(Step, Size);
            return true;
        },
        nullptr);
    // Only the final call, with nothing stepped.
    EXPECT_EQ(calls, std::vector<TCall>{TCall(0, 0)});
}

namespace {

// Rows of 18 pixels on a window 100 high: "a" with children a1..aN, then "b" and "c".
struct ToggleScene {
    NamedTree Tree;
    FakeWindow Window;
    PVirtualNode A, B, C;
    explicit ToggleScene(int Children) {
        Tree.AttachWindow(&Window);
        A = Tree.Add(nullptr, "a");
        for (int i = 0; i < Children; ++i)
            Tree.Add(A, ("a" + std::to_string(i + 1)).c_str());
        B = Tree.Add(nullptr, "b");
        C = Tree.Add(nullptr, "c");
        Tree.SetAnimationDuration(10);
    }
    // Detaches while both members still exist; Window, declared later, is destroyed before Tree.
    ~ToggleScene() { Tree.AttachWindow(nullptr); }
    // The scroll steps logged since the last call: the row top they start at (-1: none) and
    // their sum; also whether the hint was cancelled.
    int32_t Top = -1, Moved = 0;
    bool HintCancelled = false;
    // Keeps the last ScrollToggleArea top, sums every delta, and clears the log so each read
    // covers only what happened since the previous one.
    void ReadLog() {
        Top = -1;
        Moved = 0;
        HintCancelled = false;
        for (const std::string& line : Window.Log) {
            int top, delta;
            if (std::sscanf(line.c_str(), "ScrollToggleArea %d %d", &top, &delta) == 2) {
                Top = top;
                Moved += delta;
            }
            HintCancelled |= line == "CancelHint";
        }
        Window.Log.clear();
    }
};

} // namespace

// Rows are 18 high, so "a" spans 0..18 and its children start at 18: three of them open 3 * 18 =
// 54; ten would open 180, cut to the 100 - 18 = 82 pixels below the row, plus 1, which is 83.
TEST(AnimatedToggle, WhatMovesAndHowFar) {
    enum class Setup { Plain, NoOption, InUpdate, Expanded, Scrolled };
    struct Row {
        const char* name;
        int children;
        Setup setup;
        char node; // 'a', 'b' or 'c'
        int32_t top, moved;
    } rows[] = {
        {"an expand opens its children's height below the row", 3, Setup::Plain, 'a', 18, 54},
        {"a collapse closes its children's height", 3, Setup::Expanded, 'a', 18, -54},
        {"a tall branch opens at most the client height below the row + 1", 10, Setup::Plain, 'a',
         18, 83},
        {"a tall branch closes at most the client height below the row + 1", 10, Setup::Expanded,
         'a', 18, -83},
        {"without toAnimatedToggle nothing moves", 3, Setup::NoOption, 'a', -1, 0},
        {"inside an update bracket nothing moves", 3, Setup::InUpdate, 'a', -1, 0},
        {"a leaf gets no animation", 0, Setup::Plain, 'a', -1, 0},
        {"the last visible node opens onto empty space", 3, Setup::Plain, 'c', -1, 0},
        {"a row below the client area moves nothing", 3, Setup::Scrolled, 'a', -1, 0},
    };
    for (const Row& r : rows) {
        ToggleScene s(r.children);
        PVirtualNode node = r.node == 'a' ? s.A : r.node == 'b' ? s.B : s.C;
        // Gives "c" a child so it is no leaf; "c" is the last row, so nothing lies below it to
        // move.
        if (r.node == 'c') s.Tree.Add(s.C, "c1");
        switch (r.setup) {
        case Setup::NoOption:
            s.Tree.TreeOptions().SetAnimationOptions({});
            break;
        case Setup::InUpdate:
            s.Tree.BeginUpdate();
            break;
        case Setup::Expanded:
            // Expanding inside an update bracket leaves no animation, so only the collapse under
            // test is measured.
            s.Tree.BeginUpdate();
            s.Tree.ToggleNode(node);
            s.Tree.EndUpdate();
            break;
        case Setup::Scrolled:
            // Six rows above "a" push it below the 100 pixel client area.
            for (int i = 0; i < 6; ++i)
                s.Tree.InsertNode(s.A, TVTNodeAttachMode::amInsertBefore);
            break;
        case Setup::Plain:
            break;
        }
        // Drops whatever the setup logged.
        s.ReadLog();
        bool wasExpanded = HasStates(node, nsExpanded);
        s.Tree.ToggleNode(node);
        // The toggle happened inside the bracket; closing it afterwards must not animate either.
        if (r.setup == Setup::InUpdate) s.Tree.EndUpdate();
        s.ReadLog();
        EXPECT_EQ(s.Top, r.top) << r.name;
        EXPECT_EQ(s.Moved, r.moved) << r.name;
        // Only a collapse cancels the hint.
        EXPECT_EQ(s.HintCancelled, r.moved < 0) << r.name;
        // A leaf's toggle leaves it collapsed; any other node flips.
        EXPECT_EQ(HasStates(node, nsExpanded), r.children > 0 && !wasExpanded) << r.name;
        // CheckInvariants returns an empty string when the tree is consistent.
        EXPECT_EQ(CheckInvariants(s.Tree), "") << r.name;
    }
}

// Column 0 is 100 wide and column 1 starts at 100; the rows expect each of the 32 steps to move
// the clamped change divided by 32, cut toward zero: 164 gives 64 / 32 = 2 per step, a maximum of
// 140 gives 40 / 32 = 1, 32 in all, and the setter adds the rest.
TEST(AnimatedResize, StepsThenTheClampedWidth) {
    struct Row {
        const char* name;
        int32_t min, max, target;
        int32_t width, moved; // the width after, and what the 32 steps moved in all
    } rows[] = {
        {"growing slides the columns right of it by 32 equal steps", 10, 1000, 164, 164, 64},
        {"shrinking slides them left", 10, 1000, 36, 36, -64},
        {"a width past the maximum ends at the maximum", 10, 140, 500, 140, 32},
        {"a width below the minimum ends at the minimum", 90, 1000, 0, 90, 0},
        {"less than 32 pixels of change moves nothing before the setter", 10, 1000, 120, 120, 0},
        {"the same width does nothing", 10, 1000, 100, 100, 0},
    };
    for (const Row& r : rows) {
        NamedTree tree;
        FakeWindow window;
        window.Width = 400;
        tree.AttachWindow(&window);
        TVirtualTreeColumns& columns = tree.Header().Columns();
        columns.Add().SetWidth(100);
        columns.Add().SetWidth(50);
        TVirtualTreeColumn& c = columns[0];
        c.SetMinWidth(r.min);
        c.SetMaxWidth(r.max);
        window.Log.clear();
        columns.AnimatedResize(0, r.target);
        int steps = 0, moved = 0, left = 100;
        for (const std::string& line : window.Log) {
            int x, delta;
            if (std::sscanf(line.c_str(), "ScrollColumnArea %d %d", &x, &delta) != 2) continue;
            // Each step starts where the last one left the edge.
            EXPECT_EQ(x, left) << r.name;
            left += delta;
            moved += delta;
            ++steps;
        }
        // Either all 32 steps are logged or none.
        EXPECT_EQ(steps, moved ? 32 : 0) << r.name;
        EXPECT_EQ(moved, r.moved) << r.name;
        EXPECT_EQ(c.Width(), r.width) << r.name;
        // Column 1's left edge follows column 0's final width.
        EXPECT_EQ(columns[1].Left(), r.width) << r.name;
        tree.AttachWindow(nullptr);
    }
}

TEST(AnimatedResize, RestoreLastWidthGoesBackAnimated) {
    NamedTree tree;
    FakeWindow window;
    window.Width = 400;
    tree.AttachWindow(&window);
    TVirtualTreeColumn& c = tree.Header().Columns().Add();
    c.SetWidth(100);
    // The second width makes 100 the last width to return to.
    c.SetWidth(164);
    window.Log.clear();
    c.RestoreLastWidth();
    EXPECT_EQ(c.Width(), 100);
    // Going back from 164 to 100 is -64 over 32 steps, so the first step starts at the edge 164
    // and moves -2.
    EXPECT_EQ(window.Log.front(), "ScrollColumnArea 164 -2");
    tree.AttachWindow(nullptr);
}

// A step that handles messages may free the tree (its form closed meanwhile): the
// animation ends there, touching nothing of the tree, and makes no final call.
TEST(Animate, EndsWithoutTouchingATreeFreedDuringAStep) {
    struct Row {
        const char* name;
        int freeAt;  // the call (from 1) during which the tree goes
        bool answer; // what that call answers
    } rows[] = {
        {"freed in the first step", 1, true},
        {"freed in a later step", 3, true},
        {"freed in a step answering false", 2, false},
    };
    for (const Row& r : rows) {
        // On the heap so that the callback can delete it; each row frees its tree there.
        auto* tree = new NamedTree;
        std::vector<TCall> calls;
        const bool ran = tree->Animate(
            40, 20,
            [&](int32_t Step, int32_t Size, void*) {
                calls.emplace_back(Step, Size);
                if (int(calls.size()) != r.freeAt) return true;
                delete tree;
                return r.answer;
            },
            nullptr);
        EXPECT_TRUE(ran) << r.name;
        ASSERT_EQ(int(calls.size()), r.freeAt) << r.name;
        // The last logged call is the one that freed the tree, never the final (0, 0) call.
        EXPECT_NE(calls.back(), TCall(0, 0)) << r.name << ": no final call";
    }
}
