#pragma once
// An off-screen picture: a 32-bit top-down DIB section (rows of 0x00RRGGBB pixels reachable
// through ScanLine) or, when Monochrome, a 1-bit device bitmap for pattern brushes. Its canvas
// draws into it through a memory context of its own. Owns the bitmap; not copyable.
#include "gui/Canvas.h"

#include <cstdint>
#include <memory>
#include <string>

class TBitmap : public TGraphic {
  public:
    TBitmap();
    ~TBitmap() override;

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    bool Empty() const override { return !handle_; }
    void Draw(TCanvas& canvas, const RECT& rect) override;

    void SetSize(int width, int height);
    void SetWidth(int value) { SetSize(value, height_); }
    void SetHeight(int value) { SetSize(width_, value); }
    bool Monochrome() const { return monochrome_; }
    void SetMonochrome(bool value);
    // Drawn with the TransparentColor left out (the bottom-left pixel when clDefault).
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool value) { transparent_ = value; }
    TColor TransparentColor();
    void SetTransparentColor(TColor value) { transparentColor_ = value; }

    // A row of Width pixels, top row 0; nullptr for a monochrome bitmap.
    uint32_t* ScanLine(int row);
    HBITMAP Handle() const { return handle_; }
    TCanvas& Canvas();
    void Assign(TBitmap& source);
    // A bitmap resource of the module; false when there is none by that name.
    bool LoadFromResourceName(HINSTANCE instance, const std::string& name);

  private:
    class TBitmapCanvas;
    void Recreate(int width, int height);
    void Free();

    HBITMAP handle_ = nullptr;
    uint32_t* bits_ = nullptr;
    int width_ = 0, height_ = 0;
    bool monochrome_ = false;
    bool transparent_ = false;
    TColor transparentColor_ = clDefault;
    std::unique_ptr<TBitmapCanvas> canvas_;
};
