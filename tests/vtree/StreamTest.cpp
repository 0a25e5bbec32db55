// The tree's stream format: exact bytes of what a tree writes, a tree with children, check
// states and owner data read back the same, and streams that lie (states without their
// bookkeeping, sizes past their chunk, endless nesting) refused or applied safely.
#include "StreamBytes.h"
#include "TreeFixture.h"
#include "runtime/Streams.h"
#include "vtree/VTStreamFormat.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <string>

namespace {

// A named tree whose owner data is its name: written as is, read back as far as it goes.
class StreamTree : public NamedTree {
  public:
    // Turned on in every StreamTree, so its saves and loads carry the names and tests can compare
    // trees by Shape.
    StreamTree() { CarryNamesInStreams(); }
    // Both the source and the copy need multi-selection; otherwise only one of two selected nodes
    // would survive the load.
    void MultiSelect() {
        TVTSelectionOptions o = TreeOptions().SelectionOptions();
        TreeOptions().SetSelectionOptions(o.Include(TVTSelectionOption::toMultiSelect));
    }
};

// A null Node saves the whole tree. A node saves only that node and its subtree, with a top-level
// count of one.
std::string Save(TBaseVirtualTree& Tree, PVirtualNode Node = nullptr) {
    TMemoryStream stream;
    Tree.SaveToStream(stream, Node);
    return stream.DataString();
}

// Loads Bytes; returns the error code, 0 when the stream was taken.
int Load(TBaseVirtualTree& Tree, const std::string& Bytes) {
    // The bytes are written first, so the stream's position ends past them.
    TMemoryStream stream;
    stream.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
    // Rewinds to the start; without it, LoadFromStream would begin at the end and read nothing.
    stream.SetPosition(0);
    try {
        Tree.LoadFromStream(stream);
    } catch (const EVirtualTreeError& e) {
        // The tree's refusal code travels in HelpContext. Any other exception escapes and fails
        // the test.
        return e.HelpContext;
    }
    return 0;
}

// Pins the exact bytes for one leaf with no owner data: header, count, and a node chunk holding
// only its base chunk.
TEST(StreamTest, APlainNodeIsItsBaseChunkAlone) {
    NamedTree tree;
    tree.Add(nullptr, "A");
    const std::string expected = Bytes({
        0x45, 0x20, 'V', 0, 'T', 0, 2, 0, ' ', 0, 0x46, 0x20, // magic
        1,    0,    0,   0,                                   // one top-level node
        1,    0,    0,   0, 25,  0, 0, 0,                     // node chunk: the base chunk follows
        2,    0,    0,   0, 17,  0, 0, 0,                     // base chunk
        0,    0,    0,   0,                                   // children
        18,   0,    0,   0,                                   // height
        0x81, 0,                                              // initialised (on save), visible
        50,   0,    0,                                        // align, check state, check type
        0,    0,    0,   0,                                   // reserved
    });
    EXPECT_EQ(Save(tree), expected);
    // An owner that writes nothing leaves no user data chunk behind.
    tree.OnSaveNode = [](TBaseVirtualTree*, PVirtualNode, TStream&) {};
    // An OnSaveNode that writes nothing gives the same bytes, so a user data chunk appears only
    // when the owner wrote something.
    EXPECT_EQ(Save(tree), expected);
}

// A node inserted with user data carries nsInitialUserData. Its saved states still equal the plain
// leaf's value, so that flag is never written.
TEST(StreamTest, TheFreeNotificationOfInsertedUserDataIsNotStored) {
    TBaseVirtualTree tree;
    tree.SetNodeDataSize(sizeof(void*));
    int value = 0;
    // The pointer to value is the node's inserted user data; the node data size was set to hold
    // one pointer.
    PVirtualNode node = tree.InsertNode(nullptr, TVTNodeAttachMode::amAddChildLast, &value);
    ASSERT_TRUE(HasStates(node, nsInitialUserData));
    // The flag promises OnFreeNode for data this tree's owner stored, not the reader's.
    EXPECT_EQ(Save(tree), StreamHeader(1) + NodeChunkOf(BaseChunkOf(0, 18, 0x81, 50)));
}

// A child's node chunk is nested inside its parent's chunk after the base chunk and before the
// parent's own user chunk. The parent's saved states differ from the leaf's.
TEST(StreamTest, OwnerDataFollowsTheChildrenInItsOwnChunk) {
    StreamTree tree;
    PVirtualNode a = tree.Add(nullptr, "A");
    tree.Add(a, "A1");
    const std::string expected =
        StreamHeader(1) +
        NodeChunkOf(BaseChunkOf(1, 18, 0x41 | 0x80, 50) +
                    NodeChunkOf(BaseChunkOf(0, 18, 0x81, 50) + UserChunkOf("A1")) +
                    UserChunkOf("A"));
    EXPECT_EQ(Save(tree), expected);
    // One node saved alone: a count of one, its children nested in its chunk.
    EXPECT_EQ(Save(tree, a), expected);
    EXPECT_EQ(Save(tree, a->FirstChild),
              StreamHeader(1) + NodeChunkOf(BaseChunkOf(0, 18, 0x81, 50) + UserChunkOf("A1")));
}

// A descendant that carries the names itself, through the user data firers, with no events.
class FirerStreamTree : public NamedTree {
  protected:
    // Writes the name without its terminator and without a length; the user chunk's size bounds it
    // on reading.
    void DoSaveUserData(PVirtualNode Node, TStream& Stream) override {
        const char* name = GetNodeData<NamedData>(Node)->Name;
        Stream.WriteBuffer(name, static_cast<int64_t>(std::strlen(name)));
    }
    // Reads at most one byte less than the buffer. The read stops at the user chunk's end, as the
    // row "owner data reads end with its chunk" checks.
    void DoLoadUserData(PVirtualNode Node, TStream& Stream) override {
        NamedData* data = GetNodeData<NamedData>(Node);
        Stream.Read(data->Name, sizeof(data->Name) - 1);
    }
};

TEST(StreamTest, ADescendantCarriesItsUserDataThroughTheFirers) {
    FirerStreamTree source;
    PVirtualNode a = source.Add(nullptr, "A");
    source.Add(a, "A1");
    source.Add(nullptr, "B");
    const std::string bytes = Save(source);
    EXPECT_EQ(bytes, StreamHeader(2) +
                         NodeChunkOf(BaseChunkOf(1, 18, 0x41 | 0x80, 50) +
                                     NodeChunkOf(BaseChunkOf(0, 18, 0x81, 50) + UserChunkOf("A1")) +
                                     UserChunkOf("A")) +
                         NodeChunkOf(BaseChunkOf(0, 18, 0x81, 50) + UserChunkOf("B")));
    FirerStreamTree copy;
    ASSERT_EQ(Load(copy, bytes), 0);
    // In Shape, children appear in parentheses, "+" marks an expanded node and "*" a selected one.
    EXPECT_EQ(Shape(copy), "A(A1) B");
}

TEST(StreamTest, ATreeWithChildrenAndCheckStatesReadsBackTheSame) {
    StreamTree source;
    source.MultiSelect();
    PVirtualNode a = source.Add(nullptr, "A");
    PVirtualNode a1 = source.Add(a, "A1");
    source.Add(a1, "A11");
    PVirtualNode a2 = source.Add(a, "A2");
    PVirtualNode b = source.Add(nullptr, "B");
    source.Add(b, "B1");
    source.Add(nullptr, "C");
    // Expands A and then A1, so both are saved expanded and the copy must rebuild the visible
    // count and total height.
    source.ToggleNode(a);
    source.ToggleNode(a1);
    source.SetNodeHeight(a2, 40);
    source.SetVisible(b->FirstChild, false);
    source.SetSelected(a2, true);
    source.SetSelected(b, true);
    // Check type and state are set on the records directly, with no events, only to see them saved
    // and read back.
    a->CheckType = TCheckType::ctTriStateCheckBox;
    a->CheckState = TCheckState::csMixedNormal;
    a2->CheckType = TCheckType::ctCheckBox;
    a2->CheckState = TCheckState::csCheckedNormal;
    const std::string bytes = Save(source);

    StreamTree copy;
    copy.MultiSelect();
    ASSERT_EQ(Load(copy, bytes), 0);
    EXPECT_EQ(Shape(copy), "A+(A1+(A11) A2*) B*(B1) C");
    EXPECT_EQ(CheckInvariants(copy), "");
    EXPECT_EQ(copy.VisibleCount(), source.VisibleCount());
    EXPECT_EQ(copy.RootNode()->TotalHeight, source.RootNode()->TotalHeight);
    PVirtualNode copyA = copy.Find("A");
    EXPECT_EQ(copyA->CheckType, TCheckType::ctTriStateCheckBox);
    EXPECT_EQ(copyA->CheckState, TCheckState::csMixedNormal);
    EXPECT_EQ(copy.Find("A2")->CheckState, TCheckState::csCheckedNormal);
    EXPECT_EQ(copy.Find("A2")->NodeHeight, 40);
    EXPECT_FALSE(copy.IsVisible(copy.Find("B1")));
    // Saving the copy gives back the very same bytes: the load lost nothing the format stores.
    EXPECT_EQ(Save(copy), bytes);
}

// A stream of only its first 12 bytes, with no count, is taken. The old node is gone and nothing
// is added.
TEST(StreamTest, AStreamOfTheMagicAloneHoldsNoNodes) {
    StreamTree tree;
    tree.Add(nullptr, "old");
    EXPECT_EQ(Load(tree, Save(tree).substr(0, 12)), 0);
    EXPECT_EQ(tree.TotalCount(), 0u);
}

// Every state bit but the disabled one (a disabled node is never selected).
constexpr uint16_t AllButDisabled = 0xFFF7;

// One crafted stream. Error 0 means the load must succeed, and a null Shape leaves the resulting
// tree unchecked.
struct HostileRow {
    const char* Name;
    std::function<std::string()> Stream;
    int Error;         // 0: taken
    const char* Shape; // what the tree holds afterwards
    bool MultiSelect = false;
};

// One childless node chunk with its name as user data, with the given states and height.
std::string Leaf(const char* Name, uint16_t States = 0x81, uint32_t Height = 18) {
    return NodeChunkOf(BaseChunkOf(0, Height, States, 50) + UserChunkOf(Name));
}

// Wraps the leaf Depth times, each wrapper claiming one child. Nested(2) gives three node chunks
// with "deep" innermost.
std::string Nested(int Depth) {
    std::string chunk = Leaf("deep");
    for (int i = 0; i < Depth; ++i)
        chunk = NodeChunkOf(BaseChunkOf(1, 18, 0xE1, 50) + chunk);
    return chunk;
}

// Every row starts from a tree holding "old". None of the expected shapes contains it, so a taken
// stream and a refused one alike leave the old node gone.
const HostileRow HostileRows[] = {
    {"fewer bytes than the magic",
     [] {
         // Four bytes, shorter than the 12-byte magic.
         return Bytes({0x45, 0x20, 'V', 0});
     },
     2004, ""},
    {"a foreign magic", [] { return "NOT A TREE!!" + Leaf("A"); }, 2002, ""},
    {"a later version", [] { return StreamHeader(1, 3) + Leaf("A"); }, 2003, ""},
    {"a node chunk of another type",
     [] {
         // After A comes a chunk of type 7 with no content where a node chunk should be: A stays
         // and the load stops with an error.
         return StreamHeader(2) + Leaf("A") + Bytes({7, 0, 0, 0, 0, 0, 0, 0});
     },
     2005, "A"},
    {"a count larger than the nodes", [] { return StreamHeader(3) + Leaf("A") + Leaf("B"); }, 2004,
     "A B"},
    {"a node chunk past the stream's end", [] { return StreamHeader(1) + Leaf("A").substr(0, 20); },
     2004, ""},
    {"a negative node chunk size",
     [] {
         // A node chunk whose size field reads as negative.
         return StreamHeader(1) + Bytes({1, 0, 0, 0, 0xF8, 0xFF, 0xFF, 0xFF});
     },
     2006, ""},
    {"an inner chunk past its node's end",
     [] {
         std::string node = Leaf("A");
         // Leaf("A") holds 34 content bytes (a 25-byte base chunk and a 9-byte user chunk). The
         // size drops to 32 and the stream is cut to match, so the user chunk crosses the node's
         // end.
         node[4] = static_cast<char>(node[4] - 2); // the node ends inside its user chunk
         return StreamHeader(1) + node.substr(0, node.size() - 2);
     },
     2006, ""},
    {"a short base chunk",
     [] {
         std::string base = BaseChunkOf(0, 18, 0x81, 50);
         // The base chunk claims 16 content bytes instead of 17. The cut keeps its 8-byte header
         // plus those 16.
         base[4] = 16;
         return StreamHeader(1) + NodeChunkOf(base.substr(0, 24));
     },
     2006, ""},
    {"a height beyond 16 bits", [] { return StreamHeader(1) + Leaf("A", 0x81, 70000); }, 2006, ""},
    {"an unknown check state",
     [] {
         std::string base = BaseChunkOf(0, 18, 0x81, 50);
         // Offset 19 is past the 8-byte header, 4 children bytes, 4 height bytes, 2 state bytes
         // and 1 align byte, so it is the check state byte, set to a value outside the enum.
         base[19] = 9;
         return StreamHeader(1) + NodeChunkOf(base);
     },
     2006, ""},
    {"nesting without end", [] { return StreamHeader(2) + Leaf("A") + Nested(MaxStreamDepth + 5); },
     2006, "A"},
    {"nesting within the bound", [] { return StreamHeader(1) + Nested(20); }, 0, nullptr},
    {"every state bit: no deleting flags, expanded only with children, selected in the "
     "selection",
     [] { return StreamHeader(2) + Leaf("A", AllButDisabled) + Leaf("B"); }, 0, "A* B"},
    {"expanded with children: their heights count",
     [] {
         // An expanded parent with two children of heights 30 and 18. The second child is stored
         // with other states; its visibility must still count toward the heights.
         return StreamHeader(1) + NodeChunkOf(BaseChunkOf(2, 18, 0xE1, 50) + Leaf("A1", 0x81, 30) +
                                              Leaf("A2", 0x01) + UserChunkOf("A"));
     },
     0, "A+(A1 A2)"},
    {"a stored child count beside the children read",
     [] {
         // The stored count of 5 disagrees with the two child chunks that follow. The chunks read
         // decide: two children.
         return StreamHeader(1) + NodeChunkOf(BaseChunkOf(5, 18, 0xC1, 50) + Leaf("A1") +
                                              Leaf("A2") + UserChunkOf("A"));
     },
     0, "A(A1 A2)"},
    {"two selected nodes in a single-selection tree",
     [] { return StreamHeader(2) + Leaf("A", 0x181) + Leaf("B", 0x181); }, 0, "A B*"},
    {"two selected nodes in a multi-selection tree",
     [] { return StreamHeader(2) + Leaf("A", 0x181) + Leaf("B", 0x181); }, 0, "A* B*", true},
    {"a selected disabled node stays unselected", [] { return StreamHeader(1) + Leaf("A", 0x189); },
     0, "A"},
    {"unknown chunks are skipped",
     [] {
         // A chunk of type 9 with 3 content bytes sits between the base and user chunks; it is
         // skipped whole.
         return StreamHeader(1) +
                NodeChunkOf(BaseChunkOf(0, 18, 0x81, 50) +
                            Bytes({9, 0, 0, 0, 3, 0, 0, 0, 1, 2, 3}) + UserChunkOf("A"));
     },
     0, "A"},
    {"owner data reads end with its chunk",
     [] {
         // A's owner reads end at A's user chunk, so B's chunk is still read.
         return StreamHeader(2) + NodeChunkOf(BaseChunkOf(0, 18, 0x81, 50) + UserChunkOf("A")) +
                Leaf("B");
     },
     0, "A B"},
    {"an old version reads nodes to the end",
     [] { return StreamHeader(0, 1) + Leaf("A") + Leaf("B"); }, 0, "A B"},
};

// Each row of HostileRows runs as its own named test.
class StreamHostileTest : public testing::TestWithParam<HostileRow> {};

// After any load, whether taken or refused, the tree must be consistent. No node may keep
// deleting, cut-or-copy or 0x2 state bits, and every node read must unlink cleanly.
TEST_P(StreamHostileTest, RefusesOrAppliesSafely) {
    const HostileRow& row = GetParam();
    StreamTree tree;
    if (row.MultiSelect) tree.MultiSelect();
    tree.Add(nullptr, "old");
    EXPECT_EQ(Load(tree, row.Stream()), row.Error);
    if (row.Shape) {
        EXPECT_EQ(Shape(tree), row.Shape);
    }
    EXPECT_EQ(CheckInvariants(tree), "");
    for (PVirtualNode n = tree.GetFirstNoInit(); n; n = tree.GetNextNoInit(n))
        EXPECT_FALSE(HasStates(n, nsDeleting | nsChildrenDeleting | nsCutOrCopy | 0x2));
    // Every node read can be unlinked and freed again with the counts in line.
    while (PVirtualNode last = tree.GetLastNoInit()) {
        tree.DeleteNode(last);
        ASSERT_EQ(CheckInvariants(tree), "");
    }
    // The root counts itself, so an empty tree has a TotalCount of 1.
    EXPECT_EQ(tree.RootNode()->TotalCount, 1u);
    EXPECT_EQ(tree.SelectedCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Streams, StreamHostileTest, testing::ValuesIn(HostileRows),
                         [](const testing::TestParamInfo<HostileRow>& info) {
                             // Test names keep only letters and digits from the row's name; gtest
                             // rejects the spaces and punctuation.
                             std::string name;
                             for (const char* c = info.param.Name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

// One node chunk, without a stream header, inserted twice into another tree: once as X's child and
// once before Y. The target's counts must stay consistent.
TEST(StreamTest, ANodeReadAtATargetKeepsTheTargetsCounts) {
    StreamTree source;
    PVirtualNode a = source.Add(nullptr, "A");
    source.Add(a, "A1");
    TMemoryStream chunk;
    // WriteNodeChunk writes A's node chunk with A1 nested inside and no stream header, which is
    // what InsertNodeFromStream reads.
    source.WriteNodeChunk(chunk, a);

    StreamTree target;
    PVirtualNode x = target.Add(nullptr, "X");
    target.Add(nullptr, "Y");
    target.ToggleNode(x); // nothing to expand yet
    chunk.SetPosition(0);
    PVirtualNode copy = target.InsertNodeFromStream(chunk, x, TVTNodeAttachMode::amAddChildLast);
    ASSERT_NE(copy, nullptr);
    // Now that X has a child, the toggle expands it, which the "+" in the expected shape shows.
    target.ToggleNode(x);
    chunk.SetPosition(0);
    // The chunk is rewound, so the same bytes build a second copy before Y.
    target.InsertNodeFromStream(chunk, target.Find("Y"), TVTNodeAttachMode::amInsertBefore);
    EXPECT_EQ(Shape(target), "X+(A(A1)) A(A1) Y");
    EXPECT_EQ(CheckInvariants(target), "");

    // A broken chunk leaves nothing behind.
    chunk.SetSize(chunk.Size() - 1);
    chunk.SetPosition(0);
    EXPECT_THROW(target.InsertNodeFromStream(chunk, nullptr, TVTNodeAttachMode::amAddChildLast),
                 EVirtualTreeError);
    EXPECT_EQ(Shape(target), "X+(A(A1)) A(A1) Y");
    EXPECT_EQ(CheckInvariants(target), "");
}

// A node read with three children must not be seen by the cache validation while only some of its
// children are linked.
TEST(StreamTest, TheCacheWorkerWaitsUntilAReadNodeHasAllItsChildren) {
    StreamTree source;
    PVirtualNode a = source.Add(nullptr, "A");
    source.SetNodeHeight(a, 30);
    for (const char* name : {"A1", "A2", "A3"})
        source.SetNodeHeight(source.Add(a, name), 30);
    TMemoryStream chunk;
    source.WriteNodeChunk(chunk, a);

    // Enough rows for a position cache, outside any update bracket.
    TBaseVirtualTree target;
    target.SetNodeDataSize(1);
    // More top-level rows than CacheThreshold, so the tree keeps a position cache.
    target.SetRootNodeCount(CacheThreshold + 100);
    bool walkedWhileReading = false;
    // Records whether, during any node's load, validation was interrupted or the cache was valid;
    // either means a walk ran mid-read.
    target.OnLoadNode = [&](TBaseVirtualTree* Sender, PVirtualNode, TStream&) {
        walkedWhileReading =
            walkedWhileReading || Sender->InterruptValidation() || Sender->PositionCacheValid();
    };
    chunk.SetPosition(0);
    target.InsertNodeFromStream(chunk, nullptr, TVTNodeAttachMode::amAddChildLast);
    EXPECT_FALSE(walkedWhileReading);
    EXPECT_EQ(CheckInvariants(target), "");
}

} // namespace
