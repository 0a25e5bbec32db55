#pragma once
// The tree's hint window: a plain hint (the node's hint text), in tooltip mode the whole
// text of a cell that its column cuts off, laid over the cut text, or for a node of a draw
// tree what its owner draws (OnGetHintSize, OnDrawHint). The tree fills a
// TVTHintData when it decides to show a hint (CM_HINTSHOW) and names this class; the
// application's hint handling makes, shows and frees the window. It casts a soft shadow on
// what lies under it and may fade or slide in; the animation handles messages between
// steps, so the window may go (be freed) during it. GUI thread only.
#include "gui/Bitmap.h"
#include "gui/Hints.h"
#include "vtree/VTTypes.h"

#include <memory>
#include <string>

class TCustomVirtualDrawTree;
struct TVirtualNode;

enum class TVTHintMode : uint8_t { hmDefault, hmHint, hmHintAndDefault, hmTooltip };
// How a hint appears; hatSystemDefault follows the system's tooltip animation settings.
enum class THintAnimationType : uint8_t { hatNone, hatFade, hatSlide, hatSystemDefault };

// The shadow right of and below a hint (every x86-64 processor has MMX).
constexpr int HintShadowSize = 5;
// Darkens the shadow strips of the Width x Height 32-bit DIB selected into DC, whose hint
// body is (0, 0, Width - HintShadowSize, Height - HintShadowSize): five passes of black at
// rising alpha over strips shrinking outwards, so the pixels next to the body get the
// darkest shade.
void DrawHintShadow(HDC DC, int Width, int Height);
// A plain hint's size without the shadow: Text's lines (at LF, CR or U+2028; none wrapped,
// so MaxWidth does not limit it) in the screen's hint font, as wide as the widest, with room
// for the frame and TextMargin on both sides.
RECT MeasureHintText(const std::wstring& Text, int MaxWidth, int TextMargin);

struct TVTHintData {
    TCustomVirtualDrawTree* Tree = nullptr; // any tree
    TVirtualNode* Node = nullptr;           // none: a plain hint
    TColumnIndex Column = NoColumn;
    RECT HintRect{};          // the size the owner of a draw tree asked for (OnGetHintSize)
    std::wstring DefaultHint; // shown as it is when not empty; else the tree is asked
    std::wstring HintText;    // what the window shows
    uint8_t BidiMode = 0;     // of the column, else the tree; 0 left-to-right
    TVTAlignment Alignment = TVTAlignment::taLeftJustify; // mirrored for right-to-left
};

class TVirtualTreeHintWindow : public THintWindow {
  public:
    using THintWindow::THintWindow;
    ~TVirtualTreeHintWindow() override;
    std::string ClassName() const override { return "TVirtualTreeHintWindow"; }

    // The text's size with margins, plus the shadow right and below; a node's own hint is
    // measured by its tree (DoGetNodeHintSize); for a node of a tree whose owner draws the
    // hints, the size it asked for as it is.
    RECT CalcHintRect(int MaxWidth, const std::string& Hint, void* Data) override;
    // Keeps Rect on the virtual screen, takes the screen under it as the shadow's
    // background and shows the hint by the tree's hint animation. While the tree animates
    // (a hint still appearing), the application's hint is cancelled instead.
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
    // The owner of a draw tree sizes and draws this node's hint.
    bool OwnerDrawn() const;
    // BidiMode and Alignment of the hint's column, else of the tree.
    void TakeTextLayout();
    // Draws the hint into the draw buffer.
    void BuildBuffer();
    // Puts one picture on the screen: StepSize 0 the whole hint with its shadow; else the
    // slide or fade picture Step of the animation.
    void InternalPaint(int32_t Step, int32_t StepSize);
    TVTHintData data_;
    THintAnimationType animation_ = THintAnimationType::hatNone;
    // The screen under the window at activation, the hint's own picture, and where a
    // picture is composed before it goes to the window; all the window's size.
    TBitmap background_, buffer_, target_;
    // Cleared when the window goes, for an animation step that outlives it.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
