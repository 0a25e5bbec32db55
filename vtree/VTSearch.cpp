// Incremental search: characters typed within IncrementalSearchTimeout of each other make one
// search text, and each character moves the focus to the next node that matches the whole
// text (OnIncrementalSearch; the string tree compares the start of the cell text). The walk
// starts as IncrementalSearchStart says and takes the start node itself first, so that a
// longer text keeps its node while it still matches; it goes in IncrementalSearchDirection
// and wraps around at the end. A character that matches nothing is not kept in the text.
#include "vtree/VirtualTrees.h"

void TBaseVirtualTree::SetIncrementalSearch(TVTIncrementalSearch Value) {
    if (!StoreChanged(incrementalSearch_, Value)) return;
    if (Value == TVTIncrementalSearch::isNone) SearchTimerExpired();
}

void TBaseVirtualTree::SearchTimerExpired() {
    Reset(tsIncrementalSearchPending);
    StopTimer(SearchTimer);
    searchBuffer_.clear();
    lastSearchNode_ = nullptr;
}

int TBaseVirtualTree::DoIncrementalSearch(PVirtualNode Node, const std::wstring& Text) {
    int result = 1;
    if (OnIncrementalSearch) OnIncrementalSearch(this, Node, Text, result);
    return result;
}

PVirtualNode TBaseVirtualTree::SearchNeighbour(PVirtualNode Node, bool Forward) {
    switch (incrementalSearch_) {
    case TVTIncrementalSearch::isVisibleOnly:
        return Forward ? GetNextVisible(Node) : GetPreviousVisible(Node);
    case TVTIncrementalSearch::isInitializedOnly:
        do
            Node = Forward ? GetNextNoInit(Node) : GetPreviousNoInit(Node);
        while (Node && !HasStates(Node, nsInitialized));
        return Node;
    default:
        return Forward ? GetNext(Node) : GetPrevious(Node);
    }
}

PVirtualNode TBaseVirtualTree::SearchEnd(bool First) {
    PVirtualNode node = nullptr;
    switch (incrementalSearch_) {
    case TVTIncrementalSearch::isVisibleOnly:
        return First ? GetFirstVisible() : GetLastVisible();
    case TVTIncrementalSearch::isInitializedOnly:
        node = First ? GetFirstNoInit() : GetLastNoInit();
        return !node || HasStates(node, nsInitialized) ? node : SearchNeighbour(node, First);
    default:
        return First ? GetFirst() : GetLast();
    }
}

void TBaseVirtualTree::HandleIncrementalSearch(wchar_t CharCode) {
    if (incrementalSearch_ == TVTIncrementalSearch::isNone) return;
    // Control characters are no text: the keys that type them do not arm the search.
    if (CharCode < L' ') return;
    StopTimer(SearchTimer);
    searchBuffer_ += CharCode;
    const bool forward = searchDirection_ == TVTSearchDirection::sdForward;
    PVirtualNode start = nullptr;
    if (searchStart_ == TVTSearchStart::ssLastHit) start = lastSearchNode_;
    if (searchStart_ == TVTSearchStart::ssFocusedNode) start = focusedNode_;
    if (!start) start = SearchEnd(forward);
    PVirtualNode found = nullptr;
    // A start outside the searched nodes (a focused node in a collapsed branch) is never met
    // again: one wrap-around past it ends the walk as well.
    bool wrapped = false;
    for (PVirtualNode node = start; node;) {
        if (DoIncrementalSearch(node, searchBuffer_) == 0) {
            found = node;
            break;
        }
        node = SearchNeighbour(node, forward);
        if (!node) {
            if (wrapped) break;
            wrapped = true;
            node = SearchEnd(forward);
        }
        if (node == start) break;
    }
    if (found) {
        lastSearchNode_ = found;
        ClearSelection();
        SetFocusedNode(found);
        AddToSelection(found);
    } else {
        searchBuffer_.pop_back();
    }
    if (TVTWindow* w = Window(); w && !searchBuffer_.empty())
        w->StartTimer(SearchTimer, searchTimeout_);
}
