// The tree and the system clipboard, shared with every other program: nodes cut, copied
// and pasted between trees through the OLE clipboard, and blocks another process puts there
// (a forged reference never names a tree of ours; broken node data adds no node).
#include "gui/Actions.h"
#include "gui/OleClipboard.h"
#include "runtime/Streams.h"
#include "runtime/WideText.h"
#include "tests/support/Peer.h"
#include "tests/vtree/DrawTreeFixture.h"
#include "vtree/VTDataObject.h"
#include "vtree/VTStringTree.h"
#include "vtree/VTTreeReference.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Bytes as the peer's command line takes them.
std::string Hex(const void* bytes, size_t count) {
    // Two lowercase hex digits per byte, in memory order; pair holds the two digits and the
    // terminating zero.
    std::string hex;
    for (size_t i = 0; i < count; ++i) {
        char pair[3];
        snprintf(pair, sizeof(pair), "%02x", static_cast<const uint8_t*>(bytes)[i]);
        hex += pair;
    }
    return hex;
}

// Each row has a peer process put a block on the clipboard under the tree reference format.
// However closely the bytes imitate a reference (our process id with the tree's real address, a
// 32-bit address, a bare id, or the tree's token under another id), GetTreeFromDataObject must
// return no tree.
TEST(TreeOle, AReferenceForgedByAnotherProcessNamesNoTree) {
    TTreeScene scene;
    const uint32_t pid = GetCurrentProcessId();
    const uint64_t address = reinterpret_cast<uintptr_t>(scene.tree);
    // Packed, so the block is 12 bytes, with the 64-bit pointer right after the 32-bit id.
    struct TBlock {
        uint32_t pid;
        uint64_t pointer;
    } __attribute__((packed));
    const TBlock withPointer{pid, address};
    const uint32_t truncated[2] = {pid, static_cast<uint32_t>(address)};
    // A process id other than ours, paired with the token our tree really uses.
    const TBlock otherProcess{pid + 4, scene.tree->ReferenceToken()};
    struct TRow {
        const char* name;
        std::string hex;
    };
    const TRow rows[] = {
        {"our process id and the tree's address", Hex(&withPointer, sizeof(withPointer))},
        {"the old layout: a 32-bit pointer", Hex(truncated, sizeof(truncated))},
        {"only a process id", Hex(&pid, sizeof(pid))},
        {"another process id", Hex(&otherProcess, sizeof(otherProcess))},
    };
    for (const TRow& row : rows) {
        const TPeerResult peer = RunPeer("setclip \"Virtual Tree Reference\" " + row.hex);
        ASSERT_EQ(peer.exitCode, 0u) << row.name << ": " << peer.output;
        TComPtr<IDataObject> data = GetOleClipboard();
        ASSERT_TRUE(data) << row.name;
        FORMATETC reference = MakeFormatEtc(TreeClipboardFormats().Reference);
        // Confirms the block did reach the clipboard, so the null result below comes from the
        // check on the reference and not from missing data.
        EXPECT_EQ(data->QueryGetData(&reference), S_OK) << row.name << ": the block is there";
        EXPECT_EQ(TCustomVirtualDrawTree::GetTreeFromDataObject(data.Get()), nullptr) << row.name;
    }
}

// A tree whose nodes carry an int, saved and loaded with them.
struct TNumberTree {
    // scene is declared before tree, so it is built first and tree can bind to the tree it owns.
    TTreeScene scene;
    TTestTree& tree = *scene.tree;
    TNumberTree() {
        // Each node saves and loads exactly sizeof(int) bytes of its data, so pasted nodes carry
        // their numbers.
        tree.OnSaveNode = [](TBaseVirtualTree* Sender, PVirtualNode Node, TStream& Stream) {
            Stream.WriteBuffer(Sender->GetNodeData(Node), sizeof(int));
        };
        tree.OnLoadNode = [](TBaseVirtualTree* Sender, PVirtualNode Node, TStream& Stream) {
            Stream.ReadBuffer(Sender->GetNodeData(Node), sizeof(int));
        };
    }
    // Appends a node as the last child of Parent, or as the last root node when Parent is null,
    // and stores Number in it.
    PVirtualNode Add(int Number, PVirtualNode Parent = nullptr) {
        PVirtualNode node = tree.InsertNode(Parent, TVTNodeAttachMode::amAddChildLast);
        *tree.GetNodeData<int>(node) = Number;
        return node;
    }
    // The numbers in tree order, a child's after its parent's, each with its level.
    std::vector<std::string> Numbers() {
        std::vector<std::string> numbers;
        for (PVirtualNode n = tree.GetFirstNoInit(); n; n = tree.GetNextNoInit(n))
            numbers.push_back(std::string(tree.GetNodeLevel(n), '-') +
                              std::to_string(*tree.GetNodeData<int>(n)));
        return numbers;
    }
};

