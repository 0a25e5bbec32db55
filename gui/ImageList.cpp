/*
 * Wraps a Win32 image list that Handle() creates on first use at width_ by height_, 32-bit with
 * masks. Bitmaps go in as unselected copies, and each change to content, size or handle runs
 * Change, which calls every registered TChangeLink and then OnChange. A link and its list point at
 * each other through sender_ and links_, and whichever is destroyed first detaches the other.
 * Drawing covers the normal, disabled and blended looks, and LoadStrip cuts a resource strip into
 * tiles.
 */
#include "gui/ImageList.h"

#include <algorithm>
#include <utility>

namespace {

// The list must not be given a bitmap that is selected into a context (a bitmap's canvas
// keeps it selected), so it gets a copy; the copy also keeps AddMasked from changing ours.
HBITMAP Unselected(HBITMAP bitmap) {
    GdiFlush();
    return static_cast<HBITMAP>(CopyImage(bitmap, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

// A 32-bit pixel of a TBitmap row (0x00RRGGBB) for a colour.
uint32_t RowPixel(TColor color) {
    const COLORREF c = ColorToRGB(color);
    // COLORREF is 0x00BBGGRR but a row pixel is 0x00RRGGBB, so clRed (0x0000FF) becomes 0xFF0000.
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

// Each channel halfway between a and b.
uint32_t Half(uint32_t a, uint32_t b) {
    // Each channel is halved before adding, so none carries into the next, and 1 is added where
    // both low bits are set. Example for one channel: 0xFF and 0x01 give 0x7F + 0x00 + 1 = 0x80.
    return ((a & 0xFEFEFE) >> 1) + ((b & 0xFEFEFE) >> 1) + (a & b & 0x010101);
}

// The draw style that puts overlay (1 to 15; 0 none) on an image.
UINT OverlayStyle(int overlay) {
    return overlay > 0 ? INDEXTOOVERLAYMASK(overlay) : 0;
}

// The strips are drawn in three fixed greys that stand for the user's colours.
void MapSystemColors(TBitmap& strip) {
    const std::pair<uint32_t, uint32_t> map[] = {
        {0xFFFFFF, RowPixel(clWindow)},
        {0xC0C0C0, RowPixel(clBtnFace)},
        {0x808080, RowPixel(clBtnShadow)},
    };
    for (int y = 0; y < strip.Height(); ++y) {
        uint32_t* row = strip.ScanLine(y);
        for (int x = 0; x < strip.Width(); ++x)
            for (auto [from, to] : map)
                if ((row[x] & 0xFFFFFF) == from) {
                    row[x] = to;
                    break;
                }
    }
}

} // namespace

TImageList::TImageList(TComponent* AOwner, int width, int height)
    : TComponent(AOwner), width_(width), height_(height) {}

TImageList::~TImageList() {
    Destroying();
    // Links are detached before the list goes, so a link destroyed later does not call back into
    // it.
    for (TChangeLink* link : links_)
        link->sender_ = nullptr;
    FreeList();
}

TChangeLink::~TChangeLink() {
    // A link that is still registered takes itself out, so the list never calls a destroyed link.
    if (sender_) sender_->UnRegisterChanges(this);
}

void TImageList::RegisterChanges(TChangeLink* link) {
    // A link belongs to one list at a time; registering it again on the same list removes it
    // first, so it never appears twice.
    if (link->sender_) link->sender_->UnRegisterChanges(link);
    link->sender_ = this;
    links_.push_back(link);
}

void TImageList::UnRegisterChanges(TChangeLink* link) {
    links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end());
    link->sender_ = nullptr;
}

void TImageList::FreeList() {
    // A shared list is left to its owner, and only the pointer is dropped.
    if (handle_ && !shareImages_) ImageList_Destroy(handle_);
    handle_ = nullptr;
}

HIMAGELIST TImageList::Handle() {
    if (!handle_) handle_ = ImageList_Create(width_, height_, ILC_COLOR32 | ILC_MASK, 4, 4);
    return handle_;
}

void TImageList::SetHandle(HIMAGELIST value) {
    FreeList();
    handle_ = value;
    // The size is taken from the list handed in.
    if (value) ImageList_GetIconSize(value, &width_, &height_);
    Change();
}

void TImageList::SetSize(int width, int height) {
    // Every image is lost: the list is freed and made anew on next use at the new size.
    FreeList();
    width_ = width;
    height_ = height;
    Change();
}

int TImageList::Count() const {
    // Having no list counts as empty and does not create one.
    return handle_ ? ImageList_GetImageCount(handle_) : 0;
}

void TImageList::SetBkColor(TColor value) {
    bkColor_ = value;
    // Creates the list if needed; clNone maps to CLR_NONE, so no background colour is set.
    ImageList_SetBkColor(Handle(), value == clNone ? CLR_NONE : ColorToRGB(value));
    Change();
}

void TImageList::Change() {
    // A handler may unregister its own link, so the list is walked over a copy.
    std::vector<TChangeLink*> links = links_;
    for (TChangeLink* link : links)
        if (link->OnChange) link->OnChange(this);
    if (OnChange) OnChange(this);
}

int TImageList::Add(TBitmap* image, TBitmap* mask) {
    if (!image) return -1;
    HBITMAP picture = Unselected(image->Handle());
    HBITMAP bits = mask ? Unselected(mask->Handle()) : nullptr;
    // The list copies the bitmaps, so our copies are deleted afterwards. A bitmap wider than
    // width_ adds one image per tile, and the first index is returned, or -1 on failure.
    int index = ImageList_Add(Handle(), picture, bits);
    DeleteObject(picture);
    if (bits) DeleteObject(bits);
    Change();
    return index;
}

int TImageList::AddMasked(TBitmap* image, TColor maskColor) {
    if (!image) return -1;
    HBITMAP handle = Unselected(image->Handle());
    int index = ImageList_AddMasked(Handle(), handle, ColorToRGB(maskColor));
    DeleteObject(handle);
    Change();
    return index;
}

int TImageList::AddIcon(TIcon* icon) {
    if (!icon || icon->Empty()) return -1;
    // Index -1 appends the icon instead of replacing one.
    int index = ImageList_ReplaceIcon(Handle(), -1, icon->Handle());
    Change();
    return index;
}

void TImageList::Delete(int index) {
    if (handle_ && ImageList_Remove(handle_, index)) Change();
}

void TImageList::Clear() {
    // Index -1 removes every image; Change runs even when there is no list.
    if (handle_) ImageList_Remove(handle_, -1);
    Change();
}

void TImageList::Draw(TCanvas& canvas, int x, int y, int index, bool enabled, int overlay) {
    if (!handle_ || index < 0 || index >= Count()) return;
    HDC dc = canvas.Handle();
    const UINT overlayStyle = OverlayStyle(overlay);
    if (enabled) {
        ImageList_Draw(handle_, index, dc, x, y, ILD_NORMAL | overlayStyle);
        return;
    }
    IMAGELISTDRAWPARAMS params{};
    params.cbSize = sizeof(params);
    params.himl = handle_;
    params.i = index;
    params.hdcDst = dc;
    params.x = x;
    params.y = y;
    params.rgbBk = CLR_NONE;
    params.rgbFg = CLR_NONE;
    params.fStyle = ILD_NORMAL | overlayStyle;
    // The disabled look is drawn desaturated; if DrawIndirect fails, a 50% blend toward the
    // grey-text colour is drawn instead.
    params.fState = ILS_SATURATE;
    params.Frame = static_cast<DWORD>(-100);
    if (!ImageList_DrawIndirect(&params))
        ImageList_DrawEx(handle_, index, dc, x, y, 0, 0, CLR_NONE, GetSysColor(COLOR_GRAYTEXT),
                         ILD_BLEND50);
}

void TImageList::DrawBlended(TCanvas& canvas, int x, int y, int index, TColor blendColor,
                             int overlay) {
    if (!handle_ || index < 0 || index >= Count()) return;
    // ILD_BLEND50 is not drawn alike everywhere (Wine draws the image unblended), so the
    // image is mixed with the colour here, over what lies beneath it, where its mask is set.
    TBitmap image, mask;
    image.SetSize(width_, height_);
    mask.SetSize(width_, height_);
    HDC target = canvas.Handle();
    // image starts as a copy of the target area, so ILD_TRANSPARENT below draws the image over the
    // real background.
    BitBlt(image.Canvas().Handle(), 0, 0, width_, height_, target, x, y, SRCCOPY);
    // clNone, as CLR_NONE for ILD_BLEND50: the image is mixed with what lies beneath it.
    const bool withBeneath = blendColor == clNone;
    TBitmap beneath;
    if (withBeneath) {
        beneath.SetSize(width_, height_);
        BitBlt(beneath.Canvas().Handle(), 0, 0, width_, height_, image.Canvas().Handle(), 0, 0,
               SRCCOPY);
    }
    const UINT overlayStyle = OverlayStyle(overlay);
    ImageList_Draw(handle_, index, image.Canvas().Handle(), 0, 0, ILD_TRANSPARENT | overlayStyle);
    mask.Canvas().Brush().SetColor(clWhite);
    mask.Canvas().FillRect({0, 0, width_, height_});
    // The mask starts white and ILD_MASK paints black where the image is opaque, so black pixels
    // mark where blending happens.
    ImageList_Draw(handle_, index, mask.Canvas().Handle(), 0, 0, ILD_MASK | overlayStyle);
    const uint32_t blend = RowPixel(blendColor);
    for (int row = 0; row < height_; ++row) {
        uint32_t* pixels = image.ScanLine(row);
        const uint32_t* opaque = mask.ScanLine(row);
        const uint32_t* under = withBeneath ? beneath.ScanLine(row) : nullptr;
        // Example: image 0x0000FF over a beneath pixel of 0xFFFFFF gives 0x7F7FFF; pixels outside
        // the mask keep the background that was copied in.
        for (int column = 0; column < width_; ++column)
            if ((opaque[column] & 0xFFFFFF) == 0)
                pixels[column] = Half(pixels[column], under ? under[column] & 0xFFFFFF : blend);
    }
    // The finished area goes back to the target in one blit.
    BitBlt(target, x, y, width_, height_, image.Canvas().Handle(), 0, 0, SRCCOPY);
}

bool TImageList::Overlay(int image, int overlay) {
    return handle_ && ImageList_SetOverlayImage(handle_, image, overlay);
}

bool TImageList::LoadStrip(HINSTANCE instance, const std::string& name, bool masked, int TileWidth,
                           bool systemColors) {
    TBitmap strip;
    if (!strip.LoadFromResourceName(instance, name) || strip.Height() <= 0) return false;
    // TileWidth 0 gives square tiles: a strip 16 high and 160 wide becomes ten 16x16 images.
    SetSize(TileWidth > 0 ? TileWidth : strip.Height(), strip.Height());
    if (!masked) {
        Add(&strip, nullptr);
        return true;
    }
    // The greys are mapped before the key is read, so the key is that pixel's mapped colour.
    if (systemColors) MapSystemColors(strip);
    const uint32_t key = strip.ScanLine(0)[0] & 0xFFFFFF;
    AddMasked(&strip, static_cast<TColor>(RGB((key >> 16) & 0xFF, (key >> 8) & 0xFF, key & 0xFF)));
    return true;
}

void TImageList::GetIcon(int index, TIcon& icon) {
    // With no list, or an index that ImageList_GetIcon cannot give, icon ends up empty.
    icon.SetHandle(handle_ ? ImageList_GetIcon(handle_, index, ILD_NORMAL) : nullptr);
}
