// Random selection, focus, click, range and band operations on a random tree, each checked
// against a plain reference set, with the selected flags and the selection array in step
// after every step.
#include "FakeWindow.h"
#include "vtree/VirtualTrees.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

namespace {

// Node data for each row. Insert sets Id from nextId_, so ids are unique. Width is the content
// width that both WidthTree and Under use for band hit tests.
struct Row {
    int Id;
    int Width; // content width the owner reports
};

// Reports each node's stored Width as its content width. A band over empty space right of a short
// row then misses that row, which matches the reference in Under.
class WidthTree : public TBaseVirtualTree {
  public:
    int32_t DoGetNodeWidth(PVirtualNode Node, TColumnIndex) override {
        return GetNodeData<Row>(Node)->Width;
    }
};

// Every seventh id (7, 14, 21, ...) is disabled through OnInitNode. The reference Add never
// records these ids, so the tree is expected never to select them.
bool Disabled(int Id) {
    return Id % 7 == 0;
}

class SelectionModel {
  public:
    // OnInitNode is installed before the first Insert, because Insert calls InitNode after writing
    // the Id. That is what lets the callback read the Id and disable the node. The constructor
    // then inserts 30 starting rows.
    explicit SelectionModel(unsigned Seed) : random_(Seed) {
        window_.Width = 200;
        window_.Height = 400;
        tree_.SetNodeDataSize(sizeof(Row));
        tree_.TreeOptions().SetSelectionOptions(TVTSelectionOptions{
            TVTSelectionOption::toMultiSelect, TVTSelectionOption::toExtendedFocus});
        tree_.OnInitNode = [](TBaseVirtualTree* Tree, PVirtualNode, PVirtualNode Node,
                              TVirtualNodeInitStates& States) {
            if (Disabled(Tree->GetNodeData<Row>(Node)->Id))
                States.Include(TVirtualNodeInitState::ivsDisabled);
        };
        tree_.AttachWindow(&window_);
        for (int i = 0; i < 30; ++i)
            Insert();
    }
    ~SelectionModel() { tree_.AttachWindow(nullptr); }

