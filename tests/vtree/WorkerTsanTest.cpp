// The cache worker under ThreadSanitizer: 10,000 nodes, 1,000 structure changes
// interleaved with requeues while the worker runs, then every hit test matches a walk; the
// 20,000-row scenario of changes around the cache's entries; two trees made and destroyed
// leave no worker thread. A plain program (no GoogleTest):
// it returns non-zero on the first mismatch, and the sanitizer stops on any race.
#include "CacheScenario.h"
#include "vtree/VTWorker.h"
#include "vtree/VirtualTrees.h"

#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <random>
#include <thread>
#include <vector>

namespace {

int failures = 0;
void Expect(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "FAILED: %s\n", what);
        ++failures;
    }
}

int ThreadCount() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* e = readdir(dir))
            if (e->d_name[0] != '.') ++count;
        closedir(dir);
    }
    return count;
}

void ChangesWhileValidating() {
    TBaseVirtualTree tree;
    tree.SetNodeDataSize(8);
    tree.SetRootNodeCount(10000);
    std::vector<PVirtualNode> nodes;
    for (PVirtualNode n = tree.GetFirstNoInit(); n; n = tree.GetNextNoInit(n))
        nodes.push_back(n);
    std::mt19937 random(5);
    auto any = [&] { return nodes[random() % nodes.size()]; };
    for (int i = 0; i < 1000; ++i) {
        switch (i % 5) {
        case 0:
            nodes.push_back(tree.InsertNode(any(), TVTNodeAttachMode::amInsertBefore));
            break;
        case 1: {
            // Leaves only, so the list stays a list of living nodes.
            std::size_t at = random() % nodes.size();
            if (nodes[at]->ChildCount == 0) {
                tree.DeleteNode(nodes[at]);
                nodes[at] = nodes.back();
                nodes.pop_back();
            }
            break;
        }
        case 2:
            nodes.push_back(tree.InsertNode(any(), TVTNodeAttachMode::amAddChildLast));
            break;
        case 3: {
            PVirtualNode source = any(), target = any();
            if (source != target && !tree.HasAsParent(target, source))
                tree.MoveTo(source, target, TVTNodeAttachMode::amInsertAfter, false);
            break;
        }
        case 4:
            tree.ToggleNode(any());
            tree.SetSelected(any(), true); // a state change the worker may see mid-walk
            break;
        }
        tree.ValidateCache();
        if (i % 100 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    tree.ValidateCache();
    for (int i = 0; i < 2000 && !tree.PositionCacheValid(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Expect(tree.PositionCacheValid(), "the cache is built");

    int32_t y = 0;
    int mismatches = 0;
    for (PVirtualNode n = tree.GetFirstVisibleNoInit(); n; n = tree.GetNextVisibleNoInit(n)) {
        int32_t top = -1;
        if (tree.GetNodeAt(0, y + 1, false, top) != n || top != y) ++mismatches;
        y += n->NodeHeight;
    }
    Expect(mismatches == 0, "GetNodeAt matches a walk over the shown nodes");
    Expect(y == tree.RangeY(), "the walk covers the vertical range");
}

void WorkerEndsWithTheLastTree() {
    int before = ThreadCount();
    {
        TBaseVirtualTree a, b;
        Expect(WorkerThread() != nullptr, "two trees share one worker");
        Expect(ThreadCount() == before + 1, "one worker thread");
    }
    Expect(WorkerThread() == nullptr, "no worker after the last tree");
    Expect(ThreadCount() == before, "the worker thread has ended");
}

} // namespace

int main() {
    ChangesWhileValidating();
    std::string mismatch = cache_scenario::Run(11, 3);
    Expect(mismatch.empty(), ("changes around the cache entries: " + mismatch).c_str());
    WorkerEndsWithTheLastTree();
    std::printf(failures ? "vtree_tsan_test: %d failures\n" : "vtree_tsan_test: passed\n",
                failures);
    return failures ? 1 : 0;
}
