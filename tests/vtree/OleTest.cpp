// The tree's OLE side without real input and without the system clipboard: its clipboard
// formats, its data objects (the formats they offer, what they answer and hand out), the
// reference that names a tree of this process, and its drag manager driven as OLE drives a
// drop target.
#include "gui/DataObject.h"
#include "tests/support/EndlessFormats.h"
#include "tests/vtree/DrawTreeFixture.h"
#include "tests/vtree/StreamBytes.h"
#include "vtree/VTTreeReference.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The two standard text formats get fixed labels. Every other id is looked up by its registered
// name, so the format lists can be compared as strings.
std::vector<std::string> Names(const std::vector<FORMATETC>& formats) {
    std::vector<std::string> names;
    for (const FORMATETC& f : formats)
        names.push_back(f.cfFormat == CF_TEXT          ? "CF_TEXT"
                        : f.cfFormat == CF_UNICODETEXT ? "CF_UNICODETEXT"
                                                       : ClipboardFormatName(f.cfFormat));
    return names;
}

// Each call asks for the format by the same name, so the owner's handlers, the descendant tree and
// the assertions all compare against one id.
CLIPFORMAT UserFormat() {
    return RegisteredClipboardFormat("Brio Tree Test Format");
}

// A tree whose owner adds one format and renders it as "rendered".
struct TOwnedTree {
    TTreeScene scene;
    // When true, the render handler returns without setting result or the medium, so the tree's
    // own outcome stands.
    bool failRendering = false;
    TOwnedTree() {
        scene.tree->OnGetUserClipboardFormats = [](TBaseVirtualTree*,
                                                   std::vector<FORMATETC>& formats) {
            formats.push_back(MakeFormatEtc(UserFormat()));
        };
        scene.tree->OnRenderOLEData = [this](TBaseVirtualTree*, const FORMATETC& format,
                                             STGMEDIUM& medium, bool, HRESULT& result) {
            // Any format other than the owner's is left for the tree to render.
            if (format.cfFormat != UserFormat() || failRendering) return;
            medium.tymed = TYMED_HGLOBAL;
            // The text goes into an HGLOBAL medium, which GetData hands to the caller.
            medium.hGlobal = GlobalFromText(std::string_view("rendered"));
            result = S_OK;
        };
    }
    TCustomVirtualDrawTree& Tree() { return *scene.tree; }
};

TEST(TreeOle, TheRegistryOffersEachTreeClassItsFormatsInPriorityOrder) {
    // The string tree offers seven formats, starting with the tree's own and ending with the two
    // plain text formats. The draw tree offers only its own.
    EXPECT_EQ(Names(ClipboardFormatList().EnumerateFormats(CustomVirtualStringTreeClass)),
              (std::vector<std::string>{"Virtual Tree Data", "HTML Format",
                                        "Rich Text Format Without Objects", "Rich Text Format",
                                        "CSV", "CF_UNICODETEXT", "CF_TEXT"}));
    EXPECT_EQ(Names(ClipboardFormatList().EnumerateFormats(CustomVirtualDrawTreeClass)),
              (std::vector<std::string>{"Virtual Tree Data"}));
    CLIPFORMAT id = 0;
    // The lookup returns the class that registered the name and writes the format's id through the
    // second argument.
    EXPECT_EQ(ClipboardFormatList().FindFormat("csv", id), &CustomVirtualStringTreeClass);
    EXPECT_EQ(id, TreeClipboardFormats().Csv) << "names compare without case";
    // The reference format is missing from the list even though every data object answers it.
    EXPECT_EQ(ClipboardFormatList().FindFormat("Virtual Tree Reference", id), nullptr)
        << "every data object answers the reference itself";
}

