#pragma once
// An icon handle with its size; owns the handle unless it was released or handed in as
// shared. Not copyable.
#include "gui/Canvas.h"

class TBitmap;

#include <string>

class TIcon : public TGraphic {
  public:
    TIcon() = default;
    ~TIcon() override;

    int Width() const override;
    int Height() const override;
    bool Empty() const override { return !handle_; }
    void Draw(TCanvas& canvas, const RECT& rect) override;

    HICON Handle() const { return handle_; }
    // Takes over icon (and frees the one it held).
    void SetHandle(HICON icon);
    // Gives the handle to the caller, who frees it.
    HICON ReleaseHandle();
    void Assign(const TIcon& source);
    // An icon made of a colour bitmap and a monochrome mask of the same size (mask bits set
    // where the icon is transparent; the colour there should be black). False on failure.
    bool CreateFromBitmaps(TBitmap& color, TBitmap& mask);
    // An icon resource of the module at the given size (0: the system's size for icons).
    bool LoadFromResourceName(HINSTANCE instance, const std::string& name, int size = 0);

  private:
    HICON handle_ = nullptr;
};
