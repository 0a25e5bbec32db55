// Sorting equals std::stable_sort, in both directions, on data with duplicates; auto-sort
// runs after an insertion and after the outermost EndUpdate.
#include "TreeFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>

namespace {

// One generated input row: Key is the only thing OnCompareNodes compares, and Serial is the row's
// position in the input. Equal keys are common, so the Serial order after a sort shows whether
// ties kept their input order.
struct Row {
    int Key;
    int Serial;
};

// Rows whose record the owner fills in OnInitNode from a queue of pending keys, as the
// download list does.
class KeyTree : public TBaseVirtualTree {
  public:
    // The node data is sized to one Row, so GetNodeData<Row> on any node of this tree reads or
    // writes a whole record.
    KeyTree() {
        SetNodeDataSize(sizeof(Row));
        OnInitNode = [this](TBaseVirtualTree*, PVirtualNode, PVirtualNode Node,
                            TVirtualNodeInitStates&) {
            // A node initialised while the queue is empty keeps its data untouched. Otherwise each
            // initialisation takes the oldest queued row, so rows land in nodes in the order the
            // nodes get initialised.
            if (pending.empty()) return;
            *GetNodeData<Row>(Node) = pending.front();
            pending.pop_front();
        };
        OnCompareNodes = [this](TBaseVirtualTree*, PVirtualNode A, PVirtualNode B, TColumnIndex,
                                int& Result) {
            // Counts every comparison the tree asks for, so a test can prove that no sort ran (a
            // count of 0).
            ++comparisons;
            // The key difference gives the sign the tree expects: keys 3 and 1 give 2, so A sorts
            // after B when ascending. Keys lie in 0..16, so the subtraction cannot overflow.
            Result = GetNodeData<Row>(A)->Key - GetNodeData<Row>(B)->Key;
        };
    }
    // Walks in GetFirst/GetNext order, parents before their children. As the
    // Sort.SortTreeSortsEveryInitialisedLevel test relies on, this walk also initialises the nodes
    // it passes.
    std::vector<Row> Rows() {
        std::vector<Row> rows;
        for (PVirtualNode n = GetFirst(); n; n = GetNext(n))
            rows.push_back(*GetNodeData<Row>(n));
        return rows;
    }
    // Queues one row per node and appends that node as the last top-level child, so the queue and
    // the nodes stay in step one for one.
    void AddRows(const std::vector<Row>& rows) {
        for (const Row& r : rows) {
            pending.push_back(r);
            InsertNode(nullptr, TVTNodeAttachMode::amAddChildLast);
        }
    }
    // The FIFO shared by AddRows, which fills it, and OnInitNode, which drains it. A test may
    // refill it directly before inserting children.
    std::deque<Row> pending;
    int comparisons = 0;
};

// Builds count rows with keys drawn from 0..16 and serials 0..count-1. A fixed seed makes every
// run see the same data, and with more than 17 rows some keys must repeat.
std::vector<Row> RandomRows(int count, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<Row> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({int(random() % 17), i});
    return rows;
}

// Projects rows onto their serials, so two orders can be compared as plain integer vectors.
std::vector<int> Serials(const std::vector<Row>& rows) {
    std::vector<int> serials;
    for (const Row& r : rows)
        serials.push_back(r.Serial);
    return serials;
}

// The counts run from empty and single rows through small lists to 4097 (one past 4096). Each
// count is sorted in both directions and compared with std::stable_sort on the same input.
TEST(Sort, EqualsStableSortBothWays) {
    for (int count : {0, 1, 2, 3, 7, 64, 1000, 4097}) {
        for (TSortDirection direction :
             {TSortDirection::sdAscending, TSortDirection::sdDescending}) {
            KeyTree t;
            // The seed depends on the count: 7 rows use seed 50, so each size gets its own data.
            std::vector<Row> rows = RandomRows(count, unsigned(count) * 7 + 1);
            t.AddRows(rows);
            // A null node sorts the top level by column 0 in the given direction.
            t.Sort(nullptr, 0, direction);
            // Descending uses the > comparator rather than a reversed ascending result, because
            // reversing would also flip the order of equal keys.
            std::vector<Row> expected = rows;
            if (direction == TSortDirection::sdAscending)
                std::stable_sort(expected.begin(), expected.end(),
                                 [](const Row& a, const Row& b) { return a.Key < b.Key; });
            else
                std::stable_sort(expected.begin(), expected.end(),
                                 [](const Row& a, const Row& b) { return a.Key > b.Key; });
            // The walk starts at FirstChild: the merged head must be the first child.
            EXPECT_EQ(Serials(t.Rows()), Serials(expected)) << count << " rows";
            // CheckInvariants returns an empty string when the tree's links and counts are
            // consistent.
            EXPECT_EQ(CheckInvariants(t), "") << count << " rows";
        }
    }
}

// With no compare handler, even a descending sort leaves the order exactly as inserted and does
// not reverse it.
TEST(Sort, WithoutHandlerKeepsOrderAndTouchesNoShortList) {
    KeyTree t;
    std::vector<Row> rows = RandomRows(50, 3);
    t.AddRows(rows);
    // The handler is cleared only after the rows are in, so their data is already filled.
    t.OnCompareNodes = nullptr;
    t.Sort(nullptr, 0, TSortDirection::sdDescending);
    EXPECT_EQ(Serials(t.Rows()), Serials(rows));

    // A single child needs no comparison at all, so the handler never runs.
    KeyTree one;
    one.AddRows({{5, 0}});
    one.Sort(nullptr, 0, TSortDirection::sdAscending);
    EXPECT_EQ(one.comparisons, 0);
}

// The parent (key 3) already holds its row when its three children are queued. SortTree then
// reorders both levels.
TEST(Sort, SortTreeSortsEveryInitialisedLevel) {
    KeyTree t;
    t.AddRows({{3, 0}, {1, 1}});
    t.Rows(); // initialises both rows
    PVirtualNode first = t.GetFirst();
    // The queue is refilled for the children alone. The top-level rows were already taken by the
    // walk above.
    t.pending = {{9, 2}, {4, 3}, {6, 4}};
    for (int i = 0; i < 3; ++i)
        t.InsertNode(first, TVTNodeAttachMode::amAddChildLast);
    t.SortTree(0, TSortDirection::sdAscending);
    // Worked example: top-level keys 3 and 1 sort to serial 1 then serial 0. The children of
    // serial 0, with keys 9, 4 and 6, sort to serials 3, 4, 2, giving 1, 0, 3, 4, 2.
    EXPECT_EQ(Serials(t.Rows()), (std::vector{1, 0, 3, 4, 2}));
    EXPECT_EQ(CheckInvariants(t), "");
}

// With toAutoSort on, the tree keeps the list ordered after each insertion. The expected order is
// the stable ascending one.
TEST(Sort, AutoSortAfterInsertion) {
    KeyTree t;
    // Option sets are values: read, extend with Include, and write back, or the change is lost.
    TVTAutoOptions options = t.TreeOptions().AutoOptions();
    t.TreeOptions().SetAutoOptions(options.Include(TVTAutoOption::toAutoSort));
    // Sort column -1 still sorts (only -2 and below do not).
    std::vector<Row> rows = RandomRows(40, 9);
    t.AddRows(rows);
    std::vector<Row> expected = rows;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const Row& a, const Row& b) { return a.Key < b.Key; });
    EXPECT_EQ(Serials(t.Rows()), Serials(expected));
}