    // Picks one of 17 cases; insert has two, so it comes up twice as often. Each case applies one
    // operation to the tree and mirrors its expected effect in selected_. Op names the operation
    // for Check's failure message.
    void Step(std::string& Op) {
        switch (Pick(17)) {
        case 0:
        case 1:
            Op = "insert";
            return Insert();
        case 2:
            Op = "delete";
            return Delete();
        case 3:
            Op = "toggle node";
            if (PVirtualNode n = Any()) tree_.ToggleNode(n);
            return;
        case 4:
            Op = "add";
            if (PVirtualNode n = Any()) {
                tree_.AddToSelection(n);
                Add(n);
            }
            return;
        case 5:
            Op = "remove";
            if (PVirtualNode n = Any()) {
                tree_.RemoveFromSelection(n);
                selected_.erase(Id(n));
            }
            return;
        case 6: {
            Op = "add array";
            std::vector<PVirtualNode> items;
            for (int i = Pick(6); i > 0; --i)
                if (PVirtualNode n = Any()) items.push_back(n);
            // The batch may name the same node more than once; the reference set absorbs the
            // duplicates.
            tree_.AddToSelection(items.data(), int32_t(items.size()));
            for (PVirtualNode n : items)
                Add(n);
            return;
        }
        case 7:
            Op = "clear";
            tree_.ClearSelection();
            selected_.clear();
            return;
        case 8: {
            bool visibleOnly = Pick(2) == 0;
            Op = visibleOnly ? "select all visible" : "select all";
            tree_.SelectAll(visibleOnly);
            // With visibleOnly false, collapsed (hidden) nodes are expected to be selected too.
            // Disabled ids are still left out by Add.
            for (auto& [node, shown] : Order())
                if (shown || !visibleOnly) Add(node);
            return;
        }
        case 9: {
            // One call in four passes a null start. Range treats null as the first shown row.
            PVirtualNode a = Pick(4) == 0 ? nullptr : AnyShown();
            PVirtualNode b = AnyShown();
            if (!b) return;
            bool addOnly = Pick(2) == 0;
            Op = addOnly ? "select nodes, add only" : "select nodes";
            // The reference is filled before SelectNodes. Range reads only the tree's structure
            // and expansion, and the call does not change those.
            if (!addOnly) selected_.clear();
            for (PVirtualNode n : Range(a, b))
                Add(n);
            tree_.SelectNodes(a, b, addOnly);
            return;
        }
        case 10: {
            Op = "toggle selection";
            PVirtualNode a = AnyShown(), b = AnyShown();
            if (!b) return;
            // The Shift range moves from anchor..a to anchor..b.
            PVirtualNode anchor = tree_.RangeAnchor() ? tree_.RangeAnchor() : a;
            std::set<PVirtualNode> from, to;
            for (PVirtualNode n : Range(anchor, a))
                from.insert(n);
            for (PVirtualNode n : Range(anchor, b))
                to.insert(n);
            // The shown row that stands for the anchor. A hidden anchor maps to the shown row
            // before it, and that row always ends up selected.
            PVirtualNode anchorRow = Range(anchor, anchor).front();
            for (PVirtualNode n : Shown())
                if (n == anchorRow)
                    Add(n);
                else if (from.count(n) != to.count(n)) {
                    if (selected_.count(Id(n)))
                        selected_.erase(Id(n));
                    else
                        Add(n);
                }
            tree_.ToggleSelection(a, b);
            return;
        }
        case 11:
            return Click(Op);
        case 12:
            Op = "focus";
            tree_.SetFocusedNode(AnyShown());
            return;
        case 13:
            // Begin and End alternate, so at most one update level is ever open. Check relaxes its
            // marked-entry rule while UpdateCount is above zero.
            Op = "update bracket";
            if (tree_.UpdateCount() == 0)
                tree_.BeginUpdate();
            else
                tree_.EndUpdate();
            return;
        case 14:
            Op = "delete selected";
            // Only one call in three deletes, so selections have time to build up between
            // deletions.
            if (Pick(3) == 0) {
                tree_.DeleteSelectedNodes();
                selected_.clear();
            }
            return;
        case 15: {
            Op = "set selected";
            PVirtualNode n = Any();
            if (!n) return;
            bool value = Pick(2) == 0;
            tree_.SetSelected(n, value);
            if (value)
                Add(n);
            else
                selected_.erase(Id(n));
            return;
        }
        case 16:
            Op = "band";
            return Band();
        }
    }

    // The selected flags, the selection array and the reference agree.
    void Check(const std::string& Where) {
        // Walks every node without initialising it and collects those carrying nsSelected, by
        // address and by id.
        std::set<uintptr_t> flagged;
        std::set<int> flaggedIds;
        for (PVirtualNode n = tree_.GetFirstNoInit(); n; n = tree_.GetNextNoInit(n))
            if (HasStates(n, nsSelected)) {
                flagged.insert(reinterpret_cast<uintptr_t>(n));
                flaggedIds.insert(Id(n));
            }
        std::set<uintptr_t> listed;
        uintptr_t previous = 0;
        for (uintptr_t e : tree_.SelectionEntries()) {
            // Entries must be strictly ascending by address once the low bit is masked off. An
            // entry with the low bit set is marked and does not count as selected.
            ASSERT_GT(e & ~uintptr_t(1), previous) << Where << ": array not ascending";
            previous = e & ~uintptr_t(1);
            if ((e & 1) == 0) listed.insert(e);
        }
        if (tree_.UpdateCount() == 0) {
            // Marked entries may exist only inside an update bracket. Outside one, every entry
            // must be unmarked.
            ASSERT_EQ(listed.size(), tree_.SelectionEntries().size())
                << Where << ": marked entries outside an update";
        }
        ASSERT_EQ(listed, flagged) << Where << ": flags and array differ";
        ASSERT_EQ(tree_.SelectedCount(), int32_t(flagged.size())) << Where;
        ASSERT_EQ(flaggedIds, selected_) << Where << ": selection differs from the reference";
        // After deletions, the focus and the range anchor must each be null or a node still in the
        // tree.
        for (PVirtualNode reference : {tree_.FocusedNode(), tree_.RangeAnchor()})
            ASSERT_TRUE(!reference || Live(reference)) << Where << ": dangling reference";
    }

