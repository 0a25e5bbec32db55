#pragma once
// The bars of the common controls: the status bar at the foot of a form (panels of given
// widths with their texts, or one simple text; OnClick) and the progress bar (32-bit range).
#include "gui/WinControl.h"

#include <vector>

struct TStatusPanel {
    std::string Text;
    int Width = 50;
};

class TStatusBar : public TWinControl {
  public:
    explicit TStatusBar(TComponent* AOwner);
    std::string ClassName() const override { return "TStatusBar"; }
    int PanelCount() const { return static_cast<int>(panels_.size()); }
    TStatusPanel& Panels(int index) { return panels_[index]; }
    int AddPanel(const std::string& text, int width);
    void SetPanelText(int index, const std::string& text);
    void SetPanelWidth(int index, int width);
    bool SimplePanel() const { return simplePanel_; }
    void SetSimplePanel(bool value);
    void SetSimpleText(const std::string& value);
    // The panel at a client x, or -1.
    int PanelAt(int x) const;

  protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void WndProc(TMessage& message) override;

  private:
    void ApplyPanels();

    std::vector<TStatusPanel> panels_;
    bool simplePanel_ = false;
    std::string simpleText_;
};

class TProgressBar : public TWinControl {
  public:
    explicit TProgressBar(TComponent* AOwner);
    std::string ClassName() const override { return "TProgressBar"; }
    int Min() const { return min_; }
    int Max() const { return max_; }
    void SetRange(int min, int max);
    void SetMin(int value) { SetRange(value, max_); }
    void SetMax(int value) { SetRange(min_, value); }
    int Position();
    void SetPosition(int value);
    bool Smooth() const { return smooth_; }
    void SetSmooth(bool value);

  protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void DestroyingWnd() override;

  private:
    int min_ = 0, max_ = 100, position_ = 0;
    bool smooth_ = false;
};
