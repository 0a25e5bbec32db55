/*
 * Wraps one HICON that the object frees on destruction or on replacement. The size is read from
 * the icon's bitmaps on each call. Assign and both loaders go through SetHandle, and ReleaseHandle
 * hands ownership out so the destructor leaves that icon alone.
 */
#include "gui/Icon.h"

#include "gui/Bitmap.h"

TIcon::~TIcon() {
    if (handle_) DestroyIcon(handle_);
}

int TIcon::Width() const {
    if (!handle_) return 0;
    ICONINFO info{};
    // GetIconInfo hands back bitmaps that the caller must delete, hence the DeleteObject calls; if
    // it fails, the system's icon width is assumed.
    if (!GetIconInfo(handle_, &info)) return GetSystemMetrics(SM_CXICON);
    BITMAP bm{};
    GetObjectA(info.hbmMask, sizeof(bm), &bm);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return bm.bmWidth;
}

int TIcon::Height() const {
    if (!handle_) return 0;
    ICONINFO info{};
    if (!GetIconInfo(handle_, &info)) return GetSystemMetrics(SM_CYICON);
    BITMAP bm{};
    GetObjectA(info.hbmMask, sizeof(bm), &bm);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    // A monochrome icon's mask holds the AND and the XOR halves one above the other.
    return info.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
}

void TIcon::Draw(TCanvas& canvas, const RECT& rect) {
    // DrawIconEx stretches the icon to the rectangle's size.
    DrawIconEx(canvas.Handle(), rect.left, rect.top, handle_, rect.right - rect.left,
               rect.bottom - rect.top, 0, nullptr, DI_NORMAL);
}

void TIcon::SetHandle(HICON icon) {
    // Setting the held handle again would destroy it while keeping it, so that case is a no-op.
    if (icon == handle_) return;
    if (handle_) DestroyIcon(handle_);
    handle_ = icon;
}

HICON TIcon::ReleaseHandle() {
    HICON icon = handle_;
    // Cleared so the destructor no longer destroys what the caller now owns.
    handle_ = nullptr;
    return icon;
}

void TIcon::Assign(const TIcon& source) {
    if (&source == this) return;
    // CopyIcon gives an independent handle, so each object destroys its own; an empty source
    // empties this one.
    SetHandle(source.handle_ ? CopyIcon(source.handle_) : nullptr);
}

bool TIcon::LoadFromResourceName(HINSTANCE instance, const std::string& name, int size) {
    HICON icon = static_cast<HICON>(
        LoadImageA(instance, name.c_str(), IMAGE_ICON, size, size, size ? 0 : LR_DEFAULTSIZE));
    if (!icon) return false;
    SetHandle(icon);
    return true;
}

bool TIcon::CreateFromBitmaps(TBitmap& color, TBitmap& mask) {
    // The bitmaps must not be selected into their canvases' contexts while the icon copies
    // them; copies are made unselected.
    GdiFlush();
    HBITMAP colorCopy =
        static_cast<HBITMAP>(CopyImage(color.Handle(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    HBITMAP maskCopy =
        static_cast<HBITMAP>(CopyImage(mask.Handle(), IMAGE_BITMAP, 0, 0, LR_MONOCHROME));
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = colorCopy;
    info.hbmMask = maskCopy;
    HICON icon = colorCopy && maskCopy ? CreateIconIndirect(&info) : nullptr;
    // CreateIconIndirect makes its own bitmaps from the copies, so the copies are deleted whether
    // or not it succeeded.
    if (colorCopy) DeleteObject(colorCopy);
    if (maskCopy) DeleteObject(maskCopy);
    if (!icon) return false;
    SetHandle(icon);
    return true;
}
