/*
 * Checks the OLE data-transfer helpers: the FORMATETC enumerator; TDataObject's storing, offering,
 * rendering and lifetime; stream writes; medium copying; the drop source's decisions; and COM
 * identity. Several tests are table driven, and each case carries its name into the failure
 * message. TDataObject holds text per format, set with SetText or SetData. Formats announced with
 * Offer but holding no data are produced on demand by an overridden Render. An exception thrown
 * inside Render is turned into E_FAIL and reported to the error sink rather than leaving GetData.
 */
#include "gui/DataObject.h"
#include "gui/EnumFormatEtc.h"
#include "gui/OleDragDrop.h"
#include "tests/gui/OleFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using OleData = OleTest;

// The order the enumerator is expected to hand the formats out in; CF_HDROP comes third.
std::vector<FORMATETC> ThreeFormats() {
    return {MakeFormatEtc(CF_TEXT), MakeFormatEtc(CF_UNICODETEXT), MakeFormatEtc(CF_HDROP)};
}

TEST_F(OleData, EnumeratorSkipsNextsAndClones) {
    auto enumerator = MakeCom<TEnumFormatEtc>(ThreeFormats());
    // Skipping 4 of 3 fails without moving, which the full fetch that follows relies on.
    EXPECT_EQ(enumerator->Skip(4), S_FALSE) << "past the end: nothing moves";
    FORMATETC items[5]{};
    // Set to 99 so that a fetch which failed to write the count would show.
    ULONG fetched = 99;
    EXPECT_EQ(enumerator->Next(5, items, &fetched), S_FALSE) << "a short fetch is not a full one";
    EXPECT_EQ(fetched, 3u) << "the index was left at 0";
    EXPECT_EQ(items[2].cfFormat, CF_HDROP);
    // Once at the end, a further fetch returns S_FALSE with a count of 0.
    EXPECT_EQ(enumerator->Next(1, items, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);

    enumerator->Reset();
    // Skipping exactly the remaining count succeeds.
    EXPECT_EQ(enumerator->Skip(3), S_OK) << "to the end exactly";
    enumerator->Reset();
    // Position 1, so both the clone and its source should next give CF_UNICODETEXT.
    enumerator->Skip(1);
    TComPtr<IEnumFORMATETC> clone;
    ASSERT_EQ(enumerator->Clone(clone.Receive()), S_OK);
    EXPECT_EQ(clone->Next(1, items, nullptr), S_OK) << "fetched may be left out";
    EXPECT_EQ(items[0].cfFormat, CF_UNICODETEXT) << "the clone starts where its source is";
    EXPECT_EQ(enumerator->Next(1, items, nullptr), S_OK);
    EXPECT_EQ(items[0].cfFormat, CF_UNICODETEXT) << "and moves on its own";
}

TEST_F(OleData, StoredTextIsHandedOutAndQueriesNameWhatDoesNotMatch) {
    auto data = MakeCom<TDataObject>();
    const CLIPFORMAT custom = RegisteredClipboardFormat("Brio Test Format");
    // Zero would mean registration failed, and the cases below need a real format.
    ASSERT_NE(custom, 0);
    ASSERT_TRUE(data->SetText(CF_TEXT, "http://host/file.zip"));
    ASSERT_TRUE(data->SetText(custom, "custom bytes"));

    struct TCase {
        const char* name;
        FORMATETC format;
        HRESULT expected;
    };
    // CF_TEXT with the icon aspect, so only the aspect differs from a stored format.
    FORMATETC wrongAspect = MakeFormatEtc(CF_TEXT);
    wrongAspect.dwAspect = DVASPECT_ICON;
    // Each failing case changes one field of a plain CF_TEXT HGLOBAL request, and the expected
    // code names that field; asking for HGLOBAL among other media still matches.
    const TCase cases[] = {
        {"offered text", MakeFormatEtc(CF_TEXT), S_OK},
        {"registered format", MakeFormatEtc(custom), S_OK},
        {"several storage kinds asked", MakeFormatEtc(CF_TEXT, TYMED_HGLOBAL | TYMED_ISTREAM),
         S_OK},
        {"only a stream asked", MakeFormatEtc(CF_TEXT, TYMED_ISTREAM), DV_E_TYMED},
        {"another aspect", wrongAspect, DV_E_DVASPECT},
        {"one item of many", MakeFormatEtc(CF_TEXT, TYMED_HGLOBAL, 0), DV_E_LINDEX},
        {"a format not offered", MakeFormatEtc(CF_BITMAP), DV_E_FORMATETC},
    };
    // Taken by value, so the pointer passed points to the loop's own FORMATETC.
    for (auto c : cases)
        EXPECT_EQ(data->QueryGetData(&c.format), c.expected) << c.name;

    // The CLIPFORMAT cast gives both pairs the same type, so the initializer list can deduce a
    // single element type.
    for (auto [format, text] : {std::pair{CLIPFORMAT(CF_TEXT), "http://host/file.zip"},
                                std::pair{custom, "custom bytes"}}) {
        FORMATETC request = MakeFormatEtc(format);
        TStgMedium medium;
        ASSERT_EQ(data->GetData(&request, medium.Receive()), S_OK);
        EXPECT_EQ(medium.Get().tymed, DWORD(TYMED_HGLOBAL));
        EXPECT_EQ(TextFromGlobal(medium.Get().hGlobal), text);
    }
    FORMATETC missing = MakeFormatEtc(CF_BITMAP);
    STGMEDIUM none{};
    // A request that does not match must leave the caller's medium empty.
    EXPECT_EQ(data->GetData(&missing, &none), DV_E_FORMATETC);
    EXPECT_EQ(none.hGlobal, nullptr);
}

TEST_F(OleData, SetDataWithoutReleaseKeepsACopyAndReplacesTheOldOne) {
    auto data = MakeCom<TDataObject>();
    data->SetText(CF_TEXT, "old");
    STGMEDIUM mine{};
    mine.tymed = TYMED_HGLOBAL;
    mine.hGlobal = GlobalFromText(std::string_view("new"));
    FORMATETC format = MakeFormatEtc(CF_TEXT);
    // FALSE keeps the medium the caller's, so the object must keep its own copy; freeing the
    // original right after proves the copy was made.
    ASSERT_EQ(data->SetData(&format, &mine, FALSE), S_OK);
    GlobalFree(mine.hGlobal); // still the caller's
    TStgMedium medium;
    ASSERT_EQ(data->GetData(&format, medium.Receive()), S_OK);
    EXPECT_EQ(TextFromGlobal(medium.Get().hGlobal), "new");
    EXPECT_EQ(data->OfferedFormats().size(), 1u) << "one offer per format";

    TComPtr<IEnumFORMATETC> formats;
    // Setting formats is not enumerated by the object: OLE_S_USEREG tells the caller to look in
    // the registry instead.
    EXPECT_EQ(data->EnumFormatEtc(DATADIR_SET, formats.Receive()), OLE_S_USEREG);
    ASSERT_EQ(data->EnumFormatEtc(DATADIR_GET, formats.Receive()), S_OK);
    FORMATETC item{};
    EXPECT_EQ(formats->Next(1, &item, nullptr), S_OK);
    EXPECT_EQ(item.cfFormat, CF_TEXT);
}

TEST_F(OleData, AnOutstandingMediumKeepsTheObjectAlive) {
    // Static, so the local struct's constructor and destructor can reach it without a capture.
    static int alive = 0;
    struct TCounted : TDataObject {
        TCounted() { ++alive; }
        ~TCounted() override { --alive; }
    };
    TStgMedium medium;
    {
        auto data = MakeCom<TCounted>();
        data->SetText(CF_TEXT, "kept");
        FORMATETC format = MakeFormatEtc(CF_TEXT);
        // The medium is filled while data is alive; leaving the scope then drops the test's
        // reference.
        ASSERT_EQ(data->GetData(&format, medium.Receive()), S_OK);
    }
    EXPECT_EQ(alive, 1) << "the medium refers to the object's block";
    EXPECT_EQ(TextFromGlobal(medium.Get().hGlobal), "kept");
    // Releasing the medium drops the last reference, so the object is destroyed here.
    medium.Reset();
    EXPECT_EQ(alive, 0);
}

// A data object that renders on demand, as the tree's does.
struct TRendering : TDataObject {
    bool fail = false;
    HRESULT Render(const FORMATETC& format, STGMEDIUM& medium) override {
        // Thrown so the test can check that GetData catches it, returns E_FAIL and reports it.
        if (fail) throw std::runtime_error("render failed");
        medium.tymed = TYMED_HGLOBAL;
        medium.hGlobal = GlobalFromText(std::wstring_view(L"rendered \u00E9"));
        // The medium is filled even when E_UNEXPECTED is returned, so GetData has to discard it on
        // failure, as the CF_TEXT request checks.
        return format.cfFormat == CF_UNICODETEXT ? S_OK : E_UNEXPECTED;
    }
};

TEST_F(OleData, OfferedFormatsWithoutDataAreRenderedAndRenderFailuresStayInside) {
    auto data = MakeCom<TRendering>();
    data->Offer(MakeFormatEtc(CF_UNICODETEXT));
    FORMATETC format = MakeFormatEtc(CF_UNICODETEXT);
    {
        TStgMedium medium;
        ASSERT_EQ(data->GetData(&format, medium.Receive()), S_OK);
        EXPECT_EQ(WideTextFromGlobal(medium.Get().hGlobal), L"rendered \u00E9");
    }
    FORMATETC other = MakeFormatEtc(CF_TEXT);
    // Offered, but Render answers this format only with E_UNEXPECTED.
    data->Offer(other);
    STGMEDIUM refused{};
    EXPECT_EQ(data->GetData(&other, &refused), E_UNEXPECTED);
    EXPECT_EQ(refused.tymed, DWORD(TYMED_NULL)) << "a failed rendering hands out nothing";

    std::string reported;
    // Keeps the first string of the report; the previous sink is restored before the check, so a
    // failing expectation leaves no redirected sink behind.
    auto previous = SetErrorSink([&](const std::string& s, const std::string&) { reported = s; });
    data->fail = true;
    STGMEDIUM medium{};
    EXPECT_EQ(data->GetData(&format, &medium), E_FAIL);
    SetErrorSink(previous);
    // The report names the method in which the exception was caught.
    EXPECT_EQ(reported, "function TDataObject.GetData");
}

TEST_F(OleData, ARenderingThatThrowsAfterMakingItsMediumReleasesIt) {
    struct TThrowing : TDataObject {
        TComPtr<IStream> made;
        HRESULT Render(const FORMATETC&, STGMEDIUM& medium) override {
            // made holds one reference of its own; the AddRef below gives the medium a second one
            // before the throw.
            if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, made.Receive()))) return E_FAIL;
            medium.tymed = TYMED_ISTREAM;
            medium.pstm = made.Get();
            medium.pstm->AddRef();
            throw std::runtime_error("render failed half way");
        }
    };
    auto data = MakeCom<TThrowing>();
    FORMATETC format = MakeFormatEtc(CF_TEXT, TYMED_ISTREAM);
    data->Offer(format);
    // A sink that swallows the report, keeping this expected failure quiet.
    auto previous = SetErrorSink([](const std::string&, const std::string&) {});
    STGMEDIUM medium{};
    EXPECT_EQ(data->GetData(&format, &medium), E_FAIL);
    SetErrorSink(previous);
    EXPECT_EQ(medium.tymed, DWORD(TYMED_NULL)) << "nothing handed out";
    EXPECT_EQ(medium.pstm, nullptr);
    ASSERT_TRUE(data->made);
    // Only the object's own reference is left: the medium's went with the failure.
    EXPECT_EQ(data->made->AddRef(), 2u);
    // Undoes the AddRef used to read the count.
    data->made->Release();
}

