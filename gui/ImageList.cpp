#include "gui/ImageList.h"

#include <algorithm>

namespace {

// The list must not be given a bitmap that is selected into a context (a bitmap's canvas
// keeps it selected), so it gets a copy; the copy also keeps AddMasked from changing ours.
HBITMAP Unselected(HBITMAP bitmap) {
    GdiFlush();
    return static_cast<HBITMAP>(CopyImage(bitmap, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

} // namespace

TImageList::TImageList(TComponent* AOwner, int width, int height)
    : TComponent(AOwner), width_(width), height_(height) {}

TImageList::~TImageList() {
    Destroying();
    for (TChangeLink* link : links_)
        link->sender_ = nullptr;
    FreeList();
}

TChangeLink::~TChangeLink() {
    if (sender_) sender_->UnRegisterChanges(this);
}

void TImageList::RegisterChanges(TChangeLink* link) {
    if (link->sender_) link->sender_->UnRegisterChanges(link);
    link->sender_ = this;
    links_.push_back(link);
}

void TImageList::UnRegisterChanges(TChangeLink* link) {
    links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end());
    link->sender_ = nullptr;
}

void TImageList::FreeList() {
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
    if (value) ImageList_GetIconSize(value, &width_, &height_);
    Change();
}

void TImageList::SetSize(int width, int height) {
    FreeList();
    width_ = width;
    height_ = height;
    Change();
}

int TImageList::Count() const {
    return handle_ ? ImageList_GetImageCount(handle_) : 0;
}

void TImageList::SetBkColor(TColor value) {
    bkColor_ = value;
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
    int index = ImageList_ReplaceIcon(Handle(), -1, icon->Handle());
    Change();
    return index;
}

void TImageList::Delete(int index) {
    if (handle_ && ImageList_Remove(handle_, index)) Change();
}

void TImageList::Clear() {
    if (handle_) ImageList_Remove(handle_, -1);
    Change();
}

void TImageList::Draw(TCanvas& canvas, int x, int y, int index, bool enabled) {
    if (!handle_ || index < 0 || index >= Count()) return;
    HDC dc = canvas.Handle();
    if (enabled) {
        ImageList_Draw(handle_, index, dc, x, y, ILD_NORMAL);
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
    params.fStyle = ILD_NORMAL;
    params.fState = ILS_SATURATE;
    params.Frame = static_cast<DWORD>(-100);
    if (!ImageList_DrawIndirect(&params))
        ImageList_DrawEx(handle_, index, dc, x, y, 0, 0, CLR_NONE, GetSysColor(COLOR_GRAYTEXT),
                         ILD_BLEND50);
}

void TImageList::GetIcon(int index, TIcon& icon) {
    icon.SetHandle(handle_ ? ImageList_GetIcon(handle_, index, ILD_NORMAL) : nullptr);
}
