/*
 * A hint window for a virtual draw tree. CalcHintRect adopts the hint data, picks the text and
 * sizes the window (a cell's text rectangle for tooltips, a tree-measured node hint, or plain
 * measured text), then adds room for the shadow. ActivateHint keeps the window on the virtual
 * screen, captures the screen under it into background_, builds the body into buffer_, and shows
 * it either at once or through the tree's animation. InternalPaint composes background, body and
 * shadow in target_ and copies the result to the window. The shared alive_ flag lets an animation
 * step notice that the window is gone.
 */
#include "vtree/VTHintWindow.h"

#include "gui/Screen.h"
#include "runtime/Application.h"
#include "vtree/VTGdi.h"
#include "vtree/VTHintPlacement.h"
#include "vtree/VirtualDrawTree.h"

#include <algorithm>

// Darkens a bottom strip and a right strip, each S pixels thick. Every pass shrinks the area, so
// the row or column nearest the body is blended all five times and comes out darkest.
void DrawHintShadow(HDC DC, int Width, int Height) {
    constexpr int S = HintShadowSize;
    constexpr int Alphas[S] = {5, 10, 20, 35, 50};
    // Black blended in (BlendConstantAlphaAndColor with colour 0); each pass one pixel
    // narrower at the outer edges.
    RECT bottom{S, Height - S, Width, Height};
    // The bottom strip starts at x = S, leaving the shadow offset from the body's left edge.
    for (int alpha : Alphas) {
        AlphaBlendBitmaps(nullptr, DC, bottom, {bottom.left, bottom.top},
                          TBlendMode::BlendConstantAlphaAndColor, alpha, 0);
        // Each pass drops the outermost row and trims a pixel from both ends.
        ++bottom.left;
        --bottom.right;
        --bottom.bottom;
    }
    // Runs from S to Height - S so it does not overlap the bottom strip.
    RECT right{Width - S, S, Width, Height - S};
    for (int alpha : Alphas) {
        AlphaBlendBitmaps(nullptr, DC, right, {right.left, right.top},
                          TBlendMode::BlendConstantAlphaAndColor, alpha, 0);
        ++right.top;
        --right.right;
    }
}

// Clears the shared flag; an animation step holds its own copy of it and stops once it sees false.
TVirtualTreeHintWindow::~TVirtualTreeHintWindow() {
    *alive_ = false;
}

bool TVirtualTreeHintWindow::Tooltip() const {
    // Tooltip mode needs both a tree and a node, not only the tree's hint mode.
    return data_.Tree && data_.Node && data_.Tree->HintMode() == TVTHintMode::hmTooltip;
}

bool TVirtualTreeHintWindow::OwnerDrawn() const {
    return data_.Tree && data_.Node && data_.Tree->OwnerDrawsHints();
}

void TVirtualTreeHintWindow::CreateParams(TCreateParams& Params) {
    THintWindow::CreateParams(Params);
    Params.Style = WS_POPUP;
    // Removes the client edge; the frame is drawn into the buffer instead.
    Params.ExStyle &= ~WS_EX_CLIENTEDGE;
}

void TVirtualTreeHintWindow::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case WM_ERASEBKGND: // Paint covers every pixel
        Message.Result = 1;
        return;
    case WM_NCPAINT: // no frame
        Message.Result = 0;
        return;
    default:
        THintWindow::WndProc(Message);
    }
}

bool TVirtualTreeHintWindow::IsHintMsg(const TMessage& Message) {
    // Non-client mouse moves are never treated as hint messages; every other message is left to
    // the base class.
    return Message.Msg != WM_NCMOUSEMOVE && THintWindow::IsHintMsg(Message);
}

RECT TVirtualTreeHintWindow::CalcHintRect(int MaxWidth, const std::string& Hint, void* Data) {
    // A null Data keeps the data from the previous call.
    if (Data) data_ = *static_cast<const TVTHintData*>(Data);
    TCustomVirtualDrawTree* tree = data_.Tree;
    if (!tree) return THintWindow::CalcHintRect(MaxWidth, Hint, Data);
    // An owner-drawn hint takes exactly the rectangle supplied in the data.
    if (OwnerDrawn()) return data_.HintRect;
    TakeTextLayout();
    // DefaultHint wins; otherwise a tooltip asks for the node's tooltip and anything else asks for
    // its hint.
    data_.HintText = !data_.DefaultHint.empty() ? data_.DefaultHint
                     : Tooltip()                ? tree->DoGetNodeTooltip(data_.Node, data_.Column)
                                                : tree->DoGetNodeHint(data_.Node, data_.Column);
    // Empty text gives an empty rectangle.
    if (data_.HintText.empty()) return {};
    RECT rect;
    if (Tooltip()) {
        // The cell's text rectangle, one pixel larger all round, at (0, 0).
        TVTRect text = tree->FullTextRect(data_.Node, data_.Column);
        // With horizontal grid lines the cell's text rectangle loses its bottom row.
        if (tree->TreeOptions().PaintOptions().Contains(TVTPaintOption::toShowHorzGridLines))
            --text.Bottom;
        // Example: text from x 10 to 90 and y 2 to 18 gives an 82 by 18 window before the shadow
        // is added.
        rect = {0, 0, text.Right - text.Left + 2, text.Bottom - text.Top + 2};
    } else if (data_.Node && data_.DefaultHint.empty()) {
        // A node's own hint: the tree that shows it measures it.
        rect = {0, 0, MaxWidth, 0};
        tree->DoGetNodeHintSize(data_.Node, data_.Column, rect);
        // An empty size from the tree gives an empty rectangle.
        if (IsRectEmpty(&rect)) return {};
    } else {
        rect = MeasureHintText(data_.HintText, MaxWidth, tree->TextMargin());
    }
    // The shadow takes HintShadowSize extra pixels to the right and below.
    rect.right += HintShadowSize;
    rect.bottom += HintShadowSize;
    return rect;
}

