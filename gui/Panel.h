#pragma once
// A container with raised or lowered bevels, a border and an optional caption. Aligned
// children fill the area inside the bevels.
#include "gui/CustomControl.h"

enum class TBevelCut { bvNone, bvLowered, bvRaised };

class TPanel : public TCustomControl {
  public:
    explicit TPanel(TComponent* AOwner);
    std::string ClassName() const override { return "TPanel"; }
    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut value);
    TBevelCut BevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevelCut value);
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int value);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value);

  protected:
    void Paint() override;
    void AdjustClientRect(RECT& rect) override;
    void SetTextCore(const std::string& value) override;

  private:
    int BevelSize() const;

    TBevelCut bevelOuter_ = TBevelCut::bvRaised;
    TBevelCut bevelInner_ = TBevelCut::bvNone;
    int borderWidth_ = 0;
    TAlignment alignment_ = TAlignment::taCenter;
};