TEST(TreeOle, ATreeChoosesOnlyFormatsItsClassMayOffer) {
    TTreeScene scene;
    TClipboardFormats& formats = scene.tree->ClipboardFormats();
    // Add returns the format's index, or -1 for a name the draw tree's class does not offer. CSV
    // belongs only to the string tree.
    EXPECT_EQ(formats.Add("CSV"), -1) << "a text format of the string tree";
    EXPECT_EQ(formats.Add("No Such Format"), -1);
    EXPECT_EQ(formats.Add("Virtual Tree Data"), 0);
    EXPECT_EQ(formats.Add("Virtual Tree Data"), 0) << "no duplicates";
    EXPECT_EQ(formats.Names().size(), 1u);
    // SetClipboardFormats drops HTML for the same reason. The formats reference above sees the
    // result because it names the tree's live list.
    scene.tree->SetClipboardFormats({"HTML Format", "Virtual Tree Data"});
    EXPECT_EQ(formats.Names(), std::vector<std::string>{"Virtual Tree Data"});
    formats.Clear();
    formats.Insert(0, "CSV");
    EXPECT_TRUE(formats.Names().empty()) << "Insert filters as Add does";
    formats.Insert(0, "Virtual Tree Data");
    EXPECT_EQ(formats.Names(), std::vector<std::string>{"Virtual Tree Data"});
}

TEST(TreeOle, AnOwnerMaySupplyTheDragManager) {
    // No window yet: its drop target registration would make the manager.
    TTestTree tree(nullptr);
    int asked = 0;
    TComPtr<TVTDragManager> own = MakeCom<TVTDragManager>(tree);
    // The handler hands out the manager made above. Two lookups with a single call show that the
    // first answer is reused.
    tree.OnCreateDragManager = [&](TBaseVirtualTree*, TComPtr<TVTDragManager>& Manager) {
        ++asked;
        Manager = own;
    };
    EXPECT_EQ(&tree.DragManager(), own.Get());
    EXPECT_EQ(&tree.DragManager(), own.Get());
    EXPECT_EQ(asked, 1) << "made once";
}

TEST(TreeOle, NoDragOperationsAllowCopyMoveAndLink) {
    TTreeScene scene;
    scene.tree->SetDragOperations({});
    // With no operations chosen, copy (1), move (2) and link (4) are all allowed: 1|2|4 = 7.
    EXPECT_EQ(scene.tree->GetAllowedDropEffects(), 7u);
    scene.tree->SetDragOperations({TVTDragOperation::doLink});
    EXPECT_EQ(scene.tree->GetAllowedDropEffects(), uint32_t(DROPEFFECT_LINK));
}

TEST(TreeOle, ADragTakesTheFocusedRowInWithoutReportingAChange) {
    TTreeScene scene;
    scene.tree->SetRootNodeCount(3);
    PVirtualNode row = scene.tree->GetFirst()->NextSibling;
    scene.tree->SetFocusedNode(row);
    ASSERT_FALSE(scene.tree->Selected(row));
    int changes = 0;
    scene.tree->OnChange = [&](TBaseVirtualTree*, PVirtualNode) { ++changes; };
    // Client y 27 falls inside row 1 (y 18 to 36), which is the focused row.
    scene.tree->DragRows({20, 27});
    EXPECT_TRUE(scene.tree->Selected(row)) << "the dragged row";
    // The row joins the selection without OnChange firing even once.
    EXPECT_EQ(changes, 0);
}