    // Closes any open update brackets. Band and the final Check need UpdateCount at zero.
    void Finish() {
        while (tree_.UpdateCount() > 0)
            tree_.EndUpdate();
    }

    int Bands() const { return bands_; }

  private:
    // Returns a value in [0, n); n must be positive.
    int Pick(int n) { return int(random_() % unsigned(n)); }
    int Id(PVirtualNode Node) { return tree_.GetNodeData<Row>(Node)->Id; }
    void Add(PVirtualNode Node) {
        if (!Disabled(Id(Node))) selected_.insert(Id(Node));
    }
    bool Live(PVirtualNode Node) {
        for (PVirtualNode n = tree_.GetFirstNoInit(); n; n = tree_.GetNextNoInit(n))
            if (n == Node) return true;
        return false;
    }

    // Every node in tree order with whether it is shown.
    std::vector<std::pair<PVirtualNode, bool>> Order() {
        std::vector<std::pair<PVirtualNode, bool>> order;
        for (PVirtualNode n = tree_.GetFirstNoInit(); n; n = tree_.GetNextNoInit(n)) {
            bool shown = true;
            // A node is shown only when every ancestor below the root is expanded.
            for (PVirtualNode p = n->Parent; p != tree_.RootNode(); p = p->Parent)
                shown = shown && HasStates(p, nsExpanded);
            order.emplace_back(n, shown);
        }
        return order;
    }
    std::vector<PVirtualNode> Shown() {
        std::vector<PVirtualNode> shown;
        for (auto& [node, visible] : Order())
            if (visible) shown.push_back(node);
        return shown;
    }
    PVirtualNode Any() {
        auto order = Order();
        return order.empty() ? nullptr : order[Pick(int(order.size()))].first;
    }
    PVirtualNode AnyShown() {
        auto shown = Shown();
        return shown.empty() ? nullptr : shown[Pick(int(shown.size()))];
    }
    // The shown nodes from A (null: the first) to B, in either order; a hidden end stands
    // for the shown node before it.
    std::vector<PVirtualNode> Range(PVirtualNode A, PVirtualNode B) {
        auto order = Order();
        // Returns the index of the last shown node at or before Node. Example: order [A shown, B
        // hidden, C shown] maps B to 0, the index of A. Null, or a node not in order, maps to 0.
        auto position = [&](PVirtualNode Node) {
            if (!Node) return 0;
            int p = 0, last = 0;
            for (auto& [node, visible] : order) {
                if (visible) last = p;
                if (node == Node) return last;
                ++p;
            }
            return 0;
        };
        int from = position(A), to = position(B);
        if (from > to) std::swap(from, to);
        std::vector<PVirtualNode> range;
        // The range is inclusive at both ends; hidden nodes inside it are skipped.
        for (int p = from; p <= to; ++p)
            if (order[p].second) range.push_back(order[p].first);
        return range;
    }

    void Insert() {
        // One insert in three goes under a random node. A parent at level 2 or deeper is dropped,
        // so the node goes to the top level instead, which bounds the depth.
        PVirtualNode parent = Pick(3) == 0 ? Any() : nullptr;
        if (parent && tree_.GetNodeLevel(parent) >= 2) parent = nullptr;
        PVirtualNode node = tree_.InsertNode(parent, TVTNodeAttachMode::amAddChildLast);
        *tree_.GetNodeData<Row>(node) = {nextId_++, 10 + Pick(200)};
        tree_.InitNode(node);
    }

