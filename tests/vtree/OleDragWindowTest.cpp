// The tree's own OLE drag under real mouse input: rows dragged out of one tree and dropped
// on another tree registered as an OLE drop target, through the system's drag loop.
#include "DrawTreeFixture.h"
#include "gui/DataFormats.h"
#include "runtime/Exception.h"
#include "runtime/Streams.h"
#include "runtime/Timer.h"
#include "tests/support/Input.h"
#include "vtree/VTStringTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every test places its points from this height. The middle of row n is at client y n*18+9, so row
// 2 is at y 45.
constexpr int RowHeight = 18;

// Two trees side by side: the left drags its rows (its own drags, automatic), the right
// takes OLE drops.
struct TOleDragScene {
    // The form is passed as owner and parent to every tree made here. The raw source and target
    // pointers are only usable while it exists.
    TForm form{nullptr};
    TTestTree* source = nullptr;
    TTestTree* target = nullptr;
    // These five fields are written only by the target's default drop handler. A test that
    // replaces that handler leaves them at their initial values, apart from dropped if it sets
    // that itself.
    TComponent* droppedSource = nullptr;
    std::vector<CLIPFORMAT> droppedFormats;
    uint32_t droppedEffect = 0;
    TVTDropMode droppedMode = TVTDropMode::dmNowhere;
    // DragWithMouse stops waiting once this turns true. It must be set only after the drop's work
    // is done.
    bool dropped = false;
    // Collects every message the error sink receives during the test. Each test that checks it
    // expects it to stay empty.
    std::vector<std::string> errors;
    // The sink that was in place before the constructor; the destructor puts it back.
    TErrorSink oldSink;

    // Builds a borderless 200 by 200 tree at x Left with six multi-select, full-row rows. Each row
    // stores its own index as an int.
    TTestTree* MakeTree(int Left) {
        auto* tree = new TTestTree(&form);
        tree->SetBorderStyle(TVTBorderStyle::bsNone);
        tree->SetBounds(Left, 0, 200, 200);
        tree->SetParent(&form);
        // GetNodeData<int> in the handlers below relies on this size.
        tree->SetNodeDataSize(sizeof(int));
        TVirtualTreeOptions& options = tree->TreeOptions();
        options.SetSelectionOptions(
            {TVTSelectionOption::toMultiSelect, TVTSelectionOption::toFullRowSelect});
        options.SetPaintOptions(options.PaintOptions()
                                    .Exclude(TVTPaintOption::toShowRoot)
                                    .Exclude(TVTPaintOption::toThemeAware));
        // A press on the text (x 20) may start a drag; beside it, a band.
        tree->OnGetNodeWidth = [](TBaseVirtualTree*, TCanvas*, PVirtualNode, TColumnIndex,
                                  int32_t& Width) { Width = 60; };
        // Draws "Row n" at (4, 2) of the row, which the colour test relies on for where the text
        // ends.
        tree->OnDrawNode = [](TBaseVirtualTree*, const TVTPaintInfo& Info) {
            Info.Canvas->TextOut(4, 2, "Row " + std::to_string(Info.Node->Index));
        };
        // Each row carries its number, saved and loaded with it.
        tree->OnInitNode = [](TBaseVirtualTree* Sender, PVirtualNode, PVirtualNode Node,
                              TVirtualNodeInitStates&) {
            *Sender->GetNodeData<int>(Node) = int(Node->Index);
        };
        // Saving and loading the int with the node means a transferred copy keeps the source row's
        // number. That is how the first test tells copies of rows 1 and 3 from the originals.
        tree->OnSaveNode = [](TBaseVirtualTree* Sender, PVirtualNode Node, TStream& Stream) {
            Stream.WriteBuffer(Sender->GetNodeData(Node), sizeof(int));
        };
        tree->OnLoadNode = [](TBaseVirtualTree* Sender, PVirtualNode Node, TStream& Stream) {
            Stream.ReadBuffer(Sender->GetNodeData(Node), sizeof(int));
        };
        // OnInitNode sets each row's number, so rows 0 to 5 carry the values 0 to 5.
        tree->SetRootNodeCount(6);
        return tree;
    }