TEST(TreeOle, TheEnumeratorAnswersSFalseOnAShortFetch) {
    TOwnedTree owned;
    TComPtr<IDataObject> data = owned.Tree().CreateDataObject(false);
    TComPtr<IEnumFORMATETC> formats;
    ASSERT_EQ(data->EnumFormatEtc(DATADIR_GET, formats.Receive()), S_OK);
    TComPtr<IEnumFORMATETC> none;
    // Setting formats is refused by pointing the caller to the registry, and no enumerator is
    // handed out.
    EXPECT_EQ(data->EnumFormatEtc(DATADIR_SET, none.Receive()), OLE_S_USEREG);
    EXPECT_FALSE(none);

    // Offered: the tree's native format, the owner's, and the reference.
    struct TRow {
        const char* name;
        enum { Next, Skip, Reset } op;
        ULONG count;
        HRESULT result;
        ULONG fetched;
    };
    // Trace over the three offered formats: skipping 4 fails and leaves the position at 0.
    // Fetching 2 reaches position 2. Asking for 5 gets the last one. Once at the end, every call
    // returns S_FALSE with none fetched.
    const TRow rows[] = {
        {"skipping past the end moves nothing", TRow::Skip, 4, S_FALSE, 0},
        {"a whole fetch", TRow::Next, 2, S_OK, 2},
        {"a short fetch", TRow::Next, 5, S_FALSE, 1},
        {"nothing left", TRow::Next, 1, S_FALSE, 0},
        {"back to the start", TRow::Reset, 0, S_OK, 0},
        {"skipping to the end exactly", TRow::Skip, 3, S_OK, 0},
        {"nothing after it", TRow::Next, 1, S_FALSE, 0},
    };
    for (const TRow& row : rows) {
        FORMATETC items[5]{};
        // fetched starts at 99, so a Next that does not write its count fails the check.
        ULONG fetched = 99;
        HRESULT result = row.op == TRow::Next   ? formats->Next(row.count, items, &fetched)
                         : row.op == TRow::Skip ? formats->Skip(row.count)
                                                : formats->Reset();
        EXPECT_EQ(result, row.result) << row.name;
        if (row.op == TRow::Next) {
            EXPECT_EQ(fetched, row.fetched) << row.name;
        }
    }
    formats->Reset();
    FORMATETC all[3]{};
    ASSERT_EQ(formats->Next(3, all, nullptr), S_OK);
    // After Reset the three formats come back in the order the data object offers them.
    EXPECT_EQ(Names({all[0], all[1], all[2]}),
              (std::vector<std::string>{"Virtual Tree Data", "Brio Tree Test Format",
                                        "Virtual Tree Reference"}));
}

TEST(TreeOle, QueryGetDataNamesWhatIsWrongWithARequest) {
    TOwnedTree owned;
    TComPtr<IDataObject> data = owned.Tree().CreateDataObject(true);
    const CLIPFORMAT tree = TreeClipboardFormats().VirtualTree;
    struct TRow {
        const char* name;
        FORMATETC format;
        HRESULT result;
    };
    // A request that matches in format, aspect, index and at least one storage kind passes. Each
    // other row changes one field and expects the error code for that field.
    const TRow rows[] = {
        {"the tree's format", MakeFormatEtc(tree), S_OK},
        {"the owner's format", MakeFormatEtc(UserFormat()), S_OK},
        {"the reference", MakeFormatEtc(TreeClipboardFormats().Reference), S_OK},
        {"any of several storage kinds", MakeFormatEtc(tree, TYMED_HGLOBAL | TYMED_ISTREAM), S_OK},
        {"another storage kind", MakeFormatEtc(tree, TYMED_FILE), DV_E_TYMED},
        {"another aspect", FORMATETC{tree, nullptr, DVASPECT_ICON, -1, TYMED_HGLOBAL},
         DV_E_DVASPECT},
        {"another index", MakeFormatEtc(tree, TYMED_HGLOBAL, 0), DV_E_LINDEX},
        {"a format not offered", MakeFormatEtc(CF_BITMAP, TYMED_GDI), DV_E_FORMATETC},
    };
    for (const TRow& row : rows) {
        // Copied because QueryGetData takes a non-const pointer.
        FORMATETC format = row.format;
        EXPECT_EQ(data->QueryGetData(&format), row.result) << row.name;
    }
}

