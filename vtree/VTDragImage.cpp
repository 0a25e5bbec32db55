/*
 * Draws a translucent drag picture straight onto the screen and puts back the pixels it covers.
 * PrepareDrag first offers the picture to the shell's drag-image helper. Only when the helper
 * refuses and MMX is present does it copy the picture, give it a per-pixel alpha and size the
 * background and scratch bitmaps. ShowImage saves the screen under the image into backImage_, and
 * Draw blends the picture over a copy of that background before blitting the result. DragTo and
 * HideImage restore or shift that saved background, RecaptureBackground repaints the tree into it,
 * and StopDrag restores the screen and empties all three bitmaps.
 */
#include "vtree/VTDragImage.h"

#include "gui/ComObject.h"
#include "vtree/VTGdi.h"
#include "vtree/VirtualDrawTree.h"

#include <shlobj.h>

#include <cmath>
#include <cstdlib>

namespace {

// The screen's device context for the time of one step.
class ScreenDC {
  public:
    // GetDC(nullptr) is the whole screen's DC; the destructor releases it when the step's scope
    // ends.
    ScreenDC() : dc_(GetDC(nullptr)) {}
    ~ScreenDC() { ReleaseDC(nullptr, dc_); }
    ScreenDC(const ScreenDC&) = delete;
    ScreenDC& operator=(const ScreenDC&) = delete;
    operator HDC() const { return dc_; }

  private:
    HDC dc_;
};

// Hands the picture to the system's drag-source image service for the drag of Data; false
// when the system has no such service or refuses it (Wine's answers every call E_NOTIMPL).
bool HandToSystem(TBitmap& Picture, COLORREF Key, IDataObject* Data) {
    TComPtr<IDragSourceHelper> helper;
    if (FAILED(CoCreateInstance(CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IDragSourceHelper, reinterpret_cast<void**>(helper.Receive()))))
        return false;
    const int w = Picture.Width(), h = Picture.Height();
    SHDRAGIMAGE image{};
    image.sizeDragImage = {w, h};
    // The cursor sits at the picture's centre in the system's drawing.
    image.ptOffset = {w / 2, h / 2};
    image.hbmpDragImage =
        static_cast<HBITMAP>(CopyImage(Picture.Handle(), IMAGE_BITMAP, w, h, LR_COPYRETURNORG));
    image.crColorKey = Key;
    if (image.hbmpDragImage && SUCCEEDED(helper->InitializeFromBitmap(&image, Data)))
        return true; // the system owns the copy now
    // On failure the copy is still ours.
    if (image.hbmpDragImage) DeleteObject(image.hbmpDragImage);
    return false;
}

} // namespace

void TVTDragImage::PrepareDrag(TBitmap& Picture, POINT ImagePosition, POINT HotSpot,
                               IDataObject* DataObject) {
    // Any earlier drag's image is put back and its bitmaps emptied before new ones are made.
    StopDrag();
    const int w = Picture.Width(), h = Picture.Height();
    if (w <= 0 || h <= 0) return;
    systemDragImage_ =
        DataObject &&
        HandToSystem(Picture, KeyColor == clNone ? CLR_NONE : ColorToRGB(KeyColor), DataObject);
    // When the system took the picture, or MMX is missing, prepared_ stays false, so IsVisible is
    // false and ShowImage, HideImage and DragTo draw nothing.
    if (systemDragImage_ || !CurrentSystemInfo().MMXAvailable) return;
    lastPosition_ = HotSpot;
    for (TBitmap* b : {&imageBitmap_, &alphaImage_, &backImage_})
        b->SetSize(w, h);
    RECT all{0, 0, w, h};
    if (ImageBias == 0)
        BitBlt(imageBitmap_.Canvas().Handle(), 0, 0, w, h, Picture.Canvas().Handle(), 0, 0,
               SRCCOPY);
    else
        AlphaBlendBitmaps(Picture.Canvas().Handle(), imageBitmap_.Canvas().Handle(), all, {0, 0},
                          TBlendMode::BlendConstantAlpha, 255, ImageBias);
    BuildAlphaChannel();
    imagePosition_ = ImagePosition;
    // The image stays hidden until the first ShowImage, which saves the background before drawing.
    hidden_ = inDrag_ = prepared_ = true;
}