// Measures on a screen DC with the hint font selected, starting from one line's height and
// MaxWidth.
RECT MeasureHintText(const std::wstring& Text, int MaxWidth, int TextMargin) {
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, Screen.HintFont().Handle());
    TEXTMETRICW metrics{};
    GetTextMetricsW(screen, &metrics);
    // Line by line as BuildBuffer writes it, as wide as the widest line: no line is wrapped.
    RECT rect{0, 0, MaxWidth, metrics.tmHeight};
    DrawUnicodeText(screen, Text.c_str(), int(Text.size()), rect, DT_CALCRECT, true);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    // Adds 6 pixels of height, plus the margin on both sides and 2 for the frame: a margin of 4
    // adds 10 to the width.
    rect.bottom += 6;
    rect.right += 2 * TextMargin + 2;
    return rect;
}

void TVirtualTreeHintWindow::TakeTextLayout() {
    const TVirtualTreeColumns& columns = data_.Tree->Header().Columns();
    // A valid column supplies its own bidi mode and alignment; otherwise the tree's are used.
    if (data_.Column > NoColumn && columns.IsValidColumn(data_.Column)) {
        data_.BidiMode = static_cast<uint8_t>(columns[data_.Column].BiDiMode());
        data_.Alignment = columns[data_.Column].Alignment();
    } else {
        data_.BidiMode = static_cast<uint8_t>(data_.Tree->BiDiMode());
        data_.Alignment = data_.Tree->Alignment();
    }
    // Right-to-left text is aligned from the other side.
    if (data_.BidiMode != 0 && data_.Alignment != TVTAlignment::taCenter)
        data_.Alignment = data_.Alignment == TVTAlignment::taLeftJustify
                              ? TVTAlignment::taRightJustify
                              : TVTAlignment::taLeftJustify;
}