    void Delete() {
        PVirtualNode n = Any();
        if (!n) return;
        std::vector<int> gone{Id(n)};
        // A node's descendants follow it directly in GetNext order. The loop stops at the first
        // node that is not a descendant. DeleteNode removes the whole subtree, so all of these ids
        // leave the reference.
        for (PVirtualNode c = tree_.GetNextNoInit(n); c && tree_.HasAsParent(c, n);
             c = tree_.GetNextNoInit(c))
            gone.push_back(Id(c));
        tree_.DeleteNode(n);
        for (int id : gone)
            selected_.erase(id);
    }

    void Click(std::string& Op) {
        PVirtualNode node = AnyShown();
        if (!node) return;
        // Masking Pick(8) with 5 keeps bits 0 and 2. Of the eight values, two each map to 0, 1, 4
        // and 5, so each Shift/Ctrl combination comes up one time in four.
        TVTShiftState shift = TVTShiftState::FromBits(uint32_t(Pick(8)) & 5); // Shift, Ctrl
        bool ctrl = shift.Contains(TVTShift::ssCtrl), withShift = shift.Contains(TVTShift::ssShift);
        Op = std::string("click") + (withShift ? " shift" : "") + (ctrl ? " ctrl" : "");
        // The anchor is read before HandleClickSelection runs, because the click may move it.
        PVirtualNode anchor = tree_.RangeAnchor();
        if (ctrl && withShift) {
            for (PVirtualNode n : Range(anchor, node))
                Add(n);
        } else if (ctrl) {
            if (selected_.count(Id(node)))
                selected_.erase(Id(node));
            else
                Add(node);
        } else if (withShift) {
            selected_.clear();
            for (PVirtualNode n : Range(anchor, node))
                Add(n);
        } else {
            Add(node);
        }
        tree_.HandleClickSelection(tree_.FocusedNode(), node, shift);
    }

    // Rows whose content a band touches, in absolute coordinates.
    std::set<int> Under(const TVTRect& Band) {
        // OrderRect orders the band's corners. A row is under the band when its content span
        // [left, right], cut at the window width, overlaps the band horizontally (ends included)
        // and its [top, bottom) span overlaps vertically. Example: a row spanning 36..54 is missed
        // by a band whose Top is 54.
        TVTRect q = OrderRect(Band);
        std::set<int> under;
        bool showRoot = tree_.TreeOptions().PaintOptions().Contains(TVTPaintOption::toShowRoot);
        int32_t top = 0;
        for (PVirtualNode n : Shown()) {
            uint32_t level = tree_.GetNodeLevel(n) + (showRoot ? 1 : 0);
            int32_t left = tree_.Margin() + int32_t(level * tree_.Indent());
            int32_t right = std::min(left + tree_.GetNodeData<Row>(n)->Width, window_.Width);
            int32_t bottom = top + n->NodeHeight;
            if (right >= q.Left && q.Right >= left && bottom > q.Top && top < q.Bottom)
                under.insert(Id(n));
            top = bottom;
        }
        return under;
    }