void TVTDragImage::BuildAlphaChannel() {
    // Pending GDI drawing must land in the bitmap before ScanLine reads its pixels directly.
    GdiFlush();
    const int w = imageBitmap_.Width(), h = imageBitmap_.Height();
    // Distances are scaled by the longer side. For a 100 by 100 picture the centre gets alpha 255,
    // the middle of an edge (distance 0.5) gets round(255·e^-4) = 5, and a corner (distance 0.707)
    // gets 1.
    const double d = std::max(w, h);
    const bool keyed = KeyColor != clNone;
    const uint32_t key = keyed ? ColorToRGB(KeyColor) : 0;
    // The pixel's bytes are blue, green, red: the key as 0x00BBGGRR reads back swapped.
    const uint32_t keyPixel = ((key & 0xFF) << 16) | (key & 0xFF00) | ((key >> 16) & 0xFF);
    for (int y = 0; y < h; ++y) {
        uint32_t* row = imageBitmap_.ScanLine(y);
        for (int x = 0; x < w; ++x) {
            double dx = (x - w / 2) / d, dy = (y - h / 2) / d;
            auto alpha = static_cast<uint32_t>(
                std::lround(255 * std::exp(-8 * std::sqrt(dx * dx + dy * dy))));
            // Key-coloured pixels become fully transparent whatever their distance from the
            // centre.
            if (keyed && (row[x] & 0xFFFFFF) == keyPixel) alpha = 0;
            row[x] = (row[x] & 0xFFFFFF) | (alpha << 24);
        }
    }
}

uint8_t TVTDragImage::AlphaAt(int X, int Y) {
    GdiFlush();
    return prepared_ ? static_cast<uint8_t>(imageBitmap_.ScanLine(Y)[X] >> 24) : 0;
}

void TVTDragImage::Draw(HDC Screen) {
    const int w = backImage_.Width(), h = backImage_.Height();
    HDC alpha = alphaImage_.Canvas().Handle();
    BitBlt(alpha, 0, 0, w, h, backImage_.Canvas().Handle(), 0, 0, SRCCOPY);
    // Without fading or a key colour, the alpha bytes are ignored and Opacity alone applies.
    bool perPixel = FadeEdges || KeyColor != clNone;
    AlphaBlendBitmaps(imageBitmap_.Canvas().Handle(), alpha, {0, 0, w, h}, {0, 0},
                      perPixel ? TBlendMode::BlendMasterAlpha : TBlendMode::BlendConstantAlpha,
                      Opacity, ResultBias);
    BitBlt(Screen, imagePosition_.x, imagePosition_.y, w, h, alpha, 0, 0, SRCCOPY);
}

void TVTDragImage::ShowImage() {
    // A second call while the image is shown would save the drawn image itself as the background.
    if (!(inDrag_ && prepared_ && hidden_)) return;
    hidden_ = false;
    GdiFlush();
    ScreenDC screen;
    BitBlt(backImage_.Canvas().Handle(), 0, 0, backImage_.Width(), backImage_.Height(), screen,
           imagePosition_.x, imagePosition_.y, SRCCOPY);
    Draw(screen);
}

void TVTDragImage::HideImage() {
    if (!IsVisible()) return;
    hidden_ = true;
    ScreenDC screen;
    BitBlt(screen, imagePosition_.x, imagePosition_.y, backImage_.Width(), backImage_.Height(),
           backImage_.Canvas().Handle(), 0, 0, SRCCOPY);
}

POINT TVTDragImage::Delta(POINT P) const {
    // Delta is the last point minus the new one: a move 5 pixels right gives d.x = -5, and DragTo
    // subtracts it, so imagePosition_.x grows by 5.
    POINT d{lastPosition_.x - P.x, lastPosition_.y - P.y};
    if (Restriction == TVTDragMoveRestriction::VerticalOnly) d.x = 0;
    if (Restriction == TVTDragMoveRestriction::HorizontalOnly) d.y = 0;
    return d;
}

bool TVTDragImage::WillMove(POINT P) const {
    POINT d = Delta(P);
    return IsVisible() && (d.x != 0 || d.y != 0);
}