// A stream that takes at most Room bytes per write and answers Result.
struct TNarrowStream : TComObject<IStream> {
    ULONG room = 0;
    HRESULT result = S_OK;
    std::string taken;
    HRESULT STDMETHODCALLTYPE Write(const void* bytes, ULONG count, ULONG* written) override {
        // Takes at most room bytes: with 6 offered, a room of 5 leaves one byte short and a room
        // of 0 takes none.
        const ULONG n = std::min(count, room);
        taken.append(static_cast<const char*>(bytes), n);
        // The written count is reported only on success, and as zero otherwise; callers may pass
        // no count.
        if (written) *written = SUCCEEDED(result) ? n : 0;
        // Returns result even after a short write, so WriteToStream has to compare the count
        // itself.
        return result;
    }
    // The remaining IStream methods return E_NOTIMPL and are not expected to be called by these
    // tests.
    HRESULT STDMETHODCALLTYPE Read(void*, ULONG, ULONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*,
                                     ULARGE_INTEGER*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }
};

TEST_F(OleData, AStreamWriteSucceedsOnlyWhenTheStreamTookEveryByte) {
    struct TCase {
        const char* name;
        ULONG room;
        HRESULT result;
        HRESULT expected;
    };
    // A short write that returns S_OK still becomes STG_E_MEDIUMFULL, while a failed write keeps
    // its own code.
    const TCase cases[] = {
        {"every byte taken", 100, S_OK, S_OK},
        {"a byte short", 5, S_OK, STG_E_MEDIUMFULL},
        {"nothing taken", 0, S_OK, STG_E_MEDIUMFULL},
        {"a failed write", 100, STG_E_ACCESSDENIED, STG_E_ACCESSDENIED},
    };
    for (const auto& c : cases) {
        auto stream = MakeCom<TNarrowStream>();
        stream->room = c.room;
        stream->result = c.result;
        EXPECT_EQ(WriteToStream(stream.Get(), "abcdef", 6), c.expected) << c.name;
    }
}