using Strings = std::vector<std::string>;

// A copy marks the selected nodes nsCutOrCopy. Pasted after b's focused node, they arrive in order
// with their children and data. With no focus and amAddChildFirst, the second paste goes in front
// of b's root nodes.
TEST(TreeClipboard, CopiedNodesArePastedIntoAnotherTreeWithChildrenAndData) {
    TNumberTree a, b;
    PVirtualNode one = a.Add(1);
    a.Add(11, one);
    a.Add(12, one);
    a.Add(2);
    PVirtualNode three = a.Add(3);
    a.tree.AddToSelection(one);
    a.tree.AddToSelection(three);
    a.tree.CopyToClipboard();
    EXPECT_TRUE(HasStates(one, nsCutOrCopy));
    EXPECT_TRUE(HasStates(three, nsCutOrCopy));
    EXPECT_EQ(a.tree.GetSortedCutCopySet(false).size(), 2u);

    b.Add(7);
    b.tree.SetFocusedNode(b.tree.GetFirst());
    b.tree.SetDefaultPasteMode(TVTNodeAttachMode::amInsertAfter);
    EXPECT_TRUE(b.tree.PasteFromClipboard());
    EXPECT_EQ(b.Numbers(), (Strings{"7", "1", "-11", "-12", "3"}))
        << "after the focused node, in their order";
    EXPECT_EQ(a.Numbers(), (Strings{"1", "-11", "-12", "2", "3"})) << "a copy leaves them";

    b.tree.SetFocusedNode(nullptr);
    b.tree.SetDefaultPasteMode(TVTNodeAttachMode::amAddChildFirst);
    EXPECT_TRUE(b.tree.PasteFromClipboard()) << "a copy is pasted again";
    EXPECT_EQ(b.Numbers(), (Strings{"1", "-11", "-12", "3", "7", "1", "-11", "-12", "3"}));
}

// After a cut is pasted, the node is gone from its tree, its mark is gone, and the clipboard no
// longer offers the tree format. A second paste therefore finds nothing.
TEST(TreeClipboard, CutNodesMoveOnceAndTheirMarksGo) {
    TNumberTree a, b;
    a.Add(1);
    PVirtualNode two = a.Add(2);
    a.Add(3);
    a.tree.AddToSelection(two);
    a.tree.CutToClipboard();
    EXPECT_TRUE(HasStates(two, nsCutOrCopy));
    EXPECT_TRUE(b.tree.PasteFromClipboard());
    EXPECT_EQ(b.Numbers(), Strings{"2"});
    EXPECT_EQ(a.Numbers(), (Strings{"1", "3"})) << "the cut node left its tree";
    EXPECT_TRUE(a.tree.GetSortedCutCopySet(false).empty());
    TComPtr<IDataObject> data = GetOleClipboard();
    FORMATETC format = MakeFormatEtc(TreeClipboardFormats().VirtualTree);
    EXPECT_TRUE(!data || data->QueryGetData(&format) != S_OK) << "a cut is pasted once";

    // Within one tree the cut node moves under the focused node.
    PVirtualNode three = a.tree.GetLastNoInit();
    a.tree.ClearSelection();
    a.tree.AddToSelection(three);
    a.tree.CutToClipboard();
    a.tree.SetFocusedNode(a.tree.GetFirstNoInit());
    EXPECT_TRUE(a.tree.PasteFromClipboard());
    // Within one tree the cut node becomes a child of the focused node "1".
    EXPECT_EQ(a.Numbers(), (Strings{"1", "-3"}));
    EXPECT_FALSE(HasStates(three, nsCutOrCopy)) << "moved, not copied: the same node";
}

