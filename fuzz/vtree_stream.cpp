// The tree's stream reader: any input either loads or is refused with the tree's own error,
// and what loads keeps the node bookkeeping whole, saves and loads again unchanged, and
// frees node by node. Read into a single- and a multi-selection tree.
#include "fuzz/FuzzSupport.h"
#include "runtime/Streams.h"
#include "tests/vtree/TreeFixture.h"

#include <cstring>

namespace {

void ReadInto(NamedTree& Tree, const uint8_t* data, size_t size) {
    Tree.OnSaveNode = [](TBaseVirtualTree* t, PVirtualNode n, TStream& s) {
        const char* name = t->GetNodeData<NamedData>(n)->Name;
        s.WriteBuffer(name, static_cast<int64_t>(std::strlen(name)));
    };
    Tree.OnLoadNode = [](TBaseVirtualTree* t, PVirtualNode n, TStream& s) {
        NamedData* d = t->GetNodeData<NamedData>(n);
        s.Read(d->Name, sizeof(d->Name) - 1);
    };
    TMemoryStream input;
    input.WriteBuffer(data, static_cast<int64_t>(size));
    input.SetPosition(0);
    try {
        Tree.LoadFromStream(input);
    } catch (const EVirtualTreeError&) {
    }
    FUZZ_CHECK(CheckInvariants(Tree).empty());

    TMemoryStream first;
    Tree.SaveToStream(first);
    FUZZ_CHECK(CheckInvariants(Tree).empty());
    first.SetPosition(0);
    Tree.LoadFromStream(first);
    FUZZ_CHECK(CheckInvariants(Tree).empty());
    TMemoryStream second;
    Tree.SaveToStream(second);
    FUZZ_CHECK(first.DataString() == second.DataString());

    while (PVirtualNode last = Tree.GetLastNoInit()) {
        Tree.DeleteNode(last);
        FUZZ_CHECK(CheckInvariants(Tree).empty());
    }
    FUZZ_CHECK(Tree.RootNode()->TotalCount == 1 && Tree.SelectedCount() == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NamedTree single;
    ReadInto(single, data, size);
    NamedTree multi;
    TVTSelectionOptions options = multi.TreeOptions().SelectionOptions();
    multi.TreeOptions().SetSelectionOptions(options.Include(TVTSelectionOption::toMultiSelect));
    ReadInto(multi, data, size);
    return 0;
}