    // A press on empty space, a drag past the threshold and a few moves, some far below the
    // last row; after each move the reference applies what entered and left the band.
    void Band() {
        // Closes open updates first, so the selection Check sees inside the band has no marked
        // entries.
        Finish();
        auto shown = Shown();
        if (shown.empty()) return;
        bool ctrl = Pick(3) == 0;
        if (!ctrl && Pick(2) == 0) {
            tree_.ClearSelection();
            selected_.clear();
        }
        int32_t x = Pick(window_.Width), y = Pick(window_.Height);
        // Converts the client point to absolute coordinates by subtracting the scroll offsets.
        // Under and the expected band work in this space.
        int32_t ax = x - tree_.OffsetX(), ay = y - tree_.OffsetY();
        TVTRect start{ax, ay, ax, ay};
        if (!Under(start).empty()) return; // a press on a row's content starts no band
        ++bands_;
        std::set<int> initial = selected_;
        tree_.ArmBandSelection(x, y, ctrl ? TVTShiftState{TVTShift::ssCtrl} : TVTShiftState{});
        TVTRect previous = start;
        for (int move = 0; move < 6; ++move) {
            // Moves reach 20 pixels past the left, top and right of the client, and up to 180
            // pixels below it. This lets the band run past the last row and get clamped.
            int32_t mx = Pick(window_.Width + 40) - 20, my = Pick(window_.Height + 200) - 20;
            TVTRect band = start;
            // The expected band end is clamped to 0..max(scroll range, client size) in each axis.
            // ASSERT_EQ below compares it with what UpdateBandRect produced.
            band.Right =
                std::clamp(mx - tree_.OffsetX(), 0, std::max(tree_.RangeX(), window_.Width));
            band.Bottom =
                std::clamp(my - tree_.OffsetY(), 0, std::max(tree_.RangeY(), window_.Height));
            // The first move starts the band. Later moves redraw the selection only when
            // UpdateBandRect reports a changed rectangle.
            if (move == 0) {
                tree_.UpdateBandRect(mx, my);
                tree_.StartBandSelection();
            } else if (tree_.UpdateBandRect(mx, my)) {
                tree_.HandleDrawSelection();
            }
            ASSERT_EQ(tree_.BandRect(), band);
            // The reference applies only what changed between the previous band and this one. With
            // Ctrl, rows that entered or left flip; without it, they take their membership in the
            // new band.
            std::set<int> before = Under(previous), after = Under(band);
            for (auto& [node, visible] : Order()) {
                int id = Id(node);
                if (!visible || before.count(id) == after.count(id)) continue;
                bool select = ctrl ? !selected_.count(id) : after.count(id) > 0;
                if (select)
                    Add(node);
                else
                    selected_.erase(id);
            }
            previous = band;
            Check("band move " + std::to_string(move));
            // An ASSERT failure inside Check returns only from Check, so this stops the move loop
            // as well.
            if (testing::Test::HasFatalFailure()) return;
            // What the band promises: with Ctrl the rows under it flip; a plain band that
            // started on an empty selection selects exactly the rows under it.
            std::set<int> expected;
            for (auto& [node, visible] : Order()) {
                int id = Id(node);
                bool on = ctrl ? initial.count(id) != after.count(id) : after.count(id) > 0;
                if (on && !Disabled(id)) expected.insert(id);
            }
            if (ctrl || initial.empty()) {
                ASSERT_EQ(selected_, expected);
            }
        }
        // Ends the band. BandSelecting must then report false.
        tree_.EndBandSelection();
        EXPECT_FALSE(tree_.BandSelecting());
    }

    std::mt19937 random_;
    FakeWindow window_;
    WidthTree tree_;
    std::set<int> selected_;
    int nextId_ = 1;
    int bands_ = 0;
};

// Four seeds, 1500 random steps each, with Check after every step. More than 20 bands per seed
// confirms that Band passed its empty-space test often enough to exercise the band path.
TEST(SelectionModel, RandomOperationsKeepFlagsArrayAndReferenceInStep) {
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        SelectionModel model(seed);
        std::string op;
        for (int step = 0; step < 1500; ++step) {
            model.Step(op);
            model.Check("seed " + std::to_string(seed) + " step " + std::to_string(step) + " (" +
                        op + ")");
            if (testing::Test::HasFatalFailure()) return;
        }
        model.Finish();
        model.Check("seed " + std::to_string(seed) + " end");
        EXPECT_GT(model.Bands(), 20);
    }
}

} // namespace
