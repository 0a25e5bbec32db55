#pragma once
// A list of same-sized images over a common-controls image list (32-bit colour with a mask).
// It owns its list unless ShareImages is set (the shell's system image list). Users that
// draw from it hear OnChange after every change.
#include "gui/Bitmap.h"
#include "gui/Component.h"
#include "gui/Icon.h"

#include <commctrl.h>

#include <vector>

// A user's subscription to an image list's changes; it unregisters itself when freed.
class TImageList;
class TChangeLink {
  public:
    TChangeLink() = default;
    ~TChangeLink();
    TChangeLink(const TChangeLink&) = delete;
    TChangeLink& operator=(const TChangeLink&) = delete;
    TImageList* Sender() const { return sender_; }
    TNotifyEvent OnChange;
    // Several users (a tree, a menu) each follow the list through a link of their own.
    void RegisterChanges(TChangeLink* link);
    void UnRegisterChanges(TChangeLink* link);

  private:
    friend class TImageList;
    TImageList* sender_ = nullptr; // not owned
};

class TImageList : public TComponent {
  public:
    explicit TImageList(TComponent* AOwner, int width = 16, int height = 16);
    ~TImageList() override;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Empties the list and gives it a new size.
    void SetSize(int width, int height);
    int Count() const;
    HIMAGELIST Handle();
    // Takes a list made elsewhere; with ShareImages the list is never destroyed here.
    void SetHandle(HIMAGELIST value);
    bool ShareImages() const { return shareImages_; }
    void SetShareImages(bool value) { shareImages_ = value; }
    TColor BkColor() const { return bkColor_; }
    void SetBkColor(TColor value);

    // Each returns the new image's index, or -1.
    int Add(TBitmap* image, TBitmap* mask);
    // Pixels of maskColor become transparent.
    int AddMasked(TBitmap* image, TColor maskColor);
    int AddIcon(TIcon* icon);
    void Delete(int index);
    void Clear();
    // Disabled images are drawn greyed; overlay (1 to 15, 0 for none) is drawn on top.
    void Draw(TCanvas& canvas, int x, int y, int index, bool enabled = true, int overlay = 0);
    // Drawn half and half with blendColor (a selected row's image), its overlay with it;
    // with clNone half and half with what lies beneath it (a ghosted image).
    void DrawBlended(TCanvas& canvas, int x, int y, int index, TColor blendColor, int overlay = 0);
    // Makes image the overlay numbered overlay (1 to 15) that Draw puts on other images.
    bool Overlay(int image, int overlay);

    // Replaces the list by the square tiles of a bitmap resource strip: each tile TileWidth wide
    // (0: as wide as the strip is high), cut left to right. Masked: the strip's top-left colour is
    // transparent, and with systemColors its white, silver and grey become the system's
    // window, button face and button shadow colours. False when there is no such bitmap.
    bool LoadStrip(HINSTANCE instance, const std::string& name, bool masked, int TileWidth = 0,
                   bool systemColors = true);
    void GetIcon(int index, TIcon& icon);

    TNotifyEvent OnChange;
    // Several users (a tree, a menu) each follow the list through a link of their own.
    void RegisterChanges(TChangeLink* link);
    void UnRegisterChanges(TChangeLink* link);

  private:
    void Change();
    void FreeList();

    HIMAGELIST handle_ = nullptr;
    int width_, height_;
    bool shareImages_ = false;
    TColor bkColor_ = clNone;
    std::vector<TChangeLink*> links_; // not owned
};