void TVirtualTreeHintWindow::ActivateHint(RECT Rect, const std::string& Hint) {
    TCustomVirtualDrawTree* tree = data_.Tree;
    // The hint before this one is still appearing: no new one over it.
    if (tree && tree->Animating()) {
        ApplicationHints().CancelHint();
        return;
    }
    SetCaption(Hint);
    // The virtual screen can start at negative coordinates, so its origin is read rather than
    // taken as 0.
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const TVTRect screen{left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                         top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    const TVTRect r = KeepOnVirtualScreen({Rect.left, Rect.top, Rect.right, Rect.bottom}, screen);
    const int width = r.Right - r.Left, height = r.Bottom - r.Top;
    SetBounds(r.Left, r.Top, width, height);
    // All three bitmaps share the window's size, which includes the shadow.
    for (TBitmap* bitmap : {&background_, &buffer_, &target_})
        bitmap->SetSize(width, height);
    // The shadow falls on what the screen shows under the window once the tree is painted.
    if (tree) tree->UpdateWindow();
    HDC screenDC = GetDC(nullptr);
    // The pixels under the window become the base that the shadow and the slide animation draw
    // over.
    BitBlt(background_.Canvas().Handle(), 0, 0, width, height, screenDC, r.Left, r.Top, SRCCOPY);
    ReleaseDC(nullptr, screenDC);
    BuildBuffer();

    // Keeps the hint above other windows without activating it or changing its bounds.
    SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetVisible(true);
    animation_ = tree ? tree->GetHintAnimation() : THintAnimationType::hatNone;
    if (animation_ == THintAnimationType::hatNone) {
        Invalidate();
        Update();
        return;
    }
    // The animation paints every picture itself.
    ValidateRect(Handle(), nullptr);
    const bool fade = animation_ == THintAnimationType::hatFade;
    const uint32_t duration = tree->AnimationDuration();
    // Messages handled between steps may hide or free this window.
    const std::shared_ptr<bool> alive = alive_;
    const HWND window = Handle();
    // The handle is copied so that no member has to be read before the flag is checked. Returning
    // false stops the animation once the window is freed or hidden.
    auto step = [this, alive, window](int32_t Step, int32_t StepSize, void*) {
        if (!*alive || !IsWindowVisible(window)) return false;
        InternalPaint(Step, StepSize);
        Application().ProcessMessages();
        return true;
    };
    // A fade runs 255 steps over twice the duration; a slide runs one step per pixel of height.
    // When Animate returns false the finished picture is painted at once.
    if (!tree->Animate(fade ? 255 : uint32_t(height), fade ? 2 * duration : duration, step,
                       nullptr))
        InternalPaint(0, 0);
}

void TVirtualTreeHintWindow::Paint() {
    InternalPaint(0, 0);
}

void TVirtualTreeHintWindow::BuildBuffer() {
    TCanvas& canvas = buffer_.Canvas();
    // The body excludes the shadow strips on the right and at the bottom.
    RECT r{0, 0, buffer_.Width() - HintShadowSize, buffer_.Height() - HintShadowSize};
    if (OwnerDrawn()) {
        data_.Tree->DoDrawHint(canvas, data_.Node, r, data_.Column);
        return;
    }
    canvas.Brush().SetStyle(TBrushStyle::bsSolid);
    canvas.Brush().SetColor(clInfoBk);
    canvas.Pen().SetColor(clBlack);
    // Info-coloured body with a black one-pixel frame.
    canvas.Rectangle(r.left, r.top, r.right, r.bottom);
    if (!data_.Tree) return;
    // A tooltip copies the cell's text: in the font it was measured in.
    if (Tooltip()) {
        TVTRect text;
        std::wstring cellText;
        data_.Tree->GetTextInfo(data_.Node, data_.Column, canvas.Font(), text, cellText);
    } else
        canvas.Font().Assign(Screen.HintFont());
    HDC dc = canvas.Handle();
    SelectObject(dc, canvas.Font().Handle());
    SetTextColor(dc, ColorToRGB(Tooltip() ? canvas.Font().Color() : clInfoText));
    SetBkMode(dc, TRANSPARENT);
    const int margin = data_.Tree->TextMargin();
    // A tooltip's text stands where the cell's did: one pixel in for the frame.
    InflateRect(&r, -(margin + 1), -1);
    UINT format = Tooltip() ? DT_SINGLELINE | DT_VCENTER : 0;
    if (data_.BidiMode != 0) {
        // Right-to-left text is right aligned, with one extra pixel at the right.
        format |= DT_RTLREADING | DT_RIGHT;
        ++r.right;
    }
    // Multi-line hints start 2 pixels below the top rather than 1.
    if (!Tooltip()) r.top = 2;
    DrawUnicodeText(dc, data_.HintText.c_str(), int(data_.HintText.size()), r, format, false);
}

void TVirtualTreeHintWindow::InternalPaint(int32_t Step, int32_t StepSize) {
    // Does nothing before the window has a handle or before ActivateHint has sized the buffer.
    if (!HandleAllocated() || buffer_.Width() == 0) return;
    // Step 0 rebuilds the body so that a fresh paint reflects the current data.
    if (Step == 0) BuildBuffer();
    const int width = buffer_.Width(), height = buffer_.Height();
    const int bodyWidth = width - HintShadowSize, bodyHeight = height - HintShadowSize;
    HDC target = target_.Canvas().Handle();
    HDC buffer = buffer_.Canvas().Handle();
    BitBlt(target, 0, 0, width, height, background_.Canvas().Handle(), 0, 0, SRCCOPY);
    // StepSize below 1 means a finished picture: the full body plus its shadow.
    if (StepSize < 1) {
        BitBlt(target, 0, 0, bodyWidth, bodyHeight, buffer, 0, 0, SRCCOPY);
        DrawHintShadow(target, width, height);
    } else if (animation_ == THintAnimationType::hatFade) {
        AlphaBlendBitmaps(buffer, target, {0, 0, bodyWidth, bodyHeight}, {0, 0},
                          TBlendMode::BlendConstantAlpha, MulDiv(Step, 256, 255), 0);
        DrawHintShadow(target, width, height);
    } else {
        // Sliding down: the hint's lowest Step rows at the top, the screen below them.
        const int rows = std::min(Step, bodyHeight);
        BitBlt(target, 0, 0, bodyWidth, rows, buffer, 0, bodyHeight - rows, SRCCOPY);
    }
    HDC dc = GetDC(Handle());
    // The composed picture replaces the whole window in one copy.
    BitBlt(dc, 0, 0, width, height, target, 0, 0, SRCCOPY);
    ReleaseDC(Handle(), dc);
}
