#pragma once
// The tree's hint window: a plain hint (the node's hint text) or, in tooltip mode, the whole
// text of a cell that its column cuts off, laid over the cut text. The tree fills a
// TVTHintData when it decides to show a hint (CM_HINTSHOW) and names this class; the
// application's hint handling makes, shows and frees the window. GUI thread only.
#include "gui/Hints.h"
#include "vtree/VTTypes.h"

#include <string>

class TCustomVirtualStringTree;
struct TVirtualNode;

enum class TVTHintMode : uint8_t { hmDefault, hmHint, hmHintAndDefault, hmTooltip };

struct TVTHintData {
    TCustomVirtualStringTree* Tree = nullptr;
    TVirtualNode* Node = nullptr; // none: a plain hint
    TColumnIndex Column = NoColumn;
    std::wstring DefaultHint; // shown as it is when not empty; else the tree is asked
    std::wstring HintText;    // what the window shows
};

class TVirtualTreeHintWindow : public THintWindow {
  public:
    using THintWindow::THintWindow;
    std::string ClassName() const override { return "TVirtualTreeHintWindow"; }

    RECT CalcHintRect(int MaxWidth, const std::string& Hint, void* Data) override;
    void ActivateHint(RECT Rect, const std::string& Hint) override;
    // The header lies in the tree's non-client area: moving there keeps the hint.
    bool IsHintMsg(const TMessage& Message) override;
    const TVTHintData& HintData() const { return data_; }

  protected:
    void CreateParams(TCreateParams& Params) override;
    void WndProc(TMessage& Message) override;
    void Paint() override;

  private:
    bool Tooltip() const;
    TVTHintData data_;
};