    TOleDragScene() {
        // The sink is installed before any window is made, so errors raised while the trees are
        // built are collected too.
        oldSink = SetErrorSink(
            [this](const std::string&, const std::string& message) { errors.push_back(message); });
        form.SetBorderStyle(TFormBorderStyle::bsNone);
        // The form is placed at screen (60, 60). The source fills x 0 to 200 and the target x 240
        // to 440, so the two trees do not overlap.
        form.SetBounds(60, 60, 440, 200);
        source = MakeTree(0);
        // The source starts an OLE drag on its own when a press on a row is moved. The tests never
        // call a drag method themselves.
        source->SetDragMode(TDragMode::dmAutomatic);
        source->SetDragType(TVTDragType::dtOLE);
        target = MakeTree(240);
        // Accepts every drag over the target and leaves the effect the tree computed unchanged.
        target->OnDragOver = [](TBaseVirtualTree*, TComponent*, TVTShiftState, TDragState, POINT,
                                TVTDropMode, uint32_t&, bool& Accept) { Accept = true; };
        target->OnDragDrop = [this](TBaseVirtualTree*, TComponent* Source, IDataObject* Data,
                                    const std::vector<CLIPFORMAT>& Formats, TVTShiftState, POINT,
                                    uint32_t& Effect, TVTDropMode Mode) {
            // The rows arrive as copies after the row they were dropped on.
            target->ProcessOLEData(dynamic_cast<TCustomVirtualDrawTree*>(Source), Data,
                                   target->DropTargetNode(), TVTNodeAttachMode::amInsertAfter,
                                   false);
            // This is set after ProcessOLEData has returned, so the wait in DragWithMouse cannot
            // end before the copied rows are in the target.
            dropped = true;
            droppedSource = Source;
            droppedFormats = Formats;
            droppedEffect = Effect;
            droppedMode = Mode;
        };
        // The form is shown and made the foreground window, then messages are pumped for 50 ms.
        // This lets it paint before the synthesized mouse input starts.
        form.Show();
        SetForegroundWindow(form.Handle());
        PumpFor(50);
    }
    ~TOleDragScene() {
        // A test can end, for example through a failed ASSERT, while the left button is still
        // held. Releasing it here keeps the next test from starting mid-drag.
        SendMouse(MOUSEEVENTF_LEFTUP);
        PumpFor(30);
        SetErrorSink(oldSink);
    }
    // Walks sibling links from the first root without initializing any node. It returns null once
    // Index passes the last row, and the first row for a negative Index.
    PVirtualNode Row(TTestTree* Tree, int Index) {
        PVirtualNode n = Tree->GetFirstNoInit();
        while (n && Index-- > 0)
            n = n->NextSibling;
        return n;
    }
    POINT OnRow(TTestTree* Tree, int Index) {
        // A screen point at x 20 on the row's text, halfway down the row. Row 3 gives client (20,
        // 63).
        return Tree->ClientToScreen({20, Index * RowHeight + RowHeight / 2});
    }
};

TEST(OleDragWindow, RowsDraggedOutOfATreeAreDroppedOnAnotherWithTheirSource) {
    TOleDragScene s;
    // Rows 1 and 3 are selected and row 3 is focused, so pressing on row 3 drags both rows.
    s.source->AddToSelection(s.Row(s.source, 1));
    s.source->AddToSelection(s.Row(s.source, 3));
    s.source->SetFocusedNode(s.Row(s.source, 3));
    s.source->Invalidate();
    // Drags from row 3 of the source to row 2 of the target and returns once the drop handler has
    // set dropped.
    DragWithMouse(s.OnRow(s.source, 3), s.OnRow(s.target, 2), [&] { return s.dropped; });

    ASSERT_TRUE(s.dropped) << "the drop reached the target tree";
    EXPECT_EQ(s.droppedSource, static_cast<TComponent*>(s.source));
    ASSERT_FALSE(s.droppedFormats.empty());
    EXPECT_EQ(s.droppedFormats.front(), TreeClipboardFormats().VirtualTree);
    // The target's handlers never change the effect, so copy is the tree's own choice for a drag
    // coming from another tree.
    EXPECT_EQ(s.droppedEffect, uint32_t(DROPEFFECT_COPY)) << "from another tree: copy";
    EXPECT_EQ(s.droppedMode, TVTDropMode::dmOnNode);
    std::vector<int> rows;
    for (PVirtualNode n = s.target->GetFirst(); n; n = s.target->GetNext(n))
        rows.push_back(*s.target->GetNodeData<int>(n));
    // The copies go after row 2: 0, 1, 2 stay, then 1 and 3 are inserted, then the target's own 3,
    // 4 and 5 follow.
    EXPECT_EQ(rows, (std::vector<int>{0, 1, 2, 1, 3, 3, 4, 5}))
        << "copies of rows 1 and 3 after row 2";
    EXPECT_EQ(s.source->TotalCount(), 6u) << "a copy leaves the source alone";
    // The drop handler runs inside the system's drag loop, so the source may still report a drag
    // when dropped turns true. This waits up to five seconds for the drag to end before the state
    // checks.
    PumpUntil([&] { return !s.source->Dragging(); }, 5000);
    EXPECT_FALSE(s.source->Dragging()) << "the drag and its press are over";
    EXPECT_EQ(s.source->SelectedCount(), 2) << "a real drag keeps the selection";
    EXPECT_FALSE(s.source->TreeDragImage().IsVisible());
    EXPECT_EQ(s.target->DropTargetNode(), nullptr);
    EXPECT_TRUE(s.errors.empty()) << (s.errors.empty() ? "" : s.errors.front());
}

