/*
 * Wraps GDI fonts, pens and brushes. Each object keeps its attributes and builds its GDI handle
 * lazily in Handle(). A setter that changes something the handle encodes calls Changed, which
 * drops the handle, tells OnChange and deletes the old handle. Attributes the handle does not
 * hold, such as font colour and pen mode, only raise OnChange. The object deletes its handle when
 * it is destroyed.
 */
#include "gui/GraphicsObjects.h"

#include "gui/Bitmap.h"

#include <cmath>
#include <cstring>

namespace {

int ScreenPixelsPerInch() {
    HDC dc = GetDC(nullptr);
    // The screen's vertical resolution is read on every call, so each Height and SetHeight asks
    // GDI again.
    int ppi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    return ppi;
}

} // namespace

COLORREF ColorToRGB(TColor color) {
    // With the clSystemColor bit set, the low byte is a GetSysColor index; otherwise the top byte
    // is masked off.
    if (color & clSystemColor) return GetSysColor(color & 0xFF);
    return static_cast<COLORREF>(color) & 0x00FFFFFF;
}

TGraphicsObject::~TGraphicsObject() {
    if (handle_) DeleteObject(handle_);
}

// The old handle may still be selected into a context or set as a window's font; the
// listeners move to the new one first, then the old one can be deleted.
void TGraphicsObject::Changed() {
    HGDIOBJ old = handle_;
    // Cleared before OnChange, so a listener that calls Handle() gets a new handle while the old
    // one is still alive.
    handle_ = nullptr;
    if (OnChange) OnChange(this);
    if (old) DeleteObject(old);
}

TFont::TFont() : name_("Tahoma") {}

void TFont::SetName(const std::string& value) {
    if (value == name_) return;
    name_ = value;
    Changed();
}

void TFont::SetSize(int value) {
    if (value == size_) return;
    size_ = value;
    Changed();
}

int TFont::Height() const {
    // Points become pixels, and the negative height asks GDI for that character height. At 96 ppi,
    // size 8 gives -MulDiv(8, 96, 72) = -11.
    return -MulDiv(size_, ScreenPixelsPerInch(), 72);
}

void TFont::SetHeight(int value) {
    // The inverse, rounded by MulDiv: height -11 at 96 ppi gives size 8.
    SetSize(-MulDiv(value, 72, ScreenPixelsPerInch()));
}

void TFont::SetStyle(TFontStyles value) {
    if (value == style_) return;
    style_ = value;
    Changed();
}

void TFont::SetColor(TColor value) {
    if (value == color_) return;
    color_ = value;
    // The colour is not part of the GDI font, so the handle stays.
    if (OnChange) OnChange(this);
}

void TFont::Assign(const TFont& source) {
    if (&source == this) return;
    name_ = source.name_;
    size_ = source.size_;
    style_ = source.style_;
    color_ = source.color_;
    Changed();
}

HFONT TFont::Handle() {
    if (!handle_) {
        LOGFONTA lf{};
        lf.lfHeight = Height();
        lf.lfWeight = (style_ & fsBold) ? FW_BOLD : FW_NORMAL;
        lf.lfItalic = (style_ & fsItalic) ? 1 : 0;
        lf.lfUnderline = (style_ & fsUnderline) ? 1 : 0;
        lf.lfStrikeOut = (style_ & fsStrikeOut) ? 1 : 0;
        lf.lfCharSet = DEFAULT_CHARSET;
        lf.lfQuality = DEFAULT_QUALITY;
        // The last face-name byte is left at the zero from lf{}, so a longer name is truncated but
        // stays terminated.
        strncpy(lf.lfFaceName, name_.c_str(), LF_FACESIZE - 1);
        handle_ = CreateFontIndirectA(&lf);
    }
    return static_cast<HFONT>(handle_);
}

void TPen::SetColor(TColor value) {
    if (value == color_) return;
    color_ = value;
    Changed();
}

void TPen::SetWidth(int value) {
    if (value == width_) return;
    width_ = value;
    Changed();
}

void TPen::SetStyle(TPenStyle value) {
    if (value == style_) return;
    style_ = value;
    Changed();
}

void TPen::SetMode(int value) {
    if (value == mode_) return;
    mode_ = value;
    if (OnChange) OnChange(this);
}

void TPen::Assign(const TPen& source) {
    if (&source == this) return;
    color_ = source.color_;
    width_ = source.width_;
    style_ = source.style_;
    mode_ = source.mode_;
    Changed();
}

HPEN TPen::Handle() {
    if (!handle_) {
        static const int styles[] = {PS_SOLID,      PS_DASH, PS_DOT,        PS_DASHDOT,
                                     PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
        // The table must follow TPenStyle's declaration order, because it is indexed by the enum
        // value.
        handle_ = CreatePen(styles[static_cast<int>(style_)], width_, ColorToRGB(color_));
    }
    return static_cast<HPEN>(handle_);
}

void TBrush::SetColor(TColor value) {
    if (value == color_) return;
    color_ = value;
    // Giving a colour to a clear brush makes it solid, so the colour shows.
    if (style_ == TBrushStyle::bsClear) style_ = TBrushStyle::bsSolid;
    Changed();
}

void TBrush::SetStyle(TBrushStyle value) {
    if (value == style_) return;
    style_ = value;
    Changed();
}

void TBrush::SetBitmap(TBitmap* value) {
    bitmap_ = value;
    Changed();
}

void TBrush::Assign(const TBrush& source) {
    if (&source == this) return;
    color_ = source.color_;
    style_ = source.style_;
    bitmap_ = source.bitmap_;
    Changed();
}

HBRUSH TBrush::Handle() {
    if (!handle_) {
        if (bitmap_) {
            // A bitmap takes precedence over both style and colour.
            handle_ = CreatePatternBrush(bitmap_->Handle());
        } else if (style_ == TBrushStyle::bsClear) {
            // Stock objects are never deleted; a NULL_BRUSH from LOGBRUSH is our own.
            LOGBRUSH lb{BS_NULL, 0, 0};
            handle_ = CreateBrushIndirect(&lb);
        } else if (style_ == TBrushStyle::bsSolid) {
            handle_ = CreateSolidBrush(ColorToRGB(color_));
        } else {
            static const int hatches[] = {HS_HORIZONTAL, HS_VERTICAL, HS_FDIAGONAL,
                                          HS_BDIAGONAL,  HS_CROSS,    HS_DIAGCROSS};
            // The hatch styles are taken to follow two non-hatch values in TBrushStyle, so the
            // third value maps to HS_HORIZONTAL.
            handle_ = CreateHatchBrush(hatches[static_cast<int>(style_) - 2], ColorToRGB(color_));
        }
    }
    return static_cast<HBRUSH>(handle_);
}