TEST(TreeOle, GetDataRendersThroughTheOwnerAndNamesTheTreeByItsToken) {
    TOwnedTree owned;
    TComPtr<IDataObject> data = owned.Tree().CreateDataObject(false);

    FORMATETC user = MakeFormatEtc(UserFormat());
    TStgMedium medium;
    ASSERT_EQ(data->GetData(&user, medium.Receive()), S_OK);
    EXPECT_EQ(TextFromGlobal(medium.Get().hGlobal), "rendered");

    // The owner now declines, and the data object answers E_FAIL with an empty medium.
    owned.failRendering = true;
    EXPECT_EQ(data->GetData(&user, medium.Receive()), E_FAIL);
    EXPECT_EQ(medium.Get().tymed, DWORD(TYMED_NULL)) << "a failure hands out nothing";

    FORMATETC reference = MakeFormatEtc(TreeClipboardFormats().Reference);
    // The reference is a block of exactly ReferenceBlockSize bytes. DecodeReference turns it back
    // into the process id and the tree's token.
    ASSERT_EQ(data->GetData(&reference, medium.Receive()), S_OK);
    ASSERT_EQ(GlobalSize(medium.Get().hGlobal), ReferenceBlockSize);
    const auto* bytes = static_cast<const uint8_t*>(GlobalLock(medium.Get().hGlobal));
    const auto decoded = DecodeReference(bytes, ReferenceBlockSize);
    // The block stays locked only while it is decoded.
    GlobalUnlock(medium.Get().hGlobal);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->ProcessId, GetCurrentProcessId());
    EXPECT_EQ(decoded->Token, owned.Tree().ReferenceToken());
    EXPECT_NE(decoded->Token, uint64_t(reinterpret_cast<uintptr_t>(&owned.Tree())))
        << "a token, not the tree's address";
    // The token in the data object leads back to the tree that made it.
    EXPECT_EQ(TCustomVirtualDrawTree::GetTreeFromDataObject(data.Get()), &owned.Tree());

    FORMATETC unknown = MakeFormatEtc(CF_BITMAP, TYMED_GDI);
    EXPECT_EQ(data->GetData(&unknown, medium.Receive()), DV_E_FORMATETC);
}

// A descendant that offers and renders its own format through the firers, with no events.
class TFirerOleTree : public TVirtualDrawTree {
  public:
    using TVirtualDrawTree::TVirtualDrawTree;

  protected:
    // Adds the user format to those the tree offers, which the base class reports after its own.
    void DoGetUserClipboardFormats(std::vector<FORMATETC>& Formats) override {
        Formats.push_back(MakeFormatEtc(UserFormat()));
    }
    // Fills the medium only for the user format and returns E_FAIL for any other format that
    // reaches this override.
    HRESULT DoRenderOLEData(const FORMATETC& Format, STGMEDIUM& Medium, bool) override {
        if (Format.cfFormat != UserFormat()) return E_FAIL;
        Medium.tymed = TYMED_HGLOBAL;
        Medium.hGlobal = GlobalFromText(std::string_view("by the descendant"));
        return S_OK;
    }
};

TEST(TreeOle, ADescendantOffersAndRendersFormatsThroughTheFirers) {
    TForm form(nullptr);
    // No handlers are assigned, so the user format and its text can only come from the two
    // overrides.
    auto* tree = new TFirerOleTree(&form);
    tree->SetParent(&form);
    EXPECT_EQ(Names(tree->GetNativeClipboardFormats()),
              (std::vector<std::string>{"Virtual Tree Data", "Brio Tree Test Format"}));
    TComPtr<IDataObject> data = tree->CreateDataObject(false);
    FORMATETC user = MakeFormatEtc(UserFormat());
    TStgMedium medium;
    ASSERT_EQ(data->GetData(&user, medium.Receive()), S_OK);
    EXPECT_EQ(TextFromGlobal(medium.Get().hGlobal), "by the descendant");
}

TEST(TreeOle, ADataObjectOutlivingItsTreeNamesNoTreeAndRendersNothing) {
    TComPtr<IDataObject> data;
    {
        TOwnedTree owned;
        // The tree is destroyed at the end of this block while data still holds the data object.
        data = owned.Tree().CreateDataObject(false);
    }
    EXPECT_EQ(TCustomVirtualDrawTree::GetTreeFromDataObject(data.Get()), nullptr);
    FORMATETC user = MakeFormatEtc(UserFormat());
    TStgMedium medium;
    // With the tree gone there is no owner to render through, so the request fails.
    EXPECT_EQ(data->GetData(&user, medium.Receive()), E_FAIL);
}