TEST(OleDragWindow, ADraggedRowTheOwnerDeletesDuringTheDragIsFreedOnce) {
    TOleDragScene s;
    std::vector<int> freed;
    // Records each freed row's number in the order the source frees it.
    s.source->OnFreeNode = [&](TBaseVirtualTree* Sender, PVirtualNode Node) {
        freed.push_back(*Sender->GetNodeData<int>(Node));
    };
    s.source->AddToSelection(s.Row(s.source, 1));
    s.source->AddToSelection(s.Row(s.source, 3));
    s.source->SetFocusedNode(s.Row(s.source, 3));
    s.source->Invalidate();
    // Forces a move, so the source removes its dragged rows once the drag loop ends.
    s.target->OnDragOver = [](TBaseVirtualTree*, TComponent*, TVTShiftState, TDragState, POINT,
                              TVTDropMode, uint32_t& Effect, bool& Accept) {
        Effect = DROPEFFECT_MOVE;
        Accept = true;
    };
    // The owner takes row 3 away itself while the system's drag loop still runs, and moves.
    s.target->OnDragDrop = [&](TBaseVirtualTree*, TComponent*, IDataObject*,
                               const std::vector<CLIPFORMAT>&, TVTShiftState, POINT,
                               uint32_t& Effect, TVTDropMode) {
        // Row 3 is both selected and being dragged when the owner deletes it here. The move that
        // follows must not free it a second time.
        s.source->DeleteNode(s.Row(s.source, 3));
        Effect = DROPEFFECT_MOVE;
        s.dropped = true;
    };

    DragWithMouse(s.OnRow(s.source, 3), s.OnRow(s.target, 2), [&] { return s.dropped; });
    ASSERT_TRUE(s.dropped);
    PumpUntil([&] { return !s.source->Dragging(); }, 5000);

    // Row 3 is freed by the owner's delete inside the drop. Row 1 is the only dragged row still
    // there when the move ends, so it is freed afterwards.
    EXPECT_EQ(freed, (std::vector<int>{3, 1})) << "the owner's row once, the moved row after it";
    std::vector<int> rows;
    for (PVirtualNode n = s.source->GetFirst(); n; n = s.source->GetNext(n))
        rows.push_back(*s.source->GetNodeData<int>(n));
    // Rows 1 and 3 are gone and the rest keep their order. The target is unchanged because this
    // handler copies nothing.
    EXPECT_EQ(rows, (std::vector<int>{0, 2, 4, 5}));
    EXPECT_TRUE(s.errors.empty()) << (s.errors.empty() ? "" : s.errors.front());
}

TEST(OleDragWindow, RowsRepaintedUnderADragImageLandInItsSavedBackground) {
    TOleDragScene s;
    TTestTree& tree = *s.target;
    // Both selection colours are navy, so a selected row reads navy whether or not the target has
    // focus.
    tree.Colors().SetFocusedSelectionColor(clNavy);
    tree.Colors().SetUnfocusedSelectionColor(clNavy);
    // Paints the target now, so the background saved under the image shows the unselected rows.
    UpdateWindow(tree.Handle());
    TBitmap picture;
    // A solid red 100 by 40 picture makes the image's pixels distinct from the navy and the row
    // background being checked.
    picture.SetSize(100, 40);
    picture.Canvas().Brush().SetColor(clRed);
    picture.Canvas().FillRect({0, 0, 100, 40});
    TVTDragImage& image = s.source->TreeDragImage();
    image.SetWindow(s.source->Handle());
    const POINT at = tree.ClientToScreen({50, 10});
    // The image is placed at client (50, 10) of the target, which is over rows 0 and 1 near the
    // point sampled below.
    image.PrepareDrag(picture, at, at);
    image.ShowImage();
    ASSERT_TRUE(image.IsVisible());

    // Row 1 turns selected under the image and beside it.
    tree.AddToSelection(s.Row(&tree, 1));
    // Repaints the whole target client area with the image up. The row's new navy pixels under the
    // image must end up in its saved background.
    tree.UpdateWindowAndDragImage(*s.source, tree.ClientRect(), false, true);
    EXPECT_TRUE(image.IsVisible()) << "drawn again over the new pixels";
    // Beside the row's text (4 to about 34) and inside its label's fill (to 64).
    const POINT under = tree.ClientToScreen({56, RowHeight + RowHeight / 2});
    const POINT beside = tree.ClientToScreen({45, RowHeight + RowHeight / 2});
    HDC screen = GetDC(nullptr);
    image.HideImage(); // puts the saved background on the screen
    // Read straight after HideImage and before any message is pumped. A later repaint of the
    // window cannot put navy here, so it must come from the saved background.
    const COLORREF underImage = GetPixel(screen, under.x, under.y);
    // Wine hands a window's own painting to the display from its message loop.
    PumpFor(100);
    // Read only after pumping, because pixels outside the image reach the screen through the
    // window's normal painting.
    const COLORREF besideImage = GetPixel(screen, beside.x, beside.y);
    ReleaseDC(nullptr, screen);
    // Ends the image only after both pixels have been read, so the release does not change what
    // was sampled.
    image.StopDrag();
    EXPECT_EQ(besideImage, ColorToRGB(clNavy)) << "repainted on the screen at once";
    EXPECT_EQ(underImage, ColorToRGB(clNavy)) << "what the image hides was painted behind it";
}

