/*
 * Exercises the OLE clipboard wrappers against a second process started by RunPeer, which reads
 * named formats and prints them as name=text lines. TClipboardData counts its live instances and
 * its renderings. The first test uses these counts to show that the peer's request was rendered in
 * this process, that the clipboard keeps the object alive after the test's own pointer is gone,
 * and that a flush releases the object while its data stays readable. The second test checks that
 * clearing acts only when the given object is the one on the clipboard.
 */
#include "gui/OleClipboard.h"
#include "gui/DataObject.h"
#include "tests/gui/OleFixture.h"
#include "tests/support/Peer.h"

#include <gtest/gtest.h>

namespace {

using OleClipboard = OleTest;

// Counts its renderings, so the test sees that another process asked for the data.
struct TClipboardData : TDataObject {
    // Live instances across the whole process; the first test reads it after its inner scope has
    // dropped the test's reference.
    static inline int alive = 0;
    int rendered = 0;
    TClipboardData() { ++alive; }
    ~TClipboardData() override { --alive; }
    // Ignores which format is requested and answers each one with the same text in global memory.
    HRESULT Render(const FORMATETC&, STGMEDIUM& medium) override {
        ++rendered;
        medium.tymed = TYMED_HGLOBAL;
        medium.hGlobal = GlobalFromText(std::string_view("rendered for the peer"));
        return S_OK;
    }
};

TEST_F(OleClipboard, AnotherProcessReadsARegisteredFormatAndTextBeforeAndAfterAFlush) {
    const CLIPFORMAT custom = RegisteredClipboardFormat("Brio Clipboard Test");
    {
        // Made in an inner scope so that the test's reference ends before the alive checks below.
        auto data = MakeCom<TClipboardData>();
        data->SetText(CF_TEXT, "http://host/a.zip");
        data->Offer(MakeFormatEtc(custom));
        ASSERT_EQ(SetOleClipboard(data.Get()), S_OK);
        EXPECT_TRUE(OleClipboardHolds(data.Get()));

        // Delayed rendering: the peer's request comes back to this thread as a message.
        TPeerResult peer = RunPeer("clipboard CF_TEXT \"Brio Clipboard Test\"");
        EXPECT_EQ(peer.exitCode, 0u);
        EXPECT_EQ(peer.output, "CF_TEXT=http://host/a.zip\n"
                               "Brio Clipboard Test=rendered for the peer\n");
        EXPECT_GE(data->rendered, 1);

        // Read back through the clipboard's IDataObject in this process as well, which must hand
        // out the stored CF_TEXT.
        TComPtr<IDataObject> seen = GetOleClipboard();
        ASSERT_TRUE(seen);
        FORMATETC format = MakeFormatEtc(CF_TEXT);
        TStgMedium medium;
        ASSERT_EQ(seen->GetData(&format, medium.Receive()), S_OK);
        EXPECT_EQ(TextFromGlobal(medium.Get().hGlobal), "http://host/a.zip");
    }
    EXPECT_EQ(TClipboardData::alive, 1) << "the clipboard holds the object";
    ASSERT_EQ(FlushOleClipboard(), S_OK);
    EXPECT_EQ(TClipboardData::alive, 0) << "a flush lets it go";

    // Asked again after the object is gone, the peer must still get both texts, including the one
    // that was rendered.
    TPeerResult peer = RunPeer("clipboard CF_TEXT \"Brio Clipboard Test\"");
    EXPECT_EQ(peer.output, "CF_TEXT=http://host/a.zip\n"
                           "Brio Clipboard Test=rendered for the peer\n")
        << "the data outlives the object";
}

TEST_F(OleClipboard, ClearingTakesOnlyOurOwnObjectOff) {
    auto ours = MakeCom<TDataObject>();
    ours->SetText(CF_TEXT, "ours");
    auto other = MakeCom<TDataObject>();
    ASSERT_EQ(SetOleClipboard(other.Get()), S_OK);
    // ours was never put on the clipboard, so clearing with it must leave other in place.
    ClearOleClipboard(ours.Get());
    EXPECT_TRUE(OleClipboardHolds(other.Get())) << "not ours: left alone";
    ClearOleClipboard(other.Get());
    EXPECT_FALSE(OleClipboardHolds(other.Get()));
}

} // namespace