// The tree's data may live on after the clipboard let it go (a program still holds it): the
// marks of its nodes go all the same, so a cut after a copy moves only the nodes cut.
TEST(TreeClipboard, ANewCutOrCopyTakesTheMarksOfTheEarlierOneOff) {
    struct TRow {
        const char* name;
        bool cutFirst;
    };
    const TRow rows[] = {{"a copy, then a cut", false}, {"a cut, then a cut", true}};
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        TNumberTree a, b;
        PVirtualNode one = a.Add(1);
        a.Add(2);
        PVirtualNode three = a.Add(3);
        // Another holder keeps each data object alive past its time on the clipboard.
        std::vector<TComPtr<IDataObject>> held;
        // Hands the tree a TVTDataObject of its own and keeps a second reference in held. Each
        // data object therefore stays alive after the next cut replaces it on the clipboard.
        a.tree.OnCreateDataObject = [&](TBaseVirtualTree*, TComPtr<IDataObject>& Data) {
            Data = MakeCom<TVTDataObject>(a.tree, true).Get();
            held.push_back(Data);
        };
        a.tree.AddToSelection(one);
        if (row.cutFirst)
            a.tree.CutToClipboard();
        else
            a.tree.CopyToClipboard();
        a.tree.ClearSelection();
        a.tree.AddToSelection(three);
        a.tree.CutToClipboard();
        // The second cut took the mark off node 1, so only node 3 moves when b pastes.
        EXPECT_FALSE(HasStates(one, nsCutOrCopy));
        EXPECT_EQ(a.tree.GetSortedCutCopySet(false), std::vector<PVirtualNode>{three});
        EXPECT_TRUE(b.tree.PasteFromClipboard());
        EXPECT_EQ(b.Numbers(), Strings{"3"});
        EXPECT_EQ(a.Numbers(), (Strings{"1", "2"}));
        EXPECT_TRUE(a.tree.GetSortedCutCopySet(false).empty()) << "the pasted cut's marks go";
    }
}

// Clearing the tree takes its format off the clipboard at once. So does destroying the tree after
// a cut: b then has nothing to paste and gains no node.
TEST(TreeClipboard, ATreeGoneOrClearedTakesItsNodesOffTheClipboard) {
    FORMATETC format = MakeFormatEtc(TreeClipboardFormats().VirtualTree);
    {
        TNumberTree a;
        a.tree.AddToSelection(a.Add(1));
        a.tree.CopyToClipboard();
        TComPtr<IDataObject> data = GetOleClipboard();
        ASSERT_TRUE(data);
        EXPECT_EQ(data->QueryGetData(&format), S_OK);
        a.tree.Clear();
        data = GetOleClipboard();
        EXPECT_TRUE(!data || data->QueryGetData(&format) != S_OK) << "cleared";
        a.tree.AddToSelection(a.Add(2));
        a.tree.CutToClipboard();
    }
    TComPtr<IDataObject> data = GetOleClipboard();
    EXPECT_TRUE(!data || data->QueryGetData(&format) != S_OK) << "destroyed";
    TNumberTree b;
    EXPECT_FALSE(b.tree.PasteFromClipboard());
    EXPECT_EQ(b.tree.TotalCount(), 0u);
}

// Each row has a peer process put node data on the clipboard. Two rows must make the paste raise
// EVirtualTreeError, and two must fail quietly. In every case b must be left without a single
// node.
TEST(TreeClipboard, NodeDataFromAnotherProcessIsCheckedBeforeANodeIsMade) {
    TNumberTree b;
    struct TRow {
        const char* name;
        std::string hex;
        bool raises;
    };
    const TRow rows[] = {
        {"a count beyond the block", "ffffff7f01000000", false},
        {"a count of nothing", "00000000", false},
        {"a node chunk longer than the data", "0800000001000000ff000000", true},
        {"a chunk that is not a node", "080000000200000000000000", true},
    };
    for (const TRow& row : rows) {
        const TPeerResult peer = RunPeer("setclip \"Virtual Tree Data\" " + row.hex);
        ASSERT_EQ(peer.exitCode, 0u) << row.name << ": " << peer.output;
        bool raised = false;
        // Only EVirtualTreeError is caught; any other exception escapes and fails the test.
        try {
            b.tree.PasteFromClipboard();
        } catch (const EVirtualTreeError&) {
            raised = true;
        }
        EXPECT_EQ(raised, row.raises) << row.name;
        EXPECT_EQ(b.tree.TotalCount(), 0u) << row.name << ": no node left behind";
    }
}

