// The tree's own OLE drag under real mouse input: rows dragged out of one tree and dropped
// on another tree registered as an OLE drop target, through the system's drag loop.
#include "DrawTreeFixture.h"
#include "runtime/Exception.h"
#include "runtime/Streams.h"
#include "tests/support/Input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int RowHeight = 18;

// Two trees side by side: the left drags its rows (its own drags, automatic), the right
// takes OLE drops.
struct TOleDragScene {
    TForm form{nullptr};
    TTestTree* source = nullptr;
    TTestTree* target = nullptr;
    TComponent* droppedSource = nullptr;
    std::vector<CLIPFORMAT> droppedFormats;
    uint32_t droppedEffect = 0;
    TVTDropMode droppedMode = TVTDropMode::dmNowhere;
    bool dropped = false;
    std::vector<std::string> errors;
    TErrorSink oldSink;

    TTestTree* MakeTree(int Left) {
        auto* tree = new TTestTree(&form);
        tree->SetBorderStyle(TVTBorderStyle::bsNone);
        tree->SetBounds(Left, 0, 200, 200);
        tree->SetParent(&form);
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
        tree->OnDrawNode = [](TBaseVirtualTree*, const TVTPaintInfo& Info) {
            Info.Canvas->TextOut(4, 2, "Row " + std::to_string(Info.Node->Index));
        };
        // Each row carries its number, saved and loaded with it.
        tree->OnInitNode = [](TBaseVirtualTree* Sender, PVirtualNode, PVirtualNode Node,
                              TVirtualNodeInitStates&) {
            *Sender->GetNodeData<int>(Node) = int(Node->Index);
        };
        tree->OnSaveNode = [](TBaseVirtualTree* Sender, PVirtualNode Node, TStream& Stream) {
            Stream.WriteBuffer(Sender->GetNodeData(Node), sizeof(int));
        };
        tree->OnLoadNode = [](TBaseVirtualTree* Sender, PVirtualNode Node, TStream& Stream) {
            Stream.ReadBuffer(Sender->GetNodeData(Node), sizeof(int));
        };
        tree->SetRootNodeCount(6);
        return tree;
    }

    TOleDragScene() {
        oldSink = SetErrorSink(
            [this](const std::string&, const std::string& message) { errors.push_back(message); });
        form.SetBorderStyle(TFormBorderStyle::bsNone);
        form.SetBounds(60, 60, 440, 200);
        source = MakeTree(0);
        source->SetDragMode(TDragMode::dmAutomatic);
        source->SetDragType(TVTDragType::dtOLE);
        target = MakeTree(240);
        target->OnDragOver = [](TBaseVirtualTree*, TComponent*, TVTShiftState, TDragState, POINT,
                                TVTDropMode, uint32_t&, bool& Accept) { Accept = true; };
        target->OnDragDrop = [this](TBaseVirtualTree*, TComponent* Source, IDataObject* Data,
                                    const std::vector<CLIPFORMAT>& Formats, TVTShiftState, POINT,
                                    uint32_t& Effect, TVTDropMode Mode) {
            // The rows arrive as copies after the row they were dropped on.
            target->ProcessOLEData(dynamic_cast<TCustomVirtualDrawTree*>(Source), Data,
                                   target->DropTargetNode(), TVTNodeAttachMode::amInsertAfter,
                                   false);
            dropped = true;
            droppedSource = Source;
            droppedFormats = Formats;
            droppedEffect = Effect;
            droppedMode = Mode;
        };
        form.Show();
        SetForegroundWindow(form.Handle());
        PumpFor(50);
    }
    ~TOleDragScene() {
        SendMouse(MOUSEEVENTF_LEFTUP);
        PumpFor(30);
        SetErrorSink(oldSink);
    }
    PVirtualNode Row(TTestTree* Tree, int Index) {
        PVirtualNode n = Tree->GetFirstNoInit();
        while (n && Index-- > 0)
            n = n->NextSibling;
        return n;
    }
    POINT OnRow(TTestTree* Tree, int Index) {
        return Tree->ClientToScreen({20, Index * RowHeight + RowHeight / 2});
    }
};

TEST(OleDragWindow, RowsDraggedOutOfATreeAreDroppedOnAnotherWithTheirSource) {
    TOleDragScene s;
    s.source->AddToSelection(s.Row(s.source, 1));
    s.source->AddToSelection(s.Row(s.source, 3));
    s.source->SetFocusedNode(s.Row(s.source, 3));
    s.source->Invalidate();
    // The drag image shows at most DragHeight pixels of the rows, around the mouse.
    s.source->SetDragHeight(RowHeight + 2);
    LONG imageHeight = -1;
    auto drop = s.target->OnDragDrop;
    s.target->OnDragDrop = [&, drop](auto... Args) {
        const RECT image = s.source->TreeDragImage().GetImageRect();
        imageHeight = image.bottom - image.top;
        drop(Args...);
    };

    DragWithMouse(s.OnRow(s.source, 3), s.OnRow(s.target, 2), [&] { return s.dropped; });

    ASSERT_TRUE(s.dropped) << "the drop reached the target tree";
    EXPECT_GT(imageHeight, 0);
    EXPECT_LE(imageHeight, RowHeight + 2) << "rows 1 to 3 would be three rows high";
    EXPECT_EQ(s.droppedSource, static_cast<TComponent*>(s.source));
    ASSERT_FALSE(s.droppedFormats.empty());
    EXPECT_EQ(s.droppedFormats.front(), TreeClipboardFormats().VirtualTree);
    EXPECT_EQ(s.droppedEffect, uint32_t(DROPEFFECT_COPY)) << "from another tree: copy";
    EXPECT_EQ(s.droppedMode, TVTDropMode::dmOnNode);
    std::vector<int> rows;
    for (PVirtualNode n = s.target->GetFirst(); n; n = s.target->GetNext(n))
        rows.push_back(*s.target->GetNodeData<int>(n));
    EXPECT_EQ(rows, (std::vector<int>{0, 1, 2, 1, 3, 3, 4, 5}))
        << "copies of rows 1 and 3 after row 2";
    EXPECT_EQ(s.source->TotalCount(), 6u) << "a copy leaves the source alone";
    PumpUntil([&] { return !s.source->Dragging(); }, 5000);
    EXPECT_FALSE(s.source->Dragging()) << "the drag and its press are over";
    EXPECT_EQ(s.source->SelectedCount(), 2) << "a real drag keeps the selection";
    EXPECT_FALSE(s.source->TreeDragImage().IsVisible());
    EXPECT_EQ(s.target->DropTargetNode(), nullptr);
    EXPECT_TRUE(s.errors.empty()) << (s.errors.empty() ? "" : s.errors.front());
}

} // namespace
