#include "gui/DataObject.h"
#include "gui/Form.h"
#include "gui/OleDragDrop.h"
#include "tests/gui/OleFixture.h"
#include "tests/support/Pump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using OleDrag = OleTest;

// A drop target that records what OLE tells it and takes the text of the drop.
struct TRecordingTarget : TComObject<IDropTarget> {
    std::vector<std::string> calls;
    std::string dropped;
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override {
        calls.push_back("enter");
        *effect &= DROPEFFECT_COPY;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override {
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
        FORMATETC format = MakeFormatEtc(CF_TEXT);
        TStgMedium medium;
        if (SUCCEEDED(data->GetData(&format, medium.Receive())))
            dropped = TextFromGlobal(medium.Get().hGlobal);
        *effect = DROPEFFECT_COPY;
        return S_OK;
    }
};

// Mouse input from a thread of its own: OLE's drag loop holds the main thread meanwhile.
void SendMouse(DWORD flags, POINT p = {}) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = MulDiv(p.x, 65536, GetSystemMetrics(SM_CXSCREEN));
    input.mi.dy = MulDiv(p.y, 65536, GetSystemMetrics(SM_CYSCREEN));
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof(input));
}

// Waits (on the input thread) until the X server has given the input back.
bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 400 && !done(); ++i)
        Sleep(5);
    return done();
}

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
    ASSERT_EQ(RegisterDropTarget(target->Handle(), recorder.Get()), S_OK);

    HRESULT result = E_PENDING;
    DWORD effect = DROPEFFECT_NONE;
    source->OnMouseDown = [&](TComponent*, TMouseButton, TShiftState, int, int) {
        auto data = MakeCom<TDataObject>();
        data->SetText(CF_TEXT, "http://example.test/file.zip");
        auto dropSource = MakeCom<TDropSource>();
        result = DoOleDrag(data.Get(), dropSource.Get(), DROPEFFECT_COPY | DROPEFFECT_LINK, effect);
    };
    PumpFor(100);

    const POINT from = source->ClientToScreen({110, 80});
    const POINT to = target->ClientToScreen({110, 80});
    std::atomic<bool> inputDone = false;
    std::thread hand([&] {
        auto at = [](POINT p) {
            return [p] {
                POINT cursor;
                GetCursorPos(&cursor);
                return std::abs(cursor.x - p.x) <= 1 && std::abs(cursor.y - p.y) <= 1;
            };
        };
        SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, from);
        WaitFor(at(from));
        Sleep(50);
        SendMouse(MOUSEEVENTF_LEFTDOWN);
        WaitFor([] { return (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0; });
        Sleep(150); // the drag loop starts from the press's handler
        for (int step = 1; step <= 8; ++step) {
            const POINT p{from.x + (to.x - from.x) * step / 8, from.y + (to.y - from.y) * step / 8};
            SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, p);
            WaitFor(at(p));
            Sleep(40);
        }
        Sleep(100);
        SendMouse(MOUSEEVENTF_LEFTUP);
        inputDone = true;
    });
    PumpUntil([&] { return inputDone && result != E_PENDING; }, 15000);
    hand.join();

    EXPECT_EQ(result, DRAGDROP_S_DROP);
    EXPECT_EQ(effect, DWORD(DROPEFFECT_COPY));
    EXPECT_EQ(recorder->dropped, "http://example.test/file.zip");
    ASSERT_FALSE(recorder->calls.empty());
    EXPECT_EQ(recorder->calls.front(), "enter");
    EXPECT_EQ(recorder->calls.back(), "drop");
    EXPECT_EQ(RevokeDropTarget(target->Handle()), S_OK);
    EXPECT_EQ(RevokeDropTarget(target->Handle()), DRAGDROP_E_NOTREGISTERED);
}

} // namespace
