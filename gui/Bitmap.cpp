/*
 * Holds a GDI bitmap together with a canvas whose memory context has that bitmap selected. Each
 * change of size, monochrome or content goes through Recreate, which first takes the old bitmap
 * out of the context and then deletes it. On its next use the canvas creates its context again and
 * selects the new bitmap.
 */
#include "gui/Bitmap.h"

#include "runtime/Exception.h"

#include <cstring>

// The memory context lives as long as the canvas; the bitmap is selected into it while
// the bitmap exists and taken out before the bitmap is replaced or freed.
class TBitmap::TBitmapCanvas : public TCanvas {
  public:
    explicit TBitmapCanvas(TBitmap& owner) : owner_(owner) {}
    ~TBitmapCanvas() override { Release(); }

    void Release() {
        if (!memDC_) return;
        DeselectTools();
        // Putting the context's original bitmap back frees the owner's bitmap, so it can be
        // deleted.
        SelectObject(memDC_, oldBitmap_);
        SetHandle(nullptr);
        DeleteDC(memDC_);
        memDC_ = nullptr;
    }

  protected:
    void CreateHandle() override {
        // A canvas asked for before any size is set makes a 1×1 bitmap, so the context always has
        // a bitmap to draw on.
        if (!owner_.handle_) owner_.SetSize(1, 1);
        memDC_ = CreateCompatibleDC(nullptr);
        oldBitmap_ = SelectObject(memDC_, owner_.handle_);
        SetHandle(memDC_);
    }

  private:
    TBitmap& owner_;
    HDC memDC_ = nullptr;
    HGDIOBJ oldBitmap_ = nullptr;
};

TBitmap::TBitmap() = default;

TBitmap::~TBitmap() {
    // The canvas goes first, so its context no longer holds the bitmap when Free deletes it.
    canvas_.reset();
    Free();
}

void TBitmap::Free() {
    // A bitmap still selected into a context is taken out before it is deleted.
    if (canvas_) canvas_->Release();
    if (handle_) DeleteObject(handle_);
    handle_ = nullptr;
    bits_ = nullptr;
}

void TBitmap::Recreate(int width, int height) {
    Free();
    width_ = width;
    height_ = height;
    // A zero or negative size leaves no bitmap, so Empty is true.
    if (width <= 0 || height <= 0) return;
    if (monochrome_) {
        handle_ = CreateBitmap(width, height, 1, 1, nullptr);
    } else {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height; // top-down: row 0 is the top row
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        handle_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        bits_ = static_cast<uint32_t*>(bits);
        // New pixels are cleared to 0: a 10×5 bitmap clears 200 bytes.
        if (bits_) memset(bits_, 0, static_cast<size_t>(width) * height * 4);
    }
    if (!handle_) throw Exception("Out of system resources");
}

void TBitmap::SetSize(int width, int height) {
    // The same size with a live bitmap keeps its pixels; any other size recreates the bitmap and
    // clears it.
    if (width == width_ && height == height_ && handle_) return;
    Recreate(width, height);
}

void TBitmap::SetMonochrome(bool value) {
    if (value == monochrome_) return;
    monochrome_ = value;
    Recreate(width_, height_);
}

TColor TBitmap::TransparentColor() {
    if (transparentColor_ != clDefault) return transparentColor_;
    // With no colour set, the bottom-left pixel decides; an empty bitmap gives clNone.
    return height_ > 0 ? Canvas().Pixel(0, height_ - 1) : clNone;
}

uint32_t* TBitmap::ScanLine(int row) {
    if (!bits_ || row < 0 || row >= height_) return nullptr;
    // GDI may still be drawing into the section; pixels are read only after it finished.
    GdiFlush();
    // Rows are width_ 32-bit pixels with no padding: at width 10, row 3 starts at pixel 30.
    return bits_ + static_cast<size_t>(row) * width_;
}

TCanvas& TBitmap::Canvas() {
    if (!canvas_) canvas_ = std::make_unique<TBitmapCanvas>(*this);
    return *canvas_;
}

void TBitmap::Draw(TCanvas& canvas, const RECT& rect) {
    HDC target = canvas.Handle();
    HDC source = Canvas().Handle();
    int w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (transparent_) {
        TransparentBlt(target, rect.left, rect.top, w, h, source, 0, 0, width_, height_,
                       ColorToRGB(TransparentColor()));
    } else {
        StretchBlt(target, rect.left, rect.top, w, h, source, 0, 0, width_, height_,
                   canvas.CopyMode());
    }
}

void TBitmap::Assign(TBitmap& source) {
    if (&source == this) return;
    monochrome_ = source.monochrome_;
    Recreate(source.width_, source.height_);
    transparent_ = source.transparent_;
    transparentColor_ = source.transparentColor_;
    if (!handle_) return;
    // Recreate released the old context, so Canvas().Handle() makes a new one with the new bitmap
    // selected.
    BitBlt(Canvas().Handle(), 0, 0, width_, height_, source.Canvas().Handle(), 0, 0, SRCCOPY);
}

bool TBitmap::LoadFromResourceName(HINSTANCE instance, const std::string& name) {
    HBITMAP loaded = static_cast<HBITMAP>(
        LoadImageA(instance, name.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!loaded) return false;
    BITMAP info{};
    GetObjectA(loaded, sizeof(info), &info);
    monochrome_ = false;
    // The resource is copied into a 32-bit DIB of the same size, so ScanLine works on it as on any
    // other bitmap.
    Recreate(info.bmWidth, info.bmHeight);
    HDC from = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(from, loaded);
    BitBlt(Canvas().Handle(), 0, 0, width_, height_, from, 0, 0, SRCCOPY);
    SelectObject(from, old);
    DeleteDC(from);
    DeleteObject(loaded);
    return true;
}
