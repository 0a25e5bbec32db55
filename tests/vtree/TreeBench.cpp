// Not a test: the cost of filling the download list. Rows like the list's own (nine
// texts built in OnInitNode, destroyed in OnFreeNode) are inserted inside one update
// bracket with auto-sort on, so one sort runs at its end; then the tree is cleared.
#include "vtree/VirtualTrees.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <new>
#include <random>
#include <string>

namespace {

struct Row {
    std::string Texts[9];
    int Key;
};

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void Run(uint32_t Count) {
    TBaseVirtualTree tree;
    tree.SetNodeDataSize(sizeof(Row));
    std::mt19937 random(Count);
    tree.OnInitNode = [&](TBaseVirtualTree* t, PVirtualNode, PVirtualNode Node,
                          TVirtualNodeInitStates&) {
        Row* row = new (t->GetNodeData(Node)) Row{};
        row->Key = int(random() % 100000);
        for (std::string& text : row->Texts)
            text = "download-file-" + std::to_string(row->Key) + ".zip";
    };
    tree.OnFreeNode = [](TBaseVirtualTree* t, PVirtualNode Node) {
        t->GetNodeData<Row>(Node)->~Row();
    };
    long comparisons = 0;
    tree.OnCompareNodes = [&](TBaseVirtualTree* t, PVirtualNode A, PVirtualNode B, TColumnIndex,
                              int& Result) {
        ++comparisons;
        Result = t->GetNodeData<Row>(A)->Key - t->GetNodeData<Row>(B)->Key;
    };
    tree.TreeOptions().SetAutoOptions(
        tree.TreeOptions().AutoOptions().Include(TVTAutoOption::toAutoSort));
    tree.Header().Columns().Add();
    tree.Header().SetSortColumn(0);

    std::clock_t cpu = std::clock();
    auto start = std::chrono::steady_clock::now();
    tree.BeginUpdate();
    for (uint32_t i = 0; i < Count; ++i)
        tree.InsertNode(nullptr, TVTNodeAttachMode::amAddChildLast);
    tree.EndUpdate();
    auto filled = std::chrono::steady_clock::now();
    double fillCpu = double(std::clock() - cpu) / CLOCKS_PER_SEC;
    tree.Clear();
    auto cleared = std::chrono::steady_clock::now();
    // clock() is processor time on Linux, wall time in the Windows runtime.
    std::printf("%7u rows: insert + sort %.3f s (clock %.3f s, %.2f us/row, %ld comparisons), "
                "clear %.3f s\n",
                Count, Seconds(filled - start), fillCpu, Seconds(filled - start) * 1e6 / Count,
                comparisons, Seconds(cleared - filled));
}

} // namespace

int main() {
    for (uint32_t count : {10000u, 100000u, 10000u, 100000u})
        Run(count);
    return 0;
}
