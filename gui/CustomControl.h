#pragma once
// An owner-drawn windowed control: WM_PAINT hands a canvas on the paint context to Paint.
// Outside painting the canvas draws through a window context taken on demand.
#include "gui/Canvas.h"
#include "gui/WinControl.h"

// A canvas on a control's window: the paint context while painting, else a context of its own.
class TControlCanvas : public TCanvas {
  public:
    explicit TControlCanvas(TWinControl& control) : control_(control) {}
    ~TControlCanvas() override { ReleaseHandle(); }
    void ReleaseHandle();
    // Borrows the paint context for the time of one WM_PAINT.
    void BeginPaint(HDC dc);
    void EndPaint();

  protected:
    void CreateHandle() override;

  private:
    TWinControl& control_;
    HDC ownDC_ = nullptr;
};

class TCustomControl : public TWinControl {
  public:
    explicit TCustomControl(TComponent* AOwner);
    ~TCustomControl() override;
    std::string ClassName() const override { return "TCustomControl"; }
    TCanvas& Canvas() { return canvas_; }

  protected:
    virtual void Paint() {}
    void WndProc(TMessage& message) override;
    void DestroyingWnd() override;

  private:
    TControlCanvas canvas_;
};