TEST_F(OleData, CopyMediumByStorageKind) {
    struct TCase {
        const char* name;
        DWORD tymed;
        TMediumCopy mode;
        HRESULT expected;
        bool sameHandle;
    };
    const TCase cases[] = {
        {"memory copied", TYMED_HGLOBAL, TMediumCopy::Copy, S_OK, false},
        {"memory shared", TYMED_HGLOBAL, TMediumCopy::Reference, S_OK, true},
        {"bitmap shared", TYMED_GDI, TMediumCopy::Reference, S_OK, true},
        {"bitmap not copied", TYMED_GDI, TMediumCopy::Copy, DV_E_TYMED, false},
        {"nothing", TYMED_NULL, TMediumCopy::Reference, DV_E_TYMED, false},
        {"a stream without its interface", TYMED_ISTREAM, TMediumCopy::Copy, E_INVALIDARG, false},
        {"a file without its name", TYMED_FILE, TMediumCopy::Copy, E_INVALIDARG, false},
    };
    auto owner = MakeCom<TDataObject>(); // stands in for the release object
    for (const auto& c : cases) {
        STGMEDIUM source{};
        source.tymed = c.tymed;
        // Only these two kinds get a real handle; the others stay zeroed, which gives the
        // missing-handle cases.
        if (c.tymed == TYMED_HGLOBAL) source.hGlobal = GlobalFromText(std::string_view("abc"));
        if (c.tymed == TYMED_GDI) source.hBitmap = CreateBitmap(1, 1, 1, 1, nullptr);
        STGMEDIUM target{};
        EXPECT_EQ(CopyMedium(source, target, owner.Get(), c.mode), c.expected) << c.name;
        if (c.expected == S_OK) {
            // hGlobal shares a union with hBitmap, so this compares the handle for either kind.
            EXPECT_EQ(target.hGlobal == source.hGlobal, c.sameHandle) << c.name;
            EXPECT_EQ(target.pUnkForRelease != nullptr, c.sameHandle)
                << c.name << ": only a shared handle is released through its owner";
            if (c.tymed == TYMED_HGLOBAL) {
                EXPECT_EQ(TextFromGlobal(target.hGlobal), "abc");
            }
            // Frees the target: a copy through its own handle, a shared one through
            // pUnkForRelease.
            ReleaseStgMedium(&target);
        }
        // The source is freed only when it got a handle; through the union, hGlobal stands for
        // hBitmap too.
        if (source.hGlobal) ReleaseStgMedium(&source);
    }
}