TEST(OleDragWindow, StringTreeRowsDraggedOntoADropTargetArriveAsText) {
    TOleDragScene s;
    // The string tree gets the source's bounds (0, 0, 200, 200) on the same form, so the source
    // must be hidden and this tree brought to front for the press to reach it.
    auto* tree = new TVirtualStringTree(&s.form);
    tree->SetBounds(0, 0, 200, 200);
    tree->SetParent(&s.form);
    tree->SetBorderStyle(TVTBorderStyle::bsNone);
    tree->SetDragMode(TDragMode::dmAutomatic);
    tree->SetDragType(TVTDragType::dtOLE);
    TVTPaintOptions paint = tree->TreeOptions().PaintOptions();
    tree->TreeOptions().SetPaintOptions(paint.Exclude(TVTPaintOption::toShowRoot));
    tree->OnGetText = [](TBaseVirtualTree*, PVirtualNode Node, TColumnIndex, TVSTTextType,
                         std::wstring& Text) { Text = L"row" + std::to_wstring(Node->Index); };
    tree->SetRootNodeCount(4);
    tree->BringToFront();
    s.source->Hide();
    // The target reads what a text editor would: the text formats.
    std::wstring unicode;
    std::string text;
    s.target->OnDragDrop = [&](TBaseVirtualTree*, TComponent*, IDataObject* Data,
                               const std::vector<CLIPFORMAT>&, TVTShiftState, POINT, uint32_t&,
                               TVTDropMode) {
        // Asks for Unicode text first, then ANSI text. A format the data object refuses is skipped
        // and leaves its string empty, so the EXPECTs show which one failed.
        for (CLIPFORMAT format : {CLIPFORMAT(CF_UNICODETEXT), CLIPFORMAT(CF_TEXT)}) {
            FORMATETC request = MakeFormatEtc(format);
            TStgMedium medium;
            if (FAILED(Data->GetData(&request, medium.Receive()))) continue;
            if (format == CF_UNICODETEXT)
                unicode = WideTextFromGlobal(medium.Get().hGlobal);
            else
                text = TextFromGlobal(medium.Get().hGlobal);
        }
        // Set after both reads, so the wait ends only once the text has been taken.
        s.dropped = true;
    };
    // Lets the new tree's window come up and paint before its rows are selected and pressed.
    PumpFor(50);
    // Only row 1 is selected and focused, so exactly one line of text is expected.
    tree->SetSelected(tree->GetFirst()->NextSibling, true);
    tree->SetFocusedNode(tree->GetFirst()->NextSibling);

    // Presses on row 1 of the string tree at client (20, 27) and drops on row 2 of the target.
    DragWithMouse(tree->ClientToScreen({20, RowHeight + RowHeight / 2}), s.OnRow(s.target, 2),
                  [&] { return s.dropped; });
    ASSERT_TRUE(s.dropped);
    EXPECT_EQ(unicode, L"row1\r\n") << "the dragged row alone";
    EXPECT_EQ(text, "row1\r\n");
}