// Two nested BeginUpdate brackets: the sort must wait for the outermost EndUpdate and then run
// once over all 300 rows.
TEST(Sort, AutoSortOnceAfterOutermostEndUpdate) {
    KeyTree t;
    TVTAutoOptions options = t.TreeOptions().AutoOptions();
    t.TreeOptions().SetAutoOptions(options.Include(TVTAutoOption::toAutoSort));
    // A header column must exist before column 0 can be the sort column.
    t.Header().Columns().Add();
    t.Header().SetSortColumn(0);
    t.Header().SetSortDirection(TSortDirection::sdDescending);
    std::vector<Row> rows = RandomRows(300, 11);
    t.BeginUpdate();
    t.BeginUpdate();
    t.AddRows(rows);
    t.EndUpdate();
    // The inner EndUpdate leaves one bracket open, so no comparison may have run yet.
    EXPECT_EQ(t.comparisons, 0) << "no sort inside the bracket";
    // Closing the outermost bracket triggers the single pending sort.
    t.EndUpdate();
    std::vector<Row> expected = rows;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const Row& a, const Row& b) { return a.Key > b.Key; });
    EXPECT_EQ(Serials(t.Rows()), Serials(expected));
    EXPECT_EQ(CheckInvariants(t), "");

    // A new sort key sorts at once; -2 does not sort.
    t.Header().SetSortDirection(TSortDirection::sdAscending);
    // Re-sorting the expected rows ascending stays stable, as the tree's own re-sort of its
    // current order must be.
    std::stable_sort(expected.begin(), expected.end(),
                     [](const Row& a, const Row& b) { return a.Key < b.Key; });
    EXPECT_EQ(Serials(t.Rows()), Serials(expected));
}

// Sort moves the nodes themselves. The node first inserted (key 3) keeps its focus and selection
// and ends at index 2, the third place among keys 1, 2 and 3.
TEST(Sort, SelectionAndFocusFollowTheNodes) {
    KeyTree t;
    t.AddRows({{3, 0}, {1, 1}, {2, 2}});
    PVirtualNode first = t.GetFirst();
    t.SetSelected(first, true);
    t.SetFocusedNode(first);
    t.Sort(nullptr, 0, TSortDirection::sdAscending);
    EXPECT_EQ(t.FocusedNode(), first);
    EXPECT_TRUE(t.Selected(first));
    EXPECT_EQ(first->Index, 2u);
}

} // namespace