TEST(TreeOle, TheDragManagerIsMadeOnceAndCancelsOnBothButtons) {
    TTreeScene scene;
    TVTDragManager& manager = scene.tree->DragManager();
    EXPECT_EQ(&scene.tree->DragManager(), &manager);
    // Both buttons held cancels, and so does Escape (the TRUE argument). The right button alone
    // keeps dragging, and no button at all drops.
    EXPECT_EQ(manager.QueryContinueDrag(FALSE, MK_LBUTTON | MK_RBUTTON), DRAGDROP_S_CANCEL);
    EXPECT_EQ(manager.QueryContinueDrag(TRUE, MK_LBUTTON), DRAGDROP_S_CANCEL);
    EXPECT_EQ(manager.QueryContinueDrag(FALSE, MK_RBUTTON), S_OK);
    EXPECT_EQ(manager.QueryContinueDrag(FALSE, 0), DRAGDROP_S_DROP);
    // The manager leaves the cursor choice to the system's defaults.
    EXPECT_EQ(manager.GiveFeedback(DROPEFFECT_COPY), DRAGDROP_S_USEDEFAULTCURSORS);
}

// OLE holds one reference for each registered window: a re-created window is registered anew
// and the old registration is revoked with the old window.
TEST(TreeOle, TheDropTargetStaysRegisteredOnceAcrossRecreatedWindows) {
    TTreeScene scene;
    // A tree accepts OLE drops by default, so it registers as a drop target when its window is
    // made.
    ASSERT_TRUE(scene.tree->TreeOptions().MiscOptions().Contains(TVTMiscOption::toAcceptOLEDrop));
    TVTDragManager& manager = scene.tree->DragManager();
    // AddRef followed by Release returns the manager's reference count as it was before the two
    // calls.
    auto references = [&] {
        manager.AddRef();
        return manager.Release();
    };
    const ULONG registered = references();
    for (int i = 0; i < 3; ++i) {
        const HWND old = scene.tree->Handle();
        scene.tree->RecreateWindow();
        ASSERT_NE(scene.tree->Handle(), old);
        // Registering the new handle again is refused, which shows the tree already registered it.
        EXPECT_EQ(RegisterDragDrop(scene.tree->Handle(), &manager), DRAGDROP_E_ALREADYREGISTERED)
            << "re-creation " << i;
        // An unchanged count shows that each old registration was revoked, releasing its
        // reference, when the new one was added.
        EXPECT_EQ(references(), registered) << "re-creation " << i;
    }
}

// Two trees of rows in one form; drops on the target are recorded.
struct TDropScene {
    // The source is a tree with the owner's extra format, so its data objects offer three formats.
    TOwnedTree source;
    TTreeScene target;
    TComponent* droppedSource = nullptr;
    std::vector<CLIPFORMAT> droppedFormats;
    IDataObject* droppedData = nullptr;
    TVTDropMode droppedMode = TVTDropMode::dmNowhere;
    std::vector<TDragState> states;

    TDropScene() {
        source.Tree().SetRootNodeCount(3);
        target.tree->SetRootNodeCount(3);
        // Rows with text 60 pixels wide after the root indent: a drop at x 40 lands on a label.
        target.tree->OnGetNodeWidth = [](TBaseVirtualTree*, TCanvas*, PVirtualNode, TColumnIndex,
                                         int32_t& Width) { Width = 60; };
        target.tree->OnDragOver = [this](TBaseVirtualTree*, TComponent*, TVTShiftState,
                                         TDragState State, POINT, TVTDropMode, uint32_t&,
                                         bool& Accept) {
            // Every drag-over call is logged with its state, so a test can check the order of
            // enter, move and leave.
            states.push_back(State);
            Accept = true;
        };
        target.tree->OnDragDrop = [this](TBaseVirtualTree*, TComponent* Source, IDataObject* Data,
                                         const std::vector<CLIPFORMAT>& Formats, TVTShiftState,
                                         POINT, uint32_t&, TVTDropMode Mode) {
            droppedSource = Source;
            droppedData = Data;
            droppedFormats = Formats;
            droppedMode = Mode;
        };
    }
    // A screen point on the label area of a target row.
    POINTL Row(int Index) {
        // Client x 40 falls inside the 60-pixel label, and y is the row's middle: row 2 gives (40,
        // 45).
        POINT p = target.tree->ClientToScreen({40, Index * 18 + 9});
        return {p.x, p.y};
    }
};

