#pragma once
// The one thread that builds the position caches of all trees. Trees queue themselves
// (AddTree) after a change of their visible nodes and take themselves back
// (StopValidation) before every change of their node structure; the worker never walks a
// tree that StopValidation has returned for. The thread lives from the first tree's
// construction (AcquireWorkerThread) to the last tree's destruction (ReleaseWorkerThread).
// Portable: standard threads only.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

class TBaseVirtualTree;

class TWorkerThread {
  public:
    TWorkerThread();
    // Asks the thread to end, wakes it and waits for it.
    ~TWorkerThread();
    TWorkerThread(const TWorkerThread&) = delete;
    TWorkerThread& operator=(const TWorkerThread&) = delete;

    // Queues the tree (once) and wakes the thread.
    void AddTree(TBaseVirtualTree* Tree);
    void RemoveTree(TBaseVirtualTree* Tree);
    // Takes the tree out of the queue; when the worker is validating it, asks it to stop and
    // waits until it has left the tree, with the worker at the highest priority meanwhile.
    // Returns whether the tree was queued or validating.
    bool StopValidation(TBaseVirtualTree* Tree);

  private:
    void Execute();

    std::mutex lock_;
    std::condition_variable wake_; // work queued or termination asked
    std::condition_variable left_; // the worker left its current tree
    std::deque<TBaseVirtualTree*> waiting_;
    TBaseVirtualTree* current_ = nullptr;
    bool terminated_ = false;
    std::thread thread_;
};

void AcquireWorkerThread();
// Stops the validation of the tree and drops one reference; the last one ends the thread.
void ReleaseWorkerThread(TBaseVirtualTree* Tree);
// The shared worker, or null while no tree exists.
TWorkerThread* WorkerThread();
