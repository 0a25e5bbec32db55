/*
 * Checks OLE drag and drop between two borderless windows: one test drives a real mouse drag from
 * a source form into a form registered with a recording drop target, and the other follows a
 * form's drop-target registration across a recreated window by watching the target's reference
 * count. TRecordingTarget logs each callback in order and pulls the dropped text, so the test can
 * check both the sequence of callbacks and the payload. OleTest starts the OLE session once for
 * the whole suite.
 */
#include "gui/DataObject.h"
#include "gui/Form.h"
#include "gui/OleDragDrop.h"
#include "tests/gui/OleFixture.h"
#include "tests/support/Input.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using OleDrag = OleTest;

// A drop target that records what OLE tells it and takes the text of the drop.
struct TRecordingTarget : TComObject<IDropTarget> {
    std::vector<std::string> calls;
    std::string dropped;
    // Masks the offered effects down to copy. With the source allowing copy and link, the drag
    // settles on DROPEFFECT_COPY.
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override {
        calls.push_back("enter");
        *effect &= DROPEFFECT_COPY;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override {
        // Consecutive DragOver calls collapse into one "over" entry, so the log does not depend on
        // how many mouse moves the drag makes.
        if (calls.back() != "over") calls.push_back("over");
        *effect &= DROPEFFECT_COPY;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override {
        calls.push_back("leave");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
        calls.push_back("drop");
        // Asks the data object for CF_TEXT. If GetData fails, dropped stays empty, and the payload
        // check in the test catches it.
        FORMATETC format = MakeFormatEtc(CF_TEXT);
        TStgMedium medium;
        if (SUCCEEDED(data->GetData(&format, medium.Receive())))
            dropped = TextFromGlobal(medium.Get().hGlobal);
        *effect = DROPEFFECT_COPY;
        return S_OK;
    }
};

// The caller owns the returned form. The tests use lefts of 80 and 420, so with a width of 220 the
// windows end at 300 and 640 and never overlap.
TForm* MakeWindow(int left, TColor color) {
    auto* form = new TForm(nullptr);
    form->SetBorderStyle(TFormBorderStyle::bsNone);
    form->SetBounds(left, 120, 220, 160);
    form->SetColor(color);
    form->Show();
    return form;
}

TEST_F(OleDrag, TextDraggedWithTheMouseFromOneWindowIsDroppedOnTheOther) {
    std::unique_ptr<TForm> source(MakeWindow(80, clSilver));
    std::unique_ptr<TForm> target(MakeWindow(420, clTeal));
    auto recorder = MakeCom<TRecordingTarget>();
    // Registered on the target's current window handle. The same handle is revoked at the end of
    // the test.
    ASSERT_EQ(RegisterDropTarget(target->Handle(), recorder.Get()), S_OK);

    // E_PENDING marks "DoOleDrag has not returned yet", and the mouse-drag helper polls for that.
    HRESULT result = E_PENDING;
    DWORD effect = DROPEFFECT_NONE;
    // The drag starts from the mouse-down handler, so DoOleDrag runs its modal loop while the
    // synthesized button is held. It returns only when the button is released over a window.
    source->OnMouseDown = [&](TComponent*, TMouseButton, TShiftState, int, int) {
        auto data = MakeCom<TDataObject>();
        data->SetText(CF_TEXT, "http://example.test/file.zip");
        auto dropSource = MakeCom<TDropSource>();
        result = DoOleDrag(data.Get(), dropSource.Get(), DROPEFFECT_COPY | DROPEFFECT_LINK, effect);
    };
    // Lets both windows appear and settle before synthetic input is sent at them.
    PumpFor(100);

    DragWithMouse(source->ClientToScreen({110, 80}), target->ClientToScreen({110, 80}),
                  [&] { return result != E_PENDING; });

    EXPECT_EQ(result, DRAGDROP_S_DROP);
    EXPECT_EQ(effect, DWORD(DROPEFFECT_COPY));
    EXPECT_EQ(recorder->dropped, "http://example.test/file.zip");
    ASSERT_FALSE(recorder->calls.empty());
    EXPECT_EQ(recorder->calls.front(), "enter");
    EXPECT_EQ(recorder->calls.back(), "drop");
    // Revoking twice shows that the first call really removed the registration: the second call
    // gets DRAGDROP_E_NOTREGISTERED.
    EXPECT_EQ(RevokeDropTarget(target->Handle()), S_OK);
    EXPECT_EQ(RevokeDropTarget(target->Handle()), DRAGDROP_E_NOTREGISTERED);
}

// OLE knows windows: a control's target follows it to its next window.
TEST_F(OleDrag, AControlsDropTargetIsRegisteredAgainWithItsNewWindow) {
    std::unique_ptr<TForm> form(MakeWindow(80, clSilver));
    auto recorder = MakeCom<TRecordingTarget>();
    // AddRef followed by Release leaves the count unchanged, and Release's return value reports
    // that current count.
    auto references = [&] {
        recorder->AddRef();
        return recorder->Release();
    };
    const ULONG alone = references();
    ASSERT_EQ(form->SetOleDropTarget(recorder.Get()), S_OK);
    EXPECT_EQ(references(), alone + 1) << "OLE holds the registration's reference";
    const HWND old = form->Handle();
    form->RecreateWnd();
    ASSERT_NE(form->Handle(), old);
    // Had the old window kept its registration, the count would be alone + 2.
    EXPECT_EQ(references(), alone + 1) << "the old window was revoked, the new one registered";
    // DRAGDROP_E_ALREADYREGISTERED proves that the new handle is registered, not only that the
    // reference count matches.
    EXPECT_EQ(RegisterDropTarget(form->Handle(), recorder.Get()), DRAGDROP_E_ALREADYREGISTERED);
    EXPECT_EQ(form->SetOleDropTarget(nullptr), S_OK);
    EXPECT_EQ(references(), alone);
    EXPECT_EQ(RevokeDropTarget(form->Handle()), DRAGDROP_E_NOTREGISTERED);
}

} // namespace
