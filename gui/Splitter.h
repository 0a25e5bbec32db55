#pragma once
// A bar between two aligned controls that the user drags to resize the control before it
// (the one on the same side, touching it). Aligned left or right it splits horizontally,
// top or bottom vertically.
#include "gui/CustomControl.h"

class TSplitter : public TCustomControl {
  public:
    explicit TSplitter(TComponent* AOwner);
    std::string ClassName() const override { return "TSplitter"; }
    int MinSize() const { return minSize_; }
    void SetMinSize(int value) { minSize_ = value; }

    TNotifyEvent OnMoved; // after a drag ended

  protected:
    void Paint() override;
    void WndProc(TMessage& message) override;

  private:
    TControl* FindControl() const;
    bool Horizontal() const;

    int minSize_ = 30;
    TControl* sizing_ = nullptr; // not owned, while dragging
    POINT downPos_{0, 0};
    int startSize_ = 0;
};
