/*
 * Reads the 32-bit pixel memory behind the bitmap selected into a device context and blends rows
 * between two such bitmaps. It also writes or measures wide text one line at a time, clips a
 * context to a rectangle converted to device units, and reports the system's version flags. GetDib
 * accepts only a 32-bit DIB section with bits, and it asks IsBottomUp for the real row order when
 * the header's height is positive. AlphaBlendBitmaps then clips each row against both bitmaps and
 * hands the overlapping run of pixels to BlendRow.
 */
#include "vtree/VTGdi.h"

#include "vtree/VTText.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Row takes a row number counted from the top and returns its address in memory, flipping the
// number for bottom-up sections: with Height 10 and BottomUp set, Row(0) is memory row 9.
struct DibBits {
    uint8_t* Bits = nullptr;
    LONG Width = 0, Height = 0, Stride = 0;
    bool BottomUp = false;
    uint8_t* Row(LONG r) const { return Bits + Stride * (BottomUp ? Height - r - 1 : r); }
};

// Wine reports a top-down section's height as positive too, so the orientation is asked
// of the bits themselves: a mark put in the first row of memory shows at the device's top
// left only when the rows run top down. The pixel is given back.
bool IsBottomUp(HDC DC, const DibBits& Dib) {
    // With a single row, the first memory row is the top row in either order.
    if (Dib.Height < 2) return false;
    uint32_t* first = reinterpret_cast<uint32_t*>(Dib.Bits);
    const uint32_t saved = *first;
    // A second, different mark guards against the bottom row already holding the first mark's
    // colour. The result is top down only when both marks show.
    const uint32_t marks[2] = {0x00123456, 0x00654321};
    POINT topLeft{0, 0};
    // GetPixel takes logical coordinates, so the device's top-left corner is converted first.
    DPtoLP(DC, &topLeft, 1);
    bool bottomUp = true;
    for (uint32_t mark : marks) {
        GdiFlush();
        *first = mark;
        COLORREF shown = GetPixel(DC, topLeft.x, topLeft.y);
        // When this happens on the first mark, bottomUp is still true, which is the header's
        // verdict.
        if (shown == CLR_INVALID) break; // clipped away: trust the header
        // The uint32 holds the colour as 0x00RRGGBB, so RGB rebuilds the COLORREF that GetPixel
        // returns for it.
        bottomUp = shown != RGB((mark >> 16) & 0xFF, (mark >> 8) & 0xFF, mark & 0xFF);
        if (bottomUp) break;
    }
    *first = saved;
    return bottomUp;
}

bool GetDib(HDC DC, DibBits& Dib) {
    DIBSECTION section{};
    HGDIOBJ bitmap = GetCurrentObject(DC, OBJ_BITMAP);
    // GetObjectA fills the whole DIBSECTION only for a DIB section, so a shorter result rejects
    // device-dependent bitmaps.
    if (!bitmap || GetObjectA(bitmap, sizeof(section), &section) != int(sizeof(section)) ||
        section.dsBm.bmBitsPixel != 32 || !section.dsBm.bmBits)
        return false;
    Dib.Bits = static_cast<uint8_t*>(section.dsBm.bmBits);
    Dib.Width = section.dsBm.bmWidth;
    Dib.Height = std::abs(section.dsBm.bmHeight); // top-down sections may report it negative
    Dib.Stride = section.dsBm.bmWidthBytes;
    // A negative biHeight already means top down, so only a positive height is checked against the
    // bits.
    Dib.BottomUp = section.dsBmih.biHeight > 0 && IsBottomUp(DC, Dib);
    return true;
}

} // namespace

