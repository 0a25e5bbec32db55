/*
 * Implements the canvas's lazy tool selection. Each drawing call first asks Require for the tools
 * it uses; Require makes a context through CreateHandle if there is none, selects any of the font,
 * pen and brush not yet in it, and saves the context's original objects the first time. The tools'
 * OnChange callbacks lead to ToolChanged, which reselects a changed tool at once. selected_ holds
 * two bit sets: the low bits mean a tool is selected now, and the same bits shifted left by 8 mean
 * that the original object it replaced has been saved.
 */
#include "gui/Canvas.h"

#include "runtime/Exception.h"

// The callbacks capture this, which holds because the tools are members and cannot outlive the
// canvas.
TCanvas::TCanvas() {
    font_.OnChange = [this](TGraphicsObject*) { ToolChanged(kFont); };
    pen_.OnChange = [this](TGraphicsObject*) { ToolChanged(kPen); };
    brush_.OnChange = [this](TGraphicsObject*) { ToolChanged(kBrush); };
}

// Puts the original objects back into the context before the tool members, whose handles are
// selected in it, are destroyed.
TCanvas::~TCanvas() {
    DeselectTools();
}

// Selects all three tools first so that GDI calls made outside the canvas on the returned context
// use them; it can create the context or throw.
HDC TCanvas::Handle() {
    Require(kFont | kPen | kBrush);
    return dc_;
}

// Before switching contexts, the originals go back into the old one; DeselectTools clears
// selected_, so the next Require saves the new context's originals.
void TCanvas::SetHandle(HDC value) {
    if (value == dc_) return;
    DeselectTools();
    dc_ = value;
}

// Clearing selected_ also clears the saved-original bits, so the next selection records the
// originals afresh.
void TCanvas::DeselectTools() {
    if (!dc_) return;
    if (selected_ & kFont) SelectObject(dc_, oldFont_);
    if (selected_ & kPen) SelectObject(dc_, oldPen_);
    if (selected_ & kBrush) SelectObject(dc_, oldBrush_);
    selected_ = 0;
}

// A changed tool has a new GDI handle; selecting it at once frees the old one from the
// context, so the tool can delete it.
void TCanvas::ToolChanged(unsigned state) {
    // Only a tool that is selected now is reselected. Its low bit is cleared but its high bit
    // stays set, so the original is not overwritten by the old tool handle. Example: with the font
    // selected (0x101), a change leaves 0x100; Require selects the new font without storing the
    // old one and sets 0x101 again.
    if (dc_ && (selected_ & state)) {
        selected_ &= ~state;
        Require(state);
    }
    // Raised even when there is no context.
    if (OnChange) OnChange(this);
}

// Require(0) selects nothing but still makes sure a context exists or throws.
void TCanvas::Require(unsigned state) {
    if (!dc_) CreateHandle();
    if (!dc_) throw Exception("Canvas does not allow drawing");
    if ((state & kFont) && !(selected_ & kFont)) {
        HGDIOBJ old = SelectObject(dc_, font_.Handle());
        if (!(selected_ & (kFont << 8))) oldFont_ = old;
        selected_ |= kFont | (kFont << 8);
        // The text colour follows the font and is set when the font is selected.
        SetTextColor(dc_, ColorToRGB(font_.Color()));
    }
    if ((state & kPen) && !(selected_ & kPen)) {
        HGDIOBJ old = SelectObject(dc_, pen_.Handle());
        if (!(selected_ & (kPen << 8))) oldPen_ = old;
        selected_ |= kPen | (kPen << 8);
        SetROP2(dc_, pen_.Mode());
    }
    if ((state & kBrush) && !(selected_ & kBrush)) {
        HGDIOBJ old = SelectObject(dc_, brush_.Handle());
        if (!(selected_ & (kBrush << 8))) oldBrush_ = old;
        selected_ |= kBrush | (kBrush << 8);
        SetBkColor(dc_, ColorToRGB(brush_.Color()));
        // A bsClear brush makes text and pattern backgrounds transparent.
        SetBkMode(dc_, brush_.Style() == TBrushStyle::bsClear ? TRANSPARENT : OPAQUE);
    }
    // A monochrome pattern takes both its colours from the context: the font colour for the
    // 0 bits, the brush colour for the 1 bits.
    if ((state & kBrush) && brush_.Bitmap()) {
        SetTextColor(dc_, ColorToRGB(font_.Color()));
        SetBkColor(dc_, ColorToRGB(brush_.Color()));
    }
}

// Creates no context: with none it returns (0, 0).
POINT TCanvas::PenPos() const {
    POINT p{0, 0};
    if (dc_) GetCurrentPositionEx(dc_, &p);
    return p;
}

void TCanvas::MoveTo(int x, int y) {
    Require(0);
    MoveToEx(dc_, x, y, nullptr);
}

