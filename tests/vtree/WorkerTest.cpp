// The shared cache worker: its lifetime, and position caches that match a walk.
#include "FakeWindow.h"
#include "TreeFixture.h"

#include "vtree/VTWorker.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include "runtime/WinApi.h"
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Generous: the worker shares a loaded machine; a passing run waits only for the walk.
bool WaitForCache(TBaseVirtualTree& t) {
    for (int i = 0; i < 6000 && !t.PositionCacheValid(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return t.PositionCacheValid();
}

// The node at the positions of every 37th shown node, found by walking all of them.
void ExpectHitsMatchWalk(TBaseVirtualTree& t) {
    int32_t y = 0;
    int count = 0;
    for (PVirtualNode n = t.GetFirstVisibleNoInit(); n; n = t.GetNextVisibleNoInit(n)) {
        if (count++ % 37 != 0) {
            y += n->NodeHeight;
            continue;
        }
        for (int32_t probe : {y, y + n->NodeHeight - 1}) {
            int32_t top = -1;
            ASSERT_EQ(t.GetNodeAt(0, probe, false, top), n) << probe;
            ASSERT_EQ(top, y);
        }
        y += n->NodeHeight;
    }
}

TEST(Worker, LivesFromFirstToLastTree) {
    ASSERT_EQ(WorkerThread(), nullptr);
    auto a = std::make_unique<TBaseVirtualTree>();
    auto b = std::make_unique<TBaseVirtualTree>();
    EXPECT_NE(WorkerThread(), nullptr);
    a.reset();
    EXPECT_NE(WorkerThread(), nullptr);
    b.reset();
    EXPECT_EQ(WorkerThread(), nullptr);
}

TEST(Worker, IdleTreeStopsAtOnce) {
    TBaseVirtualTree t;
    EXPECT_FALSE(t.InterruptValidation());
    t.SetNodeDataSize(1);
    t.SetRootNodeCount(100);
    EXPECT_FALSE(t.PositionCacheValid()) << "no cache for a short list";
}

TEST(Worker, CacheMatchesTheWalk) {
    TBaseVirtualTree t;
    t.SetNodeDataSize(1);
    t.SetRootNodeCount(9000);
    PVirtualNode n = t.GetFirstNoInit();
    for (int i = 0; i < 50; ++i)
        n = n->NextSibling;
    t.SetChildCount(n, 3000);
    t.ToggleNode(n);
    ASSERT_TRUE(WaitForCache(t));
    ExpectHitsMatchWalk(t);
    int32_t top;
    EXPECT_EQ(t.GetNodeAt(0, t.RangeY(), false, top), nullptr);
}

TEST(Worker, TogglingALeafRepaintsItsRowAndDropsTheCache) {
    TBaseVirtualTree t;
    FakeWindow w;
    t.AttachWindow(&w);
    t.SetNodeDataSize(1);
    t.SetRootNodeCount(9000);
    ASSERT_TRUE(WaitForCache(t));
    int asked = 0;
    t.OnExpanding = [&](TBaseVirtualTree*, PVirtualNode, bool& Allowed) {
        ++asked;
        Allowed = true;
    };
    w.Log.clear();
    PVirtualNode leaf = t.GetFirst();
    t.ToggleNode(leaf);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(HasStates(leaf, nsExpanded)) << "a leaf is not expanded";
    EXPECT_FALSE(t.PositionCacheValid()) << "the toggle drops the cache";
    EXPECT_NE(std::find(w.Log.begin(), w.Log.end(), "InvalidateRect"), w.Log.end())
        << "the leaf's row repaints";
    t.AttachWindow(nullptr);
}

TEST(Worker, EveryQueuedTreeIsServed) {
    std::vector<std::unique_ptr<TBaseVirtualTree>> trees;
    for (int i = 0; i < 4; ++i) {
        trees.push_back(std::make_unique<TBaseVirtualTree>());
        trees.back()->SetNodeDataSize(1);
        trees.back()->SetRootNodeCount(20000);
    }
    for (auto& t : trees)
        EXPECT_TRUE(WaitForCache(*t));
}

TEST(Worker, StructureChangeTakesTheTreeBack) {
    TBaseVirtualTree t;
    t.SetNodeDataSize(1);
    t.SetRootNodeCount(50000);
    // Deleting a leaf and inserting a node both take the tree back from the worker, which may
    // be walking it now. Outside an update bracket each change queues the tree again, so the
    // worker may rebuild the cache at once: only the bracket keeps it stale long enough to see.
    t.BeginUpdate();
    t.DeleteNode(t.GetFirstNoInit());
    EXPECT_FALSE(t.PositionCacheValid());
    t.InsertNode(nullptr, TVTNodeAttachMode::amInsertBefore);
    EXPECT_FALSE(t.PositionCacheValid());
    EXPECT_FALSE(t.InterruptValidation()) << "the worker still had the tree";
    t.EndUpdate();
    ASSERT_TRUE(WaitForCache(t));
    ExpectHitsMatchWalk(t);
    // The same changes with the worker queued after each: the cache follows the last one.
    t.DeleteNode(t.GetFirstNoInit());
    t.InsertNode(nullptr, TVTNodeAttachMode::amInsertBefore);
    ASSERT_TRUE(WaitForCache(t));
    ExpectHitsMatchWalk(t);
}

#ifdef _WIN32
// A builder that keeps the worker in the tree until the tree asks for it back, and notes the
// worker's priority on entry and when asked.
class HeldTree : public TBaseVirtualTree {
  public:
    ~HeldTree() override { InterruptValidation(); }
    void DoValidateCache() override {
        OnEntry = GetThreadPriority(GetCurrentThread());
        ++Entered;
        while (!ValidationStopping())
            std::this_thread::yield();
        WhenAsked = GetThreadPriority(GetCurrentThread());
    }
    std::atomic<int> Entered{0};
    std::atomic<int> OnEntry{THREAD_PRIORITY_ERROR_RETURN};
    std::atomic<int> WhenAsked{THREAD_PRIORITY_ERROR_RETURN};
};

bool WaitForEntry(HeldTree& t, int Count) {
    for (int i = 0; i < 6000 && t.Entered < Count; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return t.Entered >= Count;
}

TEST(Worker, TreeWaitingForTheWorkerRaisesItsPriority) {
    HeldTree t;
    t.SetNodeDataSize(1);
    t.SetRootNodeCount(CacheThreshold + 1);
    ASSERT_TRUE(WaitForEntry(t, 1));
    EXPECT_EQ(t.OnEntry.load(), THREAD_PRIORITY_NORMAL);
    EXPECT_TRUE(t.InterruptValidation());
    EXPECT_EQ(t.WhenAsked.load(), THREAD_PRIORITY_HIGHEST) << "raised while the tree waits";
    t.ValidateCache();
    ASSERT_TRUE(WaitForEntry(t, 2));
    EXPECT_EQ(t.OnEntry.load(), THREAD_PRIORITY_NORMAL) << "normal again once the tree has it back";
    EXPECT_TRUE(t.InterruptValidation());
}
#endif

} // namespace
