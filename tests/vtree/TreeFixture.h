#pragma once
// Helpers for the tree tests: a tree whose nodes carry a short name, its shape as text,
// and a check of every structural invariant of the node model.
#include "vtree/VirtualTrees.h"

#include <string>

struct NamedData {
    char Name[8];
};

class NamedTree : public TBaseVirtualTree {
  public:
    NamedTree();
    // Appends a node named Name under Parent (null: top level).
    PVirtualNode Add(PVirtualNode Parent, const char* Name);
    PVirtualNode Find(const std::string& Name);
    static void Name(TBaseVirtualTree& Tree, PVirtualNode Node, const char* Name);
    // The names go with the nodes through streams, as the owner's user data chunk.
    void CarryNamesInStreams();
};

// Every node in tree order: its name ("?" for none), "+" when expanded, "*" when selected,
// its children in brackets; siblings separated by blanks.
std::string Shape(TBaseVirtualTree& Tree);

// Sibling links, Index, ChildCount, TotalCount, TotalHeight, the visible count and the
// selection count; returns a description of the first broken one, or "".
std::string CheckInvariants(TBaseVirtualTree& Tree);
