// Random inserts, deletes, moves, sorts, selections and toggles, each checked against a
// plain reference tree: shape, invariants, the selected and the visible walks, and the
// node found at each row's position.
#include "TreeFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>

namespace {

using Mode = TVTNodeAttachMode;

// Mirror of one tree node; Children holds the expected sibling order, and root_ is the one Ref
// with no Parent and Id 0, standing for the tree's root.
struct Ref {
    int Id = 0;
    Ref* Parent = nullptr;
    std::vector<Ref*> Children;
    bool Expanded = false;
    bool Selected = false;
};

// Sort key shared by many ids, e.g. 3 and 8 both give 3, so every sort has ties; the reference
// sorts stably, and matching it needs the tree to keep tied siblings in their earlier order.
int Key(int Id) {
    return Id % 5;
}

// Drives the tree and the reference in lockstep: every change goes to tree_ first and is then
// copied into the Ref tree, and Check compares the two. refs_ owns the Refs by id, while nodes_
// maps ids to tree nodes and loses its entries only through OnFreeNode.
class Model {
  public:
    // Each node's data holds its id as an intptr_t, given to InsertNode as the user data and read
    // back by Id.
    explicit Model(unsigned Seed) : random_(Seed) {
        tree_.SetNodeDataSize(sizeof(intptr_t));
        TVTSelectionOptions selection = tree_.TreeOptions().SelectionOptions();
        tree_.TreeOptions().SetSelectionOptions(
            selection.Include(TVTSelectionOption::toMultiSelect));
        tree_.OnFreeNode = [this](TBaseVirtualTree*, PVirtualNode Node) {
            ++freed_;
            // erase returns 1 only for an id still present, so freeing a node twice or freeing one
            // that was never inserted fails here.
            EXPECT_EQ(nodes_.erase(Id(Node)), 1u);
        };
        // A difference of keys, so equal keys compare as 0; keys lie in 0..4, so the result never
        // overflows.
        tree_.OnCompareNodes = [this](TBaseVirtualTree*, PVirtualNode A, PVirtualNode B,
                                      TColumnIndex,
                                      int& Result) { Result = Key(Id(A)) - Key(Id(B)); };
    }

    void Step() {
        // Of ten draws, three insert, two select, and delete, move, sort, toggle and the update
        // block take one each.
        switch (Pick(10)) {
        case 0:
        case 1:
        case 2:
            Insert();
            break;
        case 3:
            Delete();
            break;
        case 4:
            Move();
            break;
        case 5:
            Sort();
            break;
        case 6:
        case 7:
            Select();
            break;
        case 8:
            Toggle();
            break;
        case 9:
            // Opens an update block only when none is open, so the count only ever goes between 0
            // and 1 here.
            if (tree_.UpdateCount() == 0)
                tree_.BeginUpdate();
            else
                tree_.EndUpdate();
            break;
        }
    }

    // Closes any block left open so the last Check also compares the walks and positions.
    void Finish() {
        while (tree_.UpdateCount() > 0)
            tree_.EndUpdate();
    }

    // Shape and invariants are compared after every step; the selected and visible walks and the
    // hit tests only when no update block is open.
    void Check(int step) {
        ASSERT_EQ(Shape(tree_.RootNode()), Shape(&root_)) << "step " << step;
        ASSERT_EQ(CheckInvariants(tree_), "") << "step " << step;
        if (tree_.UpdateCount() > 0) return;
        std::vector<int> selected, visible;
        Walk(&root_, true, selected, visible);
        std::vector<int> treeSelected;
        for (PVirtualNode n = tree_.GetFirstSelected(); n; n = tree_.GetNextSelected(n))
            treeSelected.push_back(Id(n));
        ASSERT_EQ(treeSelected, selected) << "step " << step;
        std::vector<int> treeVisible;
        int32_t y = 0;
        // Each visible node must be hit 5 below its top and report that top; y sums the heights,
        // e.g. with rows 18 high the third node is probed at 41 and must give 36.
        for (PVirtualNode n = tree_.GetFirstVisibleNoInit(); n; n = tree_.GetNextVisibleNoInit(n)) {
            treeVisible.push_back(Id(n));
            int32_t top = -1;
            ASSERT_EQ(tree_.GetNodeAt(0, y + 5, false, top), n) << "step " << step;
            ASSERT_EQ(top, y);
            y += n->NodeHeight;
        }
        ASSERT_EQ(treeVisible, visible) << "step " << step;
        std::vector<int> backwards;
        // Walking backwards and prepending must rebuild the same order as the forward walk.
        for (PVirtualNode n = tree_.GetLastVisibleNoInit(); n;
             n = tree_.GetPreviousVisibleNoInit(n))
            backwards.insert(backwards.begin(), Id(n));
        ASSERT_EQ(backwards, visible) << "step " << step;
        int32_t top;
        // y now equals the total height of the visible rows, so nothing may be found there; with
        // no rows it is 0.
        ASSERT_EQ(tree_.GetNodeAt(0, y, false, top), nullptr);
    }

