#pragma once
// The buttons: the system push button, check box and radio button, each raising OnClick
// itself from its reflected BN_CLICKED (a push button may close its modal form with a
// ModalResult and answer Enter (Default) or Esc (Cancel) on its form), and the flat speed
// button with a glyph and a caption, drawn by itself.
#include "gui/Bitmap.h"
#include "gui/CustomControl.h"
#include "gui/Form.h"

class TButton : public TWinControl {
  public:
    explicit TButton(TComponent* AOwner);
    std::string ClassName() const override { return "TButton"; }
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult value) { modalResult_ = value; }
    bool Default() const { return default_; }
    void SetDefault(bool value);
    bool Cancel() const { return cancel_; }
    void SetCancel(bool value) { cancel_ = value; }
    void Click() override;

  protected:
    void CreateParams(TCreateParams& params) override;
    void WndProc(TMessage& message) override;

  private:
    TModalResult modalResult_ = mrNone;
    bool default_ = false;
    bool cancel_ = false;
};

// Check box and radio button: the checked state lives in the window while it exists.
class TButtonControl : public TWinControl {
  public:
    explicit TButtonControl(TComponent* AOwner);
    bool Checked();
    void SetChecked(bool value);

  protected:
    void WndProc(TMessage& message) override;
    void CreateWnd() override;
    void DestroyingWnd() override;

  private:
    bool checked_ = false;
};

class TCheckBox : public TButtonControl {
  public:
    using TButtonControl::TButtonControl;
    std::string ClassName() const override { return "TCheckBox"; }

  protected:
    void CreateParams(TCreateParams& params) override;
};

class TRadioButton : public TButtonControl {
  public:
    using TButtonControl::TButtonControl;
    std::string ClassName() const override { return "TRadioButton"; }

  protected:
    void CreateParams(TCreateParams& params) override;
};

enum class TButtonLayout { blGlyphLeft, blGlyphTop };

class TSpeedButton : public TCustomControl {
  public:
    explicit TSpeedButton(TComponent* AOwner);
    std::string ClassName() const override { return "TSpeedButton"; }
    bool Flat() const { return flat_; }
    void SetFlat(bool value);
    // Drawn transparently: its bottom-left pixel's colour is left out.
    TBitmap& Glyph() { return glyph_; }
    TButtonLayout Layout() const { return layout_; }
    void SetLayout(TButtonLayout value);
    bool Down() const { return down_; }
    void SetDown(bool value);

  protected:
    void Paint() override;
    void WndProc(TMessage& message) override;
    void SetTextCore(const std::string& value) override;

  private:
    TBitmap glyph_;
    bool flat_ = true;
    bool hot_ = false;
    bool pressed_ = false;
    bool down_ = false;
    TButtonLayout layout_ = TButtonLayout::blGlyphLeft;
};