TEST(TreeClipboard, ClipboardMessagesRunTheCommands) {
    TNumberTree a, b;
    a.tree.AddToSelection(a.Add(5));
    // The window messages alone copy from a and paste into b, with no method call.
    SendMessageA(a.tree.Handle(), WM_COPY, 0, 0);
    SendMessageA(b.tree.Handle(), WM_PASTE, 0, 0);
    EXPECT_EQ(b.Numbers(), Strings{"5"});
}

// UpdateAction enables or disables an action by the tree's state. Select all needs multi-select
// and at least one node, copy needs a selection, and paste needs nodes on the clipboard.
// UpdateAction and ExecuteAction return whether the tree took the action.
TEST(TreeClipboard, EditActionsRunTheTreesCommands) {
    TNumberTree a, b;
    a.Add(1);
    a.Add(2);
    TEditCopy copy(nullptr);
    TEditPaste paste(nullptr);
    TEditSelectAll all(nullptr);
    TEditDelete erase(nullptr);
    a.tree.UpdateAction(all);
    EXPECT_FALSE(all.Enabled()) << "one node at a time";
    for (TNumberTree* t : {&a, &b})
        t->tree.TreeOptions().SetSelectionOptions({TVTSelectionOption::toMultiSelect});
    ASSERT_TRUE(a.tree.UpdateAction(copy));
    EXPECT_FALSE(copy.Enabled()) << "nothing selected";
    ASSERT_TRUE(a.tree.ExecuteAction(all));
    EXPECT_EQ(a.tree.SelectedCount(), 2);
    a.tree.UpdateAction(copy);
    EXPECT_TRUE(copy.Enabled());
    ASSERT_TRUE(a.tree.ExecuteAction(copy));

    ASSERT_TRUE(b.tree.UpdateAction(paste));
    EXPECT_TRUE(paste.Enabled()) << "the clipboard holds nodes";
    ASSERT_TRUE(b.tree.ExecuteAction(paste));
    EXPECT_EQ(b.Numbers(), (Strings{"1", "2"}));
    b.tree.ExecuteAction(all);
    ASSERT_TRUE(b.tree.ExecuteAction(erase));
    EXPECT_EQ(b.tree.TotalCount(), 0u);
    b.tree.UpdateAction(all);
    EXPECT_FALSE(all.Enabled()) << "no node to select";

    TEditSelectAll other(nullptr);
    other.SetControl(&b.scene.form);
    a.tree.ClearSelection();
    // The action is bound to b's form, so a must refuse it and select nothing.
    EXPECT_FALSE(a.tree.ExecuteAction(other)) << "an action bound to another control";
    EXPECT_EQ(a.tree.SelectedCount(), 0);
}

// The block a data object hands out for a format, as bytes up to the terminating zero.
std::string ClipboardBytes(IDataObject* Data, CLIPFORMAT Format) {
    // The block is copied whole, since GlobalSize can exceed the data. It is cut at the first zero
    // byte, except for CF_UNICODETEXT, whose UTF-16 text holds zero bytes and is kept whole. A
    // failed GetData or a medium other than HGLOBAL gives "(none)".
    FORMATETC format = MakeFormatEtc(Format);
    TStgMedium medium;
    if (FAILED(Data->GetData(&format, medium.Receive())) || medium.Get().tymed != TYMED_HGLOBAL)
        return "(none)";
    const auto* bytes = static_cast<const char*>(GlobalLock(medium.Get().hGlobal));
    std::string text(bytes, GlobalSize(medium.Get().hGlobal));
    GlobalUnlock(medium.Get().hGlobal);
    return text.substr(0, Format == CF_UNICODETEXT ? text.size() : text.find('\0'));
}