TEST(TreeOle, ADropFromATreeOfThisProcessNamesItsSourceAndFormats) {
    TDropScene s;
    TComPtr<IDataObject> data = s.source.Tree().CreateDataObject(false);
    TVTDragManager& manager = s.target.tree->DragManager();
    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    // This drives the target's drag manager directly, as OLE would, with no mouse input.
    ASSERT_EQ(manager.DragEnter(data.Get(), MK_LBUTTON, s.Row(0), &effect), S_OK);
    EXPECT_EQ(effect, DWORD(DROPEFFECT_COPY)) << "from another tree: copy";
    EXPECT_TRUE(s.target.tree->OLEDropActive());
    // The manager finds the source tree through the reference in the data object.
    EXPECT_EQ(manager.SourceTree(), &s.source.Tree());
    effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    // Shift with the left button turns the offered copy-or-move into a move.
    ASSERT_EQ(manager.DragOver(MK_LBUTTON | MK_SHIFT, s.Row(1), &effect), S_OK);
    EXPECT_EQ(effect, DWORD(DROPEFFECT_MOVE)) << "Shift moves";
    EXPECT_EQ(s.target.tree->DropTargetNode(), s.target.tree->GetFirst()->NextSibling);
    effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    // Drop is called with no keys held, on row 2.
    ASSERT_EQ(manager.Drop(data.Get(), 0, s.Row(2), &effect), S_OK);
    EXPECT_EQ(s.droppedSource, static_cast<TComponent*>(&s.source.Tree()));
    EXPECT_EQ(s.droppedData, data.Get());
    EXPECT_EQ(s.droppedFormats,
              (std::vector<CLIPFORMAT>{TreeClipboardFormats().VirtualTree, UserFormat(),
                                       TreeClipboardFormats().Reference}));
    EXPECT_EQ(s.droppedMode, TVTDropMode::dmOnNode);
    EXPECT_EQ(s.target.tree->DropTargetNode(), nullptr);
    EXPECT_FALSE(s.target.tree->OLEDropActive());
    // Only two drag-over calls are made here, yet three states are logged, so Drop itself reports
    // one more move before the drop.
    EXPECT_EQ(s.states, (std::vector<TDragState>{TDragState::dsDragEnter, TDragState::dsDragMove,
                                                 TDragState::dsDragMove}));
}

TEST(TreeOle, ADropOfOtherDataHasNoSourceTreeAndARefusedDropFails) {
    TDropScene s;
    // A plain data object offering only CF_TEXT carries no tree reference.
    auto foreign = MakeCom<TDataObject>();
    foreign->SetText(CF_TEXT, "text");
    TVTDragManager& manager = s.target.tree->DragManager();
    DWORD effect = DROPEFFECT_COPY;
    manager.DragEnter(foreign.Get(), MK_LBUTTON, s.Row(0), &effect);
    EXPECT_EQ(manager.SourceTree(), nullptr);
    manager.DragLeave();
    // DragLeave reaches OnDragOver with the leave state and ends the drop.
    EXPECT_EQ(s.states.back(), TDragState::dsDragLeave);
    EXPECT_FALSE(s.target.tree->OLEDropActive());

    // With no drag-over handler nothing accepts the drag, so the effect is reduced to none.
    s.target.tree->OnDragOver = nullptr; // nothing accepted
    effect = DROPEFFECT_COPY;
    manager.DragEnter(foreign.Get(), MK_LBUTTON, s.Row(0), &effect);
    EXPECT_EQ(effect, DWORD(DROPEFFECT_NONE));
    effect = DROPEFFECT_COPY;
    EXPECT_EQ(manager.Drop(foreign.Get(), 0, s.Row(0), &effect), E_FAIL);
    EXPECT_EQ(effect, DWORD(DROPEFFECT_NONE));
    // droppedData was never set in the first round either, because that round ended with DragLeave
    // rather than a drop.
    EXPECT_EQ(s.droppedData, nullptr) << "a refused drop reaches no handler";
}