void TCanvas::LineTo(int x, int y) {
    // Lines and shapes need the pen for outlines and the brush for fills.
    Require(kPen | kBrush);
    ::LineTo(dc_, x, y);
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    Require(kPen | kBrush);
    ::Rectangle(dc_, x1, y1, x2, y2);
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) {
    Require(kPen | kBrush);
    ::RoundRect(dc_, x1, y1, x2, y2, x3, y3);
}

void TCanvas::Polygon(const std::vector<POINT>& points) {
    Require(kPen | kBrush);
    ::Polygon(dc_, points.data(), static_cast<int>(points.size()));
}

void TCanvas::FillRect(const RECT& rect) {
    Require(kBrush);
    ::FillRect(dc_, &rect, brush_.Handle());
}

void TCanvas::FrameRect(const RECT& rect) {
    Require(kBrush);
    ::FrameRect(dc_, &rect, brush_.Handle());
}

void TCanvas::DrawFocusRect(const RECT& rect) {
    Require(kBrush);
    ::DrawFocusRect(dc_, &rect);
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
    Require(kFont | kBrush);
    ExtTextOutA(dc_, x, y, 0, nullptr, text.data(), static_cast<UINT>(text.size()), nullptr);
    // Leaves the current position at the end of the text. Example: at x = 10 with text 40 pixels
    // wide, it becomes 50.
    MoveToEx(dc_, x + TextWidth(text), y, nullptr);
}

void TCanvas::TextRect(const RECT& rect, int x, int y, const std::string& text) {
    Require(kFont | kBrush);
    UINT options = ETO_CLIPPED;
    // With a non-clear brush, ETO_OPAQUE fills rect with the background colour that Require set
    // from the brush; the text is always clipped to rect.
    if (brush_.Style() != TBrushStyle::bsClear) options |= ETO_OPAQUE;
    ExtTextOutA(dc_, x, y, options, &rect, text.data(), static_cast<UINT>(text.size()), nullptr);
}

SIZE TCanvas::TextExtent(const std::string& text) {
    Require(kFont);
    SIZE size{0, 0};
    GetTextExtentPoint32A(dc_, text.data(), static_cast<int>(text.size()), &size);
    return size;
}

void TCanvas::TextOut(int x, int y, const std::wstring& text) {
    Require(kFont | kBrush);
    ExtTextOutW(dc_, x, y, 0, nullptr, text.data(), static_cast<UINT>(text.size()), nullptr);
    MoveToEx(dc_, x + TextWidth(text), y, nullptr);
}

void TCanvas::TextRect(const RECT& rect, int x, int y, const std::wstring& text) {
    Require(kFont | kBrush);
    UINT options = ETO_CLIPPED;
    if (brush_.Style() != TBrushStyle::bsClear) options |= ETO_OPAQUE;
    ExtTextOutW(dc_, x, y, options, &rect, text.data(), static_cast<UINT>(text.size()), nullptr);
}

SIZE TCanvas::TextExtent(const std::wstring& text) {
    Require(kFont);
    SIZE size{0, 0};
    GetTextExtentPoint32W(dc_, text.data(), static_cast<int>(text.size()), &size);
    return size;
}

int TCanvas::DrawWideText(RECT& rect, const std::wstring& text, UINT format) {
    Require(kFont | kBrush);
    return ::DrawTextW(dc_, text.data(), static_cast<int>(text.size()), &rect, format);
}

void TCanvas::Draw(int x, int y, TGraphic* graphic) {
    // A null or empty graphic draws nothing. Otherwise it is drawn at its own size: at (5, 5), a
    // 16 by 16 graphic gets {5, 5, 21, 21}.
    if (!graphic || graphic->Empty()) return;
    RECT rect{x, y, x + graphic->Width(), y + graphic->Height()};
    graphic->Draw(*this, rect);
}

void TCanvas::StretchDraw(const RECT& rect, TGraphic* graphic) {
    if (graphic && !graphic->Empty()) graphic->Draw(*this, rect);
}

void TCanvas::CopyRect(const RECT& dest, TCanvas& source, const RECT& sourceRect) {
    Require(kBrush);
    // Handle() on the source selects its tools and may create its context or throw.
    HDC from = source.Handle();
    // The copy scales when the two rectangles differ in size, and applies copyMode_ as its raster
    // operation.
    StretchBlt(dc_, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, from,
               sourceRect.left, sourceRect.top, sourceRect.right - sourceRect.left,
               sourceRect.bottom - sourceRect.top, copyMode_);
}

TColor TCanvas::Pixel(int x, int y) {
    Require(0);
    return static_cast<TColor>(GetPixel(dc_, x, y));
}

void TCanvas::SetPixel(int x, int y, TColor color) {
    Require(0);
    ::SetPixel(dc_, x, y, ColorToRGB(color));
}

RECT TCanvas::ClipRect() {
    Require(0);
    RECT rect{0, 0, 0, 0};
    GetClipBox(dc_, &rect);
    return rect;
}