bool TVTDragImage::DragTo(POINT P, bool ForceRepaint) {
    POINT d = Delta(P);
    bool moves = d.x != 0 || d.y != 0 || ForceRepaint;
    if (!moves) return false;
    if (IsVisible()) {
        const int w = backImage_.Width(), h = backImage_.Height();
        ScreenDC screen;
        HDC back = backImage_.Canvas().Handle();
        POINT old = imagePosition_;
        imagePosition_.x -= d.x;
        imagePosition_.y -= d.y;
        // A move of a full width or height leaves no overlap: the whole old area is restored and
        // the new one captured.
        if (ForceRepaint || std::abs(d.x) >= w || std::abs(d.y) >= h) {
            BitBlt(screen, old.x, old.y, w, h, back, 0, 0, SRCCOPY);
            // The window repaints before the capture, so the saved background holds fresh pixels.
            if (ForceRepaint && window_)
                RedrawWindow(window_, nullptr, nullptr, RDW_UPDATENOW | RDW_FRAME);
            BitBlt(back, 0, 0, w, h, screen, imagePosition_.x, imagePosition_.y, SRCCOPY);
        } else {
            // The strips the image leaves go back to the screen; where old and new places
            // overlap the saved background moves along inside itself, and the strips the
            // image newly covers are taken from the screen.
            int saved = SaveDC(screen);
            ExcludeClipRect(screen, imagePosition_.x, imagePosition_.y, imagePosition_.x + w,
                            imagePosition_.y + h);
            BitBlt(screen, old.x, old.y, w, h, back, 0, 0, SRCCOPY);
            RestoreDC(screen, saved);
            TBitmap moved;
            moved.SetSize(w, h);
            HDC m = moved.Canvas().Handle();
            BitBlt(m, 0, 0, w, h, screen, imagePosition_.x, imagePosition_.y, SRCCOPY);
            // For example, with old x = 100, new x = 110 and d.x = -10, back's column 10 (screen x
            // 110) lands at column 0. The last 10 columns keep the screen pixels taken on the line
            // before.
            BitBlt(m, d.x, d.y, w, h, back, 0, 0, SRCCOPY);
            BitBlt(back, 0, 0, w, h, m, 0, 0, SRCCOPY);
        }
        Draw(screen);
    }
    // The last position changes only on a move, so a refused move keeps the point later deltas
    // count from.
    lastPosition_ = P;
    return true;
}

RECT TVTDragImage::GetImageRect() const {
    if (!IsVisible()) return {};
    return {imagePosition_.x, imagePosition_.y, imagePosition_.x + backImage_.Width(),
            imagePosition_.y + backImage_.Height()};
}

void TVTDragImage::RecaptureBackground(TCustomVirtualDrawTree& Tree, RECT R, HRGN VisibleRegion,
                                       bool CaptureNCArea, bool ReshowDragImage) {
    if (!IsVisible()) return;
    const RECT image = GetImageRect();
    const POINT origin = Tree.ClientToScreen({0, 0});
    RECT part = R;
    // R is in client coordinates; it is moved to screen coordinates to compare it with the image.
    OffsetRect(&part, origin.x, origin.y);
    if (!IntersectRect(&part, &part, &image)) return;
    HDC back = backImage_.Canvas().Handle();
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(clip, VisibleRegion, nullptr, RGN_COPY);
    // With the image at (300,200), screen point (310,205) becomes (10,5) in the bitmap.
    OffsetRgn(clip, -image.left, -image.top);
    SelectClipRgn(back, clip);
    // The tree's rows under the image, painted where they lie in it.
    RECT window = part;
    // The part, back in client coordinates and less the tree's OffsetX and OffsetY, is the area
    // PaintTree paints; it lands at the part's place inside the image.
    OffsetRect(&window, -origin.x - Tree.OffsetX(), -origin.y - Tree.OffsetY());
    Tree.PaintTree(backImage_.Canvas(), window, {part.left - image.left, part.top - image.top},
                   WindowPaintOptions);
    if (CaptureNCArea) {
        // The frame and the header, printed with the window's origin at its place in the image.
        RECT frame;
        GetWindowRect(Tree.Handle(), &frame);
        POINT saved;
        // WM_PRINT draws from the window's corner. With the window at (250,150) and the image at
        // (300,200), origin (50,50) puts window point (50,50) at image (0,0).
        SetWindowOrgEx(back, image.left - frame.left, image.top - frame.top, &saved);
        SendMessageW(Tree.Handle(), WM_PRINT, reinterpret_cast<WPARAM>(back), PRF_NONCLIENT);
        SetWindowOrgEx(back, saved.x, saved.y, nullptr);
    }
    // The bitmap's DC is reused later, so its clip is removed and the region deleted.
    SelectClipRgn(back, nullptr);
    DeleteObject(clip);
    if (ReshowDragImage) {
        GdiFlush();
        ScreenDC screen;
        Draw(screen);
    }
}

void TVTDragImage::StopDrag() {
    // HideImage must run before the flags are cleared, because it restores the screen only while
    // IsVisible holds.
    HideImage();
    inDrag_ = prepared_ = systemDragImage_ = false;
    // Size 0 releases the pixels; the next PrepareDrag sizes the bitmaps again.
    for (TBitmap* b : {&imageBitmap_, &alphaImage_, &backImage_})
        b->SetSize(0, 0);
}
