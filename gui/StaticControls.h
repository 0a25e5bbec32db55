#pragma once
// Controls that only show something, drawn by themselves: TLabel (a line of text with
// alignment, colour, transparency and AutoSize; with a hand cursor and OnClick it serves as
// a link) and TImage (a bitmap or an icon, at the top-left, centred or stretched).
#include "gui/Bitmap.h"
#include "gui/CustomControl.h"
#include "gui/Icon.h"

class TLabel : public TCustomControl {
  public:
    explicit TLabel(TComponent* AOwner);
    std::string ClassName() const override { return "TLabel"; }
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool value);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool value);
    // With AutoSize the text decides the size; only the position is taken.
    void SetBounds(int left, int top, int width, int height) override;

  protected:
    void Paint() override;
    void WndProc(TMessage& message) override;
    void SetTextCore(const std::string& value) override;
    void FontChanged() override;

  private:
    // keepRight: a right-aligned label grows to the left when its text changes.
    void AdjustSize(bool keepRight = true);
    UINT DrawFlags() const;

    TAlignment alignment_ = TAlignment::taLeftJustify;
    bool transparent_ = false;
    bool autoSize_ = true;
    bool wordWrap_ = false;
    bool adjusting_ = false;
};

class TImage : public TCustomControl {
  public:
    explicit TImage(TComponent* AOwner);
    std::string ClassName() const override { return "TImage"; }
    TBitmap& Bitmap() { return bitmap_; }
    TIcon& Icon() { return icon_; }
    bool Center() const { return center_; }
    void SetCenter(bool value);
    bool Stretch() const { return stretch_; }
    void SetStretch(bool value);

  protected:
    void Paint() override;

  private:
    TBitmap bitmap_;
    TIcon icon_;
    bool center_ = false;
    bool stretch_ = false;
};