    int Freed() const { return freed_; }
    int Made() const { return nextId_ - 1; }
    TBaseVirtualTree& Tree() { return tree_; }

  private:
    // Draws from 0 to n - 1; n must be positive.
    int Pick(int n) { return int(random_() % unsigned(n)); }
    intptr_t Id(PVirtualNode Node) { return *tree_.GetNodeData<intptr_t>(Node); }

    // A random node, or the root when AllowRoot and the draw says so.
    Ref* Any(bool AllowRoot) {
        // With no nodes this gives the root when it is allowed and null otherwise; when allowed it
        // also gives the root on one draw in eight, otherwise a node picked through the id-ordered
        // map, so a seed always makes the same picks.
        if (refs_.empty() || (AllowRoot && Pick(8) == 0)) return AllowRoot ? &root_ : nullptr;
        auto it = refs_.begin();
        std::advance(it, Pick(int(refs_.size())));
        return it->second.get();
    }
    // nodes_.at throws for an id the tree has already freed.
    PVirtualNode NodeOf(Ref* r) { return r == &root_ ? tree_.RootNode() : nodes_.at(r->Id); }

    // Child modes put r under Destination, the insert modes beside it under Destination's parent;
    // Destination must then have a parent, which AtRoot ensures for the root.
    static void Place(Ref* r, Ref* Destination, Mode M) {
        Ref* parent = M == Mode::amAddChildFirst || M == Mode::amAddChildLast ? Destination
                                                                              : Destination->Parent;
        auto& c = parent->Children;
        switch (M) {
        case Mode::amInsertBefore:
            c.insert(std::find(c.begin(), c.end(), Destination), r);
            break;
        case Mode::amInsertAfter:
            c.insert(std::find(c.begin(), c.end(), Destination) + 1, r);
            break;
        case Mode::amAddChildFirst:
            c.insert(c.begin(), r);
            break;
        default:
            c.push_back(r);
        }
        r->Parent = parent;
    }
    // The root has no siblings, so inserting before or after it is expected to land as its first
    // or last child; the Shape comparison checks that the tree does so.
    static Mode AtRoot(Mode M) {
        if (M == Mode::amInsertBefore) return Mode::amAddChildFirst;
        if (M == Mode::amInsertAfter) return Mode::amAddChildLast;
        return M;
    }

    void Insert() {
        // Past 200 nodes an insert draw deletes instead, which keeps the tree small.
        if (refs_.size() > 200) return Delete();
        Ref* destination = Any(true);
        // Draws enum values 1 to 4; Place treats any value other than the three it names as adding
        // a last child.
        Mode mode = static_cast<Mode>(1 + Pick(4));
        int id = nextId_++;
        PVirtualNode node = tree_.InsertNode(destination == &root_ ? nullptr : NodeOf(destination),
                                             mode, reinterpret_cast<void*>(intptr_t(id)));
        nodes_[id] = node;
        auto r = std::make_unique<Ref>();
        r->Id = id;
        Place(r.get(), destination, destination == &root_ ? AtRoot(mode) : mode);
        refs_[id] = std::move(r);
    }

    // Children go first because erasing r destroys it. Only refs_ is cleaned here; the nodes_
    // entries go as the tree frees each node.
    void Forget(Ref* r) {
        for (Ref* c : r->Children)
            Forget(c);
        refs_.erase(r->Id);
    }