void AlphaBlendBitmaps(HDC Source, HDC Destination, const RECT& R, POINT Target, TBlendMode Mode,
                       int ConstantAlpha, int Bias) {
    if (R.right <= R.left || R.bottom <= R.top) return;
    // The constant alpha-and-colour mode writes the destination alone, so no source bitmap is
    // needed or checked.
    bool needsSource = Mode != TBlendMode::BlendConstantAlphaAndColor;
    DibBits source, destination;
    if (!GetDib(Destination, destination) || (needsSource && !GetDib(Source, source))) return;
    GdiFlush(); // pending drawing must reach the bits first
    for (LONG y = 0; y < R.bottom - R.top; ++y) {
        LONG sy = R.top + y, dy = Target.y + y;
        if (dy < 0 || dy >= destination.Height || (needsSource && (sy < 0 || sy >= source.Height)))
            continue;
        // Columns inside both bitmaps.
        LONG first = std::max<LONG>(0, std::max(-R.left, -Target.x));
        LONG last = std::min<LONG>(R.right - R.left, destination.Width - Target.x);
        if (needsSource) last = std::min<LONG>(last, source.Width - R.left);
        if (last <= first) continue;
        // Every pixel takes 4 bytes in a 32-bit section.
        const uint8_t* s = needsSource ? source.Row(sy) + 4 * (R.left + first) : nullptr;
        uint8_t* d = destination.Row(dy) + 4 * (Target.x + first);
        BlendRow(s, d, int(last - first), Mode, ConstantAlpha, Bias);
    }
}

void DrawUnicodeText(HDC DC, const wchar_t* Text, int Length, RECT& R, UINT Format,
                     bool AdjustRight) {
    TEXTMETRICW metrics{};
    GetTextMetricsW(DC, &metrics);
    int lineHeight = metrics.tmHeight;
    bool measure = (Format & DT_CALCRECT) != 0;
    bool single = (Format & DT_SINGLELINE) != 0;
    UINT options = (Format & DT_NOCLIP) ? 0 : ETO_CLIPPED;
    if (Format & DT_RTLREADING) options |= ETO_RTLREADING;

    UINT align = TA_LEFT;
    int x = R.left;
    if (Format & DT_RIGHT) {
        align = TA_RIGHT;
        x = R.right;
    } else if (Format & DT_CENTER) {
        align = TA_CENTER;
        x = (R.left + R.right) / 2;
    }
    int y = single && (Format & DT_VCENTER) ? (R.top + R.bottom - lineHeight) / 2 : R.top;

    std::vector<std::pair<std::size_t, std::size_t>> lines;
    if (single)
        lines.emplace_back(0, std::size_t(Length));
    else
        lines = SplitTextLines(Text, std::size_t(Length));

    UINT oldAlign = SetTextAlign(DC, align);
    LONG widest = 0;
    int count = 0;
    for (const auto& [start, size] : lines) {
        if (!measure && !single && y >= R.bottom) break;
        if (measure) {
            SIZE extent{};
            GetTextExtentPoint32W(DC, Text + start, int(size), &extent);
            widest = std::max(widest, extent.cx);
        } else {
            ExtTextOutW(DC, x, y, options, &R, Text + start, UINT(size), nullptr);
        }
        y += lineHeight;
        ++count;
    }
    SetTextAlign(DC, oldAlign);
    if (measure) {
        R.bottom = R.top + count * lineHeight;
        if (AdjustRight) R.right = R.left + widest;
    }
}

void SetCanvasClip(HDC DC, const RECT& R, HRGN Region) {
    // A clip region is in device units: a row bitmap's window origin must not shift it.
    RECT device = R;
    LPtoDP(DC, reinterpret_cast<POINT*>(&device), 2);
    HRGN clip = CreateRectRgnIndirect(&device);
    if (Region) CombineRgn(clip, clip, Region, RGN_AND);
    SelectClipRgn(DC, clip);
    DeleteObject(clip);
}

TVTSystemInfo CurrentSystemInfo() {
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof(version);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    GetVersionExA(&version);
#pragma GCC diagnostic pop
    return SystemInfoFromVersion(version.dwPlatformId == VER_PLATFORM_WIN32_NT,
                                 version.dwMajorVersion, version.dwMinorVersion);
}