TEST(OleDragWindow, TheDragImageShowsAtMostDragWidthByDragHeightOfTheRowsAroundTheMouse) {
    struct TRow {
        const char* name;
        int32_t dragWidth, dragHeight;
        LONG width, height; // of the image over the target
    };
    // Rows 1 to 3 are dragged from x 20 of row 2: they span y 18 to 72 of the 200-pixel-wide
    // tree, and the drag starts a few pixels right of the press.
    const TRow rows[] = {
        {"a box larger than the rows shows them all", 400, 350, 200, 3 * RowHeight},
        {"a smaller box cuts them around the mouse", 60, 20, 60, 20},
    };
    // Each row builds a fresh scene, so one row's drag size cannot carry over into the next.
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        TOleDragScene s;
        s.source->SetDragWidth(row.dragWidth);
        s.source->SetDragHeight(row.dragHeight);
        // Rows 1 to 3 are selected and row 2 is focused and pressed, so the image is cut around
        // the middle row.
        for (int index : {1, 2, 3})
            s.source->AddToSelection(s.Row(s.source, index));
        s.source->SetFocusedNode(s.Row(s.source, 2));
        s.source->Invalidate();
        RECT seen{};
        s.target->OnDragOver = [&](TBaseVirtualTree*, TComponent*, TVTShiftState, TDragState, POINT,
                                   TVTDropMode, uint32_t&, bool& Accept) {
            // The image shows from the drag's entering the target until its drop.
            const RECT image = s.source->TreeDragImage().GetImageRect();
            // Only a non-empty rectangle is kept. A drag-over call made while no image is shown
            // cannot wipe out the size measured before it.
            if (!IsRectEmpty(&image)) seen = image;
            Accept = true;
        };
        DragWithMouse(s.OnRow(s.source, 2), s.OnRow(s.target, 2), [&] { return s.dropped; });
        ASSERT_TRUE(s.dropped);
        // With a 400 by 350 box the image is the tree's full 200 width and the three rows' 54
        // height. With 60 by 20 it is exactly the box.
        EXPECT_EQ(seen.right - seen.left, row.width);
        EXPECT_EQ(seen.bottom - seen.top, row.height);
    }
}

TEST(OleDragWindow, AutoExpandingTheDropTargetHidesTheDragImageUntilTheRowsMoved) {
    TOleDragScene s;
    TTestTree& tree = *s.target;
    PVirtualNode folder = s.Row(&tree, 2);
    // Two children make row 2 of the target expandable. The auto drop expand option and the 20 ms
    // delay open it while the mouse rests on it.
    tree.SetChildCount(folder, 2);
    tree.TreeOptions().SetAutoOptions(
        tree.TreeOptions().AutoOptions().Include(TVTAutoOption::toAutoDropExpand));
    tree.SetAutoExpandDelay(20);
    // Only row 1 of the source is selected, and the press lands on row 2.
    s.source->AddToSelection(s.Row(s.source, 1));
    s.source->SetFocusedNode(s.Row(s.source, 1));
    const TVTDragImage& image = s.source->TreeDragImage();
    bool shownBefore = false, hiddenWhileExpanding = false, shownAfter = false;
    tree.OnDragOver = [&](TBaseVirtualTree*, TComponent*, TVTShiftState, TDragState, POINT,
                          TVTDropMode, uint32_t&, bool& Accept) {
        // Latches to true if the image was visible during any drag over while the folder was still
        // collapsed.
        if (!HasStates(folder, nsExpanded)) shownBefore = shownBefore || image.IsVisible();
        Accept = true;
    };
    // The expansion runs from the expand timer; the first message after it sees the image.
    TTimer after;
    // The timer starts disabled and is enabled only from OnExpanded. Its 1 ms interval makes it
    // fire on the first timer message after the expansion.
    after.SetEnabled(false);
    after.SetInterval(1);
    after.OnTimer = [&](TTimer*) {
        // Disabling itself first makes the timer sample the image exactly once.
        after.SetEnabled(false);
        shownAfter = image.IsVisible();
    };
    tree.OnExpanded = [&](TBaseVirtualTree*, PVirtualNode Node) {
        // Only the target folder's expansion counts; any other node's OnExpanded is ignored.
        if (Node != folder) return;
        hiddenWhileExpanding = !image.IsVisible();
        after.SetEnabled(true);
    };
    DragWithMouse(s.OnRow(s.source, 2), s.OnRow(&tree, 2), [&] { return s.dropped; });
    ASSERT_TRUE(s.dropped);
    EXPECT_TRUE(HasStates(folder, nsExpanded)) << "the row under the mouse opened";
    EXPECT_TRUE(shownBefore);
    EXPECT_TRUE(hiddenWhileExpanding) << "the rows below move under no stale image";
    EXPECT_TRUE(shownAfter) << "and the image shows again";
}

} // namespace