    // The tree deletes the whole subtree, firing OnFreeNode per node; r is unlinked from its
    // parent before Forget destroys it.
    void Delete() {
        Ref* r = Any(false);
        if (!r) return;
        tree_.DeleteNode(NodeOf(r));
        auto& siblings = r->Parent->Children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), r));
        Forget(r);
    }

    // True when ancestor is r itself or any node above it.
    static bool Below(Ref* r, Ref* ancestor) {
        for (Ref* p = r; p; p = p->Parent)
            if (p == ancestor) return true;
        return false;
    }

    void Move() {
        Ref* source = Any(false);
        Ref* target = Any(true);
        // A node cannot be moved onto itself or into its own subtree, so those draws do nothing.
        if (!source || target == source || Below(target, source)) return;
        Mode mode = static_cast<Mode>(1 + Pick(4));
        tree_.MoveTo(NodeOf(source), NodeOf(target), mode, false);
        auto& siblings = source->Parent->Children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), source));
        Place(source, target, target == &root_ ? AtRoot(mode) : mode);
    }

    // Only r's own children are reordered. For ids 2, 7, 3 (keys 2, 2, 3) ascending gives 2 7 3
    // and descending 3 2 7, ties keeping their order.
    void Sort() {
        Ref* r = Any(true);
        bool descending = Pick(2) == 1;
        tree_.Sort(r == &root_ ? nullptr : NodeOf(r), 0,
                   descending ? TSortDirection::sdDescending : TSortDirection::sdAscending);
        std::stable_sort(r->Children.begin(), r->Children.end(), [&](Ref* a, Ref* b) {
            return descending ? Key(a->Id) > Key(b->Id) : Key(a->Id) < Key(b->Id);
        });
    }

    void Select() {
        Ref* r = Any(false);
        if (!r) return;
        r->Selected = !r->Selected;
        tree_.SetSelected(NodeOf(r), r->Selected);
    }

    // The reference expands only a node with children and always collapses an expanded one; Shape
    // shows '+' only with children, so a childless node's state is never compared.
    void Toggle() {
        Ref* r = Any(false);
        if (!r) return;
        tree_.ToggleNode(NodeOf(r));
        if (r->Expanded)
            r->Expanded = false;
        else if (!r->Children.empty())
            r->Expanded = true;
    }

    // Writes each child as its id, '+' when expanded with children, '*' when selected, its
    // children in parentheses, then a space, e.g. "1+*(2 3 ) 4 ".
    std::string Shape(PVirtualNode Parent) {
        std::string text;
        for (PVirtualNode n = Parent->FirstChild; n; n = n->NextSibling) {
            text += std::to_string(Id(n));
            if (HasStates(n, nsExpanded) && n->FirstChild) text += '+';
            if (HasStates(n, nsSelected)) text += '*';
            if (n->FirstChild) text += "(" + Shape(n) + ")";
            text += ' ';
        }
        return text;
    }
    static std::string Shape(Ref* Parent) {
        std::string text;
        for (Ref* r : Parent->Children) {
            text += std::to_string(r->Id);
            if (r->Expanded && !r->Children.empty()) text += '+';
            if (r->Selected) text += '*';
            if (!r->Children.empty()) text += "(" + Shape(r) + ")";
            text += ' ';
        }
        return text;
    }
    // Selected collects every selected node in pre-order whatever its parents' state; Visible
    // takes a node only while every Ref above it is expanded.
    static void Walk(Ref* Parent, bool Shown, std::vector<int>& Selected,
                     std::vector<int>& Visible) {
        for (Ref* r : Parent->Children) {
            if (r->Selected) Selected.push_back(r->Id);
            if (Shown) Visible.push_back(r->Id);
            Walk(r, Shown && r->Expanded, Selected, Visible);
        }
    }

    std::mt19937 random_;
    TBaseVirtualTree tree_;
    Ref root_;
    // Ordered by id so that Any's draws depend on the seed alone.
    std::map<int, std::unique_ptr<Ref>> refs_;
    std::map<int, PVirtualNode> nodes_;
    // Ids start at 1, so Made is the number of ids issued.
    int nextId_ = 1;
    int freed_ = 0;
};

// Two seeds of 1500 steps each. An ASSERT inside Check returns only from Check, so HasFatalFailure
// stops the run at the first broken step; after Clear every id made must have been freed.
TEST(Model, RandomChangesMatchTheReference) {
    for (unsigned seed : {1u, 2u}) {
        int made;
        int freed;
        {
            Model model(seed);
            for (int step = 0; step < 1500; ++step) {
                model.Step();
                model.Check(step);
                if (testing::Test::HasFatalFailure()) return;
            }
            model.Finish();
            model.Check(-1);
            model.Tree().Clear();
            made = model.Made();
            freed = model.Freed();
        }
        EXPECT_EQ(freed, made) << "seed " << seed;
    }
}

} // namespace