TEST_F(OleData, DropSourceDecidesByEscAndButtons) {
    struct TCase {
        const char* name;
        BOOL esc;
        DWORD keys;
        HRESULT expected;
    };
    // Esc cancels even while a button is held, two buttons at once also cancel, and no button held
    // means drop.
    const TCase cases[] = {
        {"left held", FALSE, MK_LBUTTON, S_OK},
        {"right held", FALSE, MK_RBUTTON, S_OK},
        {"left held with Ctrl", FALSE, MK_LBUTTON | MK_CONTROL, S_OK},
        {"released", FALSE, 0, DRAGDROP_S_DROP},
        {"Esc", TRUE, MK_LBUTTON, DRAGDROP_S_CANCEL},
        {"both buttons", FALSE, MK_LBUTTON | MK_RBUTTON, DRAGDROP_S_CANCEL},
    };
    auto source = MakeCom<TDropSource>();
    for (const auto& c : cases)
        EXPECT_EQ(source->QueryContinueDrag(c.esc, c.keys), c.expected) << c.name;
    // A copy effect leaves the cursor to the system defaults.
    EXPECT_EQ(source->GiveFeedback(DROPEFFECT_COPY), DRAGDROP_S_USEDEFAULTCURSORS);
}

TEST_F(OleData, ComObjectsAnswerTheirInterfacesWithOneIdentity) {
    auto data = MakeCom<TDataObject>();
    TComPtr<IUnknown> a, b;
    TComPtr<IDataObject> asData;
    TComPtr<IDropTarget> none;
    ASSERT_EQ(data->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(a.Receive())), S_OK);
    ASSERT_EQ(data->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(asData.Receive())),
              S_OK);
    ASSERT_EQ(asData->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(b.Receive())), S_OK);
    // Both paths to IUnknown must give the same pointer, which is the COM identity rule.
    EXPECT_EQ(a.Get(), b.Get());
    EXPECT_EQ(data->QueryInterface(IID_IDropTarget, reinterpret_cast<void**>(none.Receive())),
              E_NOINTERFACE);
    // A refused interface leaves the out pointer null.
    EXPECT_FALSE(none);
}

} // namespace
