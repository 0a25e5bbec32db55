// The tree's picture properties: the image lists it draws from (each followed through a
// change link and a free notification), the check image kind and the background picture.
#include "gui/Menus.h"
#include "vtree/VirtualDrawTree.h"

// The old list's change link and free notification are dropped before Field changes, and the new
// list's are registered after. This keeps change and free events tied only to the current list; a
// null on either side skips that half.
void TCustomVirtualDrawTree::HookImageList(TImageList*& Field, TChangeLink& Link,
                                           TImageList* Value) {
    if (Field) {
        Field->UnRegisterChanges(&Link);
        Field->RemoveFreeNotification(this);
    }
    Field = Value;
    if (Field) {
        Field->RegisterChanges(&Link);
        Field->FreeNotification(this);
    }
}

// While the tree is being destroyed, a list change does not repaint it.
void TCustomVirtualDrawTree::ImageListChanged() {
    if (!TBaseVirtualTree::Destroying()) Invalidate();
}

// Setting the same list again changes nothing: no re-hook and no repaint.
void TCustomVirtualDrawTree::SetImages(TImageList* Value) {
    if (Value == images_) return;
    HookImageList(images_, imagesLink_, Value);
    Invalidate();
}

void TCustomVirtualDrawTree::SetStateImages(TImageList* Value) {
    if (Value == stateImages_) return;
    HookImageList(stateImages_, stateImagesLink_, Value);
    Invalidate();
}

void TCustomVirtualDrawTree::SetCustomCheckImages(TImageList* Value) {
    if (Value == customCheckImages_) return;
    HookImageList(customCheckImages_, customCheckImagesLink_, Value);
    Invalidate();
}

// Nothing happens unless StoreChanged returns true. While UpdateCount is above zero the repaint is
// left out here.
void TCustomVirtualDrawTree::SetCheckImageKind(TCheckImageKind Value) {
    if (!StoreChanged(checkImageKind_, Value)) return;
    if (UpdateCount() == 0) Invalidate();
}

// ckCustom gives customCheckImages_, which may be null; every other kind comes from the list
// globals_ holds for it.
TImageList* TCustomVirtualDrawTree::CheckImages() {
    if (checkImageKind_ == TCheckImageKind::ckCustom) return customCheckImages_;
    return &globals_->CheckImages(checkImageKind_);
}

// A check image's width is the list's width whatever the node holds. State and normal images count
// only when DoGetImageIndex gives an index of 0 or more; index starts at -1, so a handler that
// sets nothing gives 0.
int32_t TCustomVirtualDrawTree::GetHitImageWidth(PVirtualNode Node, TColumnIndex Column,
                                                 TVTHitImage Image) {
    TImageList* list = Image == TVTHitImage::Check   ? CheckImages()
                       : Image == TVTHitImage::State ? stateImages_
                                                     : images_;
    if (!list) return 0;
    if (Image == TVTHitImage::Check) return list->Width();
    bool ghosted = false;
    int32_t index = -1;
    DoGetImageIndex(Node,
                    Image == TVTHitImage::State ? TVTImageKind::ikState : TVTImageKind::ikNormal,
                    Column, ghosted, index);
    return index >= 0 ? list->Width() : 0;
}

// Sums the same width plus 2 per image that DetermineHitPosition steps over. Example: a check list
// 13 wide and a normal list 16 wide, with no state image, give 15 + 18 = 33.
int32_t TCustomVirtualDrawTree::ImagesWidth(PVirtualNode Node, TColumnIndex Column) {
    int32_t width = 0;
    bool checks = Column == Header().MainColumn() &&
                  TreeOptions().MiscOptions().Contains(TVTMiscOption::toCheckSupport) &&
                  Node->CheckType != TCheckType::ctNone;
    for (TVTHitImage image : {TVTHitImage::Check, TVTHitImage::State, TVTHitImage::Normal}) {
        if (image == TVTHitImage::Check && !checks) continue;
        if (int32_t w = GetHitImageWidth(Node, Column, image)) width += w + 2;
    }
    return width;
}

void TCustomVirtualDrawTree::SetBackground(TBitmap& Value) {
    background_.Assign(Value);
    Invalidate();
}

// firstTile steps back from the edge to the first tile, so that tiles fall where (x + origin -
// offset) is a multiple of the size. Example: edge 10, origin 0, offset 20 and size 32 give a
// phase of -10, made 22, so the first tile is at -12 and the next at 20. The phase is corrected
// because C++ % keeps the dividend's sign.
void TCustomVirtualDrawTree::TileBackground(TCanvas& Target, POINT Origin, const RECT& R) {
    const int w = background_.Width(), h = background_.Height();
    if (w <= 0 || h <= 0) return;
    const auto firstTile = [](int edge, int origin, int offset, int size) {
        int phase = (edge + origin - offset) % size;
        return edge - (phase < 0 ? phase + size : phase);
    };
    HDC dc = Target.Handle();
    HDC picture = background_.Canvas().Handle();
    int saved = SaveDC(dc);
    // The clip keeps overhanging tiles inside R, and SaveDC/RestoreDC keeps that clip from
    // outlasting the call.
    IntersectClipRect(dc, R.left, R.top, R.right, R.bottom);
    for (int y = firstTile(R.top, Origin.y, BackgroundOffsetY(), h); y < R.bottom; y += h)
        for (int x = firstTile(R.left, Origin.x, BackgroundOffsetX(), w); x < R.right; x += w)
            BitBlt(dc, x, y, w, h, picture, 0, 0, SRCCOPY);
    RestoreDC(dc, saved);
}

void TCustomVirtualDrawTree::Notification(TComponent* Component, TOperation Operation) {
    TCustomControl::Notification(Component, Operation);
    if (Operation != TOperation::opRemove) return;
    // A component being freed: forget it without touching it any more. Only the one that
    // goes is forgotten; the others stay.
    bool repaint = false;
    // Only the list that matches is cleared.
    if (Component == images_ || Component == stateImages_) {
        (Component == images_ ? images_ : stateImages_) = nullptr;
        repaint = true;
    }
    // The kind falls back to ckLightCheck, so CheckImages no longer hands out the list being
    // freed.
    if (Component == customCheckImages_) {
        customCheckImages_ = nullptr;
        checkImageKind_ = TCheckImageKind::ckLightCheck;
        repaint = true;
    }
    if (Component == PopupMenu()) SetPopupMenu(nullptr);
    if (Component == headerPopupMenu_) headerPopupMenu_ = nullptr;
    // Header images belong to the header, so the header is what gets repainted.
    if (Component == headerImages_) {
        headerImages_ = nullptr;
        InvalidateHeader();
    }
    // No repaint while the tree itself is being destroyed.
    if (repaint && !TBaseVirtualTree::Destroying()) Invalidate();
}
