// The pixel side of the tree's animations: ScrollDC moves what the screen shows, and the
// strips it uncovers get a plain colour until the real paint that follows each animation.
#include "gui/Hints.h"
#include "runtime/Application.h"
#include "vtree/VirtualDrawTree.h"

#include <algorithm>

namespace {
// A device context released when it goes.
struct TScopedDC {
    HWND Window;
    HDC DC;
    ~TScopedDC() { ReleaseDC(Window, DC); }
};
} // namespace

void TCustomVirtualDrawTree::CancelHint() {
    ApplicationHints().CancelHint();
}

bool TCustomVirtualDrawTree::ApplicationTerminating() const {
    return Application().Terminated();
}

void TCustomVirtualDrawTree::ScrollToggleArea(int32_t Top, int32_t DeltaY) {
    if (!handle_ || DeltaY == 0) return;
    RECT area{0, std::max(Top, 0), ClientWidth(), ClientHeight()};
    if (area.top >= area.bottom) return;
    TScopedDC dc{handle_, GetDC(handle_)};
    ScrollDC(dc.DC, 0, DeltaY, &area, &area, nullptr, nullptr);
    RECT strip = area;
    if (DeltaY > 0)
        strip.bottom = std::min(area.top + DeltaY, area.bottom);
    else
        strip.top = std::max(area.bottom + DeltaY, area.top);
    TCanvas canvas;
    canvas.SetHandle(dc.DC);
    canvas.Brush().SetStyle(TBrushStyle::bsSolid);
    canvas.Brush().SetColor(Color());
    canvas.FillRect(strip);
    // Columns start at the horizontal offset in client pixels.
    PaintColumnStrips(canvas, -OffsetX(), strip);
    canvas.SetHandle(nullptr);
}

void TCustomVirtualDrawTree::ScrollColumnArea(int32_t Left, int32_t DeltaX) {
    if (!handle_ || DeltaX == 0) return;
    // The header lies in the non-client area: both strips in window coordinates.
    RECT window;
    GetWindowRect(handle_, &window);
    POINT origin{0, 0};
    ::ClientToScreen(handle_, &origin);
    origin.x -= window.left;
    origin.y -= window.top;
    TScopedDC dc{handle_, GetWindowDC(handle_)};
    // A shrinking column pulls the strips left over its own right part.
    const int from = Left + std::min(DeltaX, 0);
    RECT header = HeaderRect();
    if (header.bottom > header.top) {
        header.left = std::max<LONG>(header.left, origin.x + from);
        if (header.left < header.right)
            ScrollDC(dc.DC, DeltaX, 0, &header, &header, nullptr, nullptr);
    }
    RECT client{origin.x + std::max(from, 0), origin.y, origin.x + ClientWidth(),
                origin.y + ClientHeight()};
    if (client.left >= client.right) return;
    ScrollDC(dc.DC, DeltaX, 0, &client, &client, nullptr, nullptr);
    RECT strip = client;
    if (DeltaX > 0)
        strip.right = std::min<LONG>(origin.x + Left + DeltaX, client.right);
    else
        strip.left = std::max<LONG>(client.right + DeltaX, client.left);
    TCanvas canvas;
    canvas.SetHandle(dc.DC);
    canvas.Brush().SetStyle(TBrushStyle::bsSolid);
    canvas.Brush().SetColor(Color());
    canvas.FillRect(strip);
    canvas.SetHandle(nullptr);
}