TEST(TreeOle, ADropReadsAnEndlessFormatListOnlyUpToALimit) {
    TDropScene s;
    // The offer's format list never runs out on its own. Reading must stop before it is exhausted,
    // and the first format read is CF_TEXT.
    auto foreign = MakeCom<TEndlessOffer>(CLIPFORMAT(CF_TEXT), UserFormat());
    TVTDragManager& manager = s.target.tree->DragManager();
    DWORD effect = DROPEFFECT_COPY;
    ASSERT_EQ(manager.DragEnter(foreign.Get(), MK_LBUTTON, s.Row(0), &effect), S_OK);
    effect = DROPEFFECT_COPY;
    ASSERT_EQ(manager.Drop(foreign.Get(), 0, s.Row(0), &effect), S_OK);
    EXPECT_FALSE(foreign->formats->exhausted);
    ASSERT_FALSE(s.droppedFormats.empty());
    EXPECT_EQ(s.droppedFormats.front(), CLIPFORMAT(CF_TEXT));
}

TEST(TreeOle, ADragManagerOutlivingItsTreeAcceptsNothing) {
    TComPtr<TVTDragManager> manager;
    TComPtr<IDataObject> data;
    {
        TDropScene s;
        // This pointer keeps the target's manager reachable after the scene and its trees are
        // gone.
        manager = &s.target.tree->DragManager();
        data = s.source.Tree().CreateDataObject(false);
    }
    DWORD effect = DROPEFFECT_COPY;
    // Both calls still succeed, but with no tree behind the manager the effect comes back as none.
    EXPECT_EQ(manager->DragEnter(data.Get(), MK_LBUTTON, {0, 0}, &effect), S_OK);
    EXPECT_EQ(effect, DWORD(DROPEFFECT_NONE));
    effect = DROPEFFECT_COPY;
    EXPECT_EQ(manager->Drop(data.Get(), 0, {0, 0}, &effect), S_OK);
    EXPECT_EQ(effect, DWORD(DROPEFFECT_NONE));
}

// Node data as another program hands it over: the chunks alone on a stream.
struct TForeignNodeStream : TDataObject {
    std::string chunks;
    explicit TForeignNodeStream(std::string Chunks) : chunks(std::move(Chunks)) {
        // The tree's native format is offered only as an IStream, as another program might hand it
        // over.
        Offer(MakeFormatEtc(TreeClipboardFormats().VirtualTree, TYMED_ISTREAM));
    }
    HRESULT Render(const FORMATETC&, STGMEDIUM& medium) override {
        IStream* stream = nullptr;
        // If no stream can be made, E_OUTOFMEMORY is returned and the medium is left as it was.
        if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) return E_OUTOFMEMORY;
        medium.tymed = TYMED_ISTREAM;
        medium.pstm = stream;
        ULARGE_INTEGER size{};
        size.QuadPart = chunks.size();
        // The stream is sized to the chunks before they are written.
        stream->SetSize(size);
        ULONG written = 0;
        // Write's own result is what GetData returns. On success the stream holds exactly the
        // chunk bytes.
        return stream->Write(chunks.data(), ULONG(chunks.size()), &written);
    }
};

TEST(TreeOle, NodeDataOfAnotherProgramIsTakenOnlyUpToItsLimit) {
    struct TRow {
        const char* name;
        size_t userBytes;
        bool taken;
    };
    const TRow rows[] = {
        {"a node with a little data", 4, true},
        {"a node with 64 MiB of data", size_t(64) << 20, false},
    };
    for (const TRow& row : rows) {
        TTreeScene scene;
        auto data = MakeCom<TForeignNodeStream>(NodeChunkOf(
            BaseChunkOf(0, 18, 0x81, 50) + UserChunkOf(std::string(row.userBytes, 'x'))));
        // A null source means no tree of this process is named, so the nodes must be read from the
        // stream itself. A null target node with amAddChildLast puts them under the root.
        EXPECT_EQ(scene.tree->ProcessOLEData(nullptr, data.Get(), nullptr,
                                             TVTNodeAttachMode::amAddChildLast, false),
                  row.taken)
            << row.name;
        // A refused block adds no node, while the small one adds exactly one.
        EXPECT_EQ(scene.tree->TotalCount(), row.taken ? 1u : 0u) << row.name;
    }
}

} // namespace
