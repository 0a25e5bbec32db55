#include "vtree/VTHintWindow.h"

#include "gui/Screen.h"
#include "vtree/VTHintPlacement.h"
#include "vtree/VTStringTree.h"

bool TVirtualTreeHintWindow::Tooltip() const {
    return data_.Tree && data_.Node && data_.Tree->HintMode() == TVTHintMode::hmTooltip;
}

void TVirtualTreeHintWindow::CreateParams(TCreateParams& Params) {
    THintWindow::CreateParams(Params);
    Params.Style = WS_POPUP;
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
    return Message.Msg != WM_NCMOUSEMOVE && THintWindow::IsHintMsg(Message);
}

RECT TVirtualTreeHintWindow::CalcHintRect(int MaxWidth, const std::string& Hint, void* Data) {
    if (Data) data_ = *static_cast<const TVTHintData*>(Data);
    TCustomVirtualStringTree* tree = data_.Tree;
    if (!tree) return THintWindow::CalcHintRect(MaxWidth, Hint, Data);
    data_.HintText = !data_.DefaultHint.empty() ? data_.DefaultHint
                     : Tooltip()                ? tree->DoGetNodeTooltip(data_.Node, data_.Column)
                                                : tree->DoGetNodeHint(data_.Node, data_.Column);
    if (data_.HintText.empty()) return {};
    if (Tooltip()) {
        // The cell's text rectangle, one pixel larger all round, at (0, 0).
        TVTRect text = tree->FullTextRect(data_.Node, data_.Column);
        if (tree->TreeOptions().PaintOptions().Contains(TVTPaintOption::toShowHorzGridLines))
            --text.Bottom;
        return {0, 0, text.Right - text.Left + 2, text.Bottom - text.Top + 2};
    }
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, Screen.HintFont().Handle());
    TEXTMETRICW metrics{};
    GetTextMetricsW(screen, &metrics);
    RECT rect{0, 0, MaxWidth, metrics.tmHeight};
    DrawTextW(screen, data_.HintText.c_str(), -1, &rect, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    rect.bottom += 6;
    rect.right += 2 * tree->TextMargin() + 2;
    return rect;
}

void TVirtualTreeHintWindow::ActivateHint(RECT Rect, const std::string& Hint) {
    SetCaption(Hint);
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const TVTRect screen{left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                         top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    const TVTRect r = KeepOnVirtualScreen({Rect.left, Rect.top, Rect.right, Rect.bottom}, screen);
    SetBounds(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetVisible(true);
    Invalidate();
    Update();
}

void TVirtualTreeHintWindow::Paint() {
    TCanvas& canvas = Canvas();
    RECT r = ClientRect();
    canvas.Brush().SetStyle(TBrushStyle::bsSolid);
    canvas.Brush().SetColor(clInfoBk);
    canvas.Pen().SetColor(clBlack);
    canvas.Rectangle(r.left, r.top, r.right, r.bottom);
    if (!data_.Tree) return;
    canvas.Font().Assign(Tooltip() ? data_.Tree->Font() : Screen.HintFont());
    HDC dc = canvas.Handle();
    SelectObject(dc, canvas.Font().Handle());
    SetTextColor(dc, ColorToRGB(Tooltip() ? canvas.Font().Color() : clInfoText));
    SetBkMode(dc, TRANSPARENT);
    const int margin = data_.Tree->TextMargin();
    // A tooltip's text stands where the cell's did: one pixel in for the frame.
    InflateRect(&r, -(margin + 1), -1);
    UINT format = DT_NOPREFIX | (Tooltip() ? DT_SINGLELINE | DT_VCENTER : DT_WORDBREAK);
    if (!Tooltip()) r.top = 2;
    DrawTextW(dc, data_.HintText.c_str(), -1, &r, format);
}
