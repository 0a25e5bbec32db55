#pragma once
// The bars of the common controls: the status bar at the foot of a form (panels of given
// widths with their texts, alignment and bevel, or drawn by the program on the bar's canvas;
// or one simple text; OnClick) and the progress bar (32-bit range).
#include "gui/CustomControl.h"
#include "gui/WinControl.h"

#include <vector>

enum class TStatusPanelBevel { pbNone, pbLowered, pbRaised };
enum class TStatusPanelStyle { psText, psOwnerDraw };

struct TStatusPanel {
    std::string Text;
    int Width = 50;
    TAlignment Alignment = TAlignment::taLeftJustify;
    TStatusPanelBevel Bevel = TStatusPanelBevel::pbLowered;
    TStatusPanelStyle Style = TStatusPanelStyle::psText;
};

class TStatusBar : public TWinControl {
  public:
    explicit TStatusBar(TComponent* AOwner);
    ~TStatusBar() override;
    std::string ClassName() const override { return "TStatusBar"; }
    int PanelCount() const { return static_cast<int>(panels_.size()); }
    const TStatusPanel& Panels(int index) const { return panels_[index]; }
    int AddPanel(const std::string& text, int width);
    void SetPanelText(int index, const std::string& text);
    void SetPanelWidth(int index, int width);
    void SetPanelAlignment(int index, TAlignment value);
    void SetPanelBevel(int index, TStatusPanelBevel value);
    // An owner-drawn panel is painted by OnDrawPanel.
    void SetPanelStyle(int index, TStatusPanelStyle value);
    bool SimplePanel() const { return simplePanel_; }
    void SetSimplePanel(bool value);
    void SetSimpleText(const std::string& value);
    // The panel at a client x, or -1.
    int PanelAt(int x) const;
    // In the bar's font: for measuring panel texts, and for OnDrawPanel while it draws.
    TCanvas& Canvas() { return canvas_; }

    // WM_DRAWITEM of an owner-drawn panel; Rect is the panel inside its bevel.
    std::function<void(TStatusBar* StatusBar, const TStatusPanel& Panel, const RECT& Rect)>
        OnDrawPanel;

  protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void WndProc(TMessage& message) override;

  private:
    void ApplyPanels();
    void ApplyPanelText(int index);
    void DrawPanel(const DRAWITEMSTRUCT& item);

    std::vector<TStatusPanel> panels_;
    TControlCanvas canvas_;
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