// Only the first and last rows are copied. Each format's text is computed directly with the
// Content* methods and then compared with what the clipboard hands out, both here and to another
// process.
TEST(TreeClipboard, ACopiedStringTreeOffersItsRowsAsTextCsvHtmlAndRtf) {
    TForm form(nullptr);
    auto* tree = new TVirtualStringTree(&form);
    tree->SetParent(&form);
    tree->SetBounds(0, 0, 300, 200);
    tree->SetNodeDataSize(sizeof(int));
    for (const wchar_t* title : {L"Name", L"Size"})
        tree->Header().Columns().Add().SetText(title);
    const std::vector<std::vector<std::wstring>> texts = {
        {L"file.zip", L"12 KB"}, {L"caf\u00E9.txt", L"3 KB"}, {L"movie.avi", L"700 MB"}};
    tree->OnGetText = [&](TBaseVirtualTree*, PVirtualNode Node, TColumnIndex Column, TVSTTextType,
                          std::wstring& Text) { Text = texts[Node->Index][Column]; };
    tree->SetRootNodeCount(3);
    tree->TreeOptions().SetSelectionOptions({TVTSelectionOption::toMultiSelect});
    tree->AddToSelection(tree->GetFirst());
    tree->AddToSelection(tree->GetLast());
    tree->CopyToClipboard();

    const TVTClipboardFormatIds& ids = TreeClipboardFormats();
    const std::string text = tree->ContentToText(TVSTTextSourceType::tstSelected, '\t');
    ASSERT_NE(text.find("movie.avi"), std::string::npos);
    // The middle row was not selected, so its name must not appear.
    ASSERT_EQ(text.find("caf"), std::string::npos) << "only the copied rows";
    const std::wstring unicode = tree->ContentToUnicode(TVSTTextSourceType::tstSelected, L'\t');
    const std::string html = tree->ContentToHTML(TVSTTextSourceType::tstSelected);
    const std::string rtf = tree->ContentToRTF(TVSTTextSourceType::tstSelected);
    HGLOBAL csvBlock = tree->ContentToClipboard(ids.Csv, TVSTTextSourceType::tstSelected);
    // The CSV block is read up to its first zero, and the caller frees it.
    std::string csv = static_cast<const char*>(GlobalLock(csvBlock));
    GlobalUnlock(csvBlock);
    GlobalFree(csvBlock);
    ASSERT_NE(csv.find("file.zip,12 KB"), std::string::npos) << csv;

    TComPtr<IDataObject> data = GetOleClipboard();
    ASSERT_TRUE(data);
    EXPECT_EQ(ClipboardBytes(data.Get(), CF_TEXT), text);
    const std::string wide = ClipboardBytes(data.Get(), CF_UNICODETEXT);
    // Two bytes per character; only the text and one terminating zero are compared, since the
    // block may hold more after them.
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(wide.data()), wide.size() / 2)
                  .substr(0, unicode.size() + 1),
              unicode + L'\0');
    EXPECT_EQ(ClipboardBytes(data.Get(), ids.Csv), csv);
    EXPECT_EQ(ClipboardBytes(data.Get(), ids.Html), html);
    EXPECT_EQ(ClipboardBytes(data.Get(), ids.Rtf), rtf);
    EXPECT_EQ(ClipboardBytes(data.Get(), ids.RtfNoObjects), rtf);

    // Another program reads the same.
    const std::pair<const char*, std::string> formats[] = {
        {"CF_TEXT", text}, {"CSV", csv}, {"HTML Format", html}, {"Rich Text Format", rtf}};
    for (const auto& [name, expected] : formats) {
        const TPeerResult peer = RunPeer(std::string("clipboard \"") + name + "\"");
        ASSERT_EQ(peer.exitCode, 0u) << name << ": " << peer.output;
        // The peer prints each format as its name, "=", the content and a newline.
        EXPECT_EQ(peer.output, std::string(name) + "=" + expected + "\n") << name;
    }
}

} // namespace
