/*
 * Wraps the common-control status and progress bars. The status bar keeps its panels and simple
 * text in fields and pushes them to the window through ApplyPanels and ApplyPanelText, on each
 * setter call and again in CreateWnd, so settings made before the window exists still take effect.
 * Owner-drawn panels come back as CN_DRAWITEM and are painted by OnDrawPanel on the bar's canvas.
 * The progress bar also keeps its range and position in fields, and reads the position back before
 * its window is destroyed so that a recreated window starts where the old one stopped.
 */
#include "gui/Bars.h"

#include <commctrl.h>

TStatusBar::TStatusBar(TComponent* AOwner) : TWinControl(AOwner), canvas_(*this) {
    SetBounds(0, 0, 200, 19);
    SetAlign(TAlign::alBottom);
    canvas_.Font().Assign(Font());
}

TStatusBar::~TStatusBar() {
    // The canvas gives up any device context it still holds before the control is destroyed.
    canvas_.ReleaseHandle();
}

void TStatusBar::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    CreateSubClass(params, STATUSCLASSNAMEA);
    // The bar is placed by Align, not by its own parent-resize logic.
    params.Style |= CCS_NOPARENTALIGN | CCS_NORESIZE | SBARS_SIZEGRIP;
}

void TStatusBar::CreateWnd() {
    TWinControl::CreateWnd();
    ApplyPanels();
}

void TStatusBar::DestroyWnd() {
    // The canvas's context belongs to this window, so it is released before the window goes.
    canvas_.ReleaseHandle();
    TWinControl::DestroyWnd();
}

void TStatusBar::ApplyPanels() {
    if (!HandleAllocated()) return;
    SendMessageA(handle_, SB_SIMPLE, simplePanel_, 0);
    if (simplePanel_) {
        SendMessageA(handle_, SB_SETTEXTA, SB_SIMPLEID,
                     reinterpret_cast<LPARAM>(simpleText_.c_str()));
        return;
    }
    // SB_SETPARTS takes the right edge of each part; the last one reaches the end (-1).
    std::vector<int> edges;
    int right = 0;
    for (size_t i = 0; i < panels_.size(); ++i) {
        right += panels_[i].Width;
        // Widths 50, 80 and 60 give edges 50, 130 and -1; the last width is never used, because
        // the final part runs to the end of the bar.
        edges.push_back(i + 1 == panels_.size() ? -1 : right);
    }
    // With no panels the bar still gets one part that fills it.
    if (edges.empty()) edges.push_back(-1);
    SendMessageA(handle_, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
    for (int i = 0; i < PanelCount(); ++i)
        ApplyPanelText(i);
}

void TStatusBar::ApplyPanelText(int index) {
    if (!HandleAllocated() || simplePanel_) return;
    const TStatusPanel& panel = panels_[index];
    WPARAM type = static_cast<WPARAM>(index);
    if (panel.Bevel == TStatusPanelBevel::pbNone) type |= SBT_NOBORDERS;
    if (panel.Bevel == TStatusPanelBevel::pbRaised) type |= SBT_POPOUT;
    if (panel.Style == TStatusPanelStyle::psOwnerDraw) {
        // The bar hands the lParam back in DRAWITEMSTRUCT::itemData; the index is enough.
        SendMessageA(handle_, SB_SETTEXTA, type | SBT_OWNERDRAW, index);
        return;
    }
    // The bar centres the text after one tab and right-aligns it after two. It sets a text
    // off its panel's left edge but draws a right-aligned one up to the right edge, under the
    // border: a trailing blank keeps it clear.
    std::string text = panel.Alignment == TAlignment::taCenter         ? "\t" + panel.Text
                       : panel.Alignment == TAlignment::taRightJustify ? "\t\t" + panel.Text + " "
                                                                       : panel.Text;
    SendMessageA(handle_, SB_SETTEXTA, type, reinterpret_cast<LPARAM>(text.c_str()));
}

int TStatusBar::AddPanel(const std::string& text, int width) {
    panels_.push_back({text, width});
    ApplyPanels();
    return PanelCount() - 1;
}

void TStatusBar::SetPanelText(int index, const std::string& text) {
    panels_[index].Text = text;
    ApplyPanelText(index);
}

void TStatusBar::SetPanelAlignment(int index, TAlignment value) {
    panels_[index].Alignment = value;
    ApplyPanelText(index);
}

void TStatusBar::SetPanelBevel(int index, TStatusPanelBevel value) {
    panels_[index].Bevel = value;
    ApplyPanelText(index);
}

void TStatusBar::SetPanelStyle(int index, TStatusPanelStyle value) {
    panels_[index].Style = value;
    ApplyPanelText(index);
    if (HandleAllocated()) InvalidateRect(handle_, nullptr, TRUE);
}

void TStatusBar::SetPanelWidth(int index, int width) {
    panels_[index].Width = width;
    ApplyPanels();
}

void TStatusBar::SetSimplePanel(bool value) {
    simplePanel_ = value;
    ApplyPanels();
}

void TStatusBar::SetSimpleText(const std::string& value) {
    simpleText_ = value;
    ApplyPanels();
}

int TStatusBar::PanelAt(int x) const {
    int right = 0;
    for (int i = 0; i < PanelCount(); ++i) {
        right += panels_[i].Width;
        // The last panel also takes every x beyond the summed widths, because its part runs to the
        // bar's end: widths 50 and 80 give 0 for x 40, 1 for x 100 and 1 for x 500; -1 comes only
        // when there are no panels.
        if (x < right || i + 1 == PanelCount()) return i;
    }
    return -1;
}

void TStatusBar::DrawPanel(const DRAWITEMSTRUCT& item) {
    int index = static_cast<int>(item.itemData);
    if (!OnDrawPanel || index < 0 || index >= PanelCount()) return;
    canvas_.BeginPaint(item.hDC);
    canvas_.Brush().SetColor(Color());
    // EndPaint runs whether or not the handler throws, so the canvas never keeps the item's
    // context.
    try {
        OnDrawPanel(this, panels_[index], item.rcItem);
    } catch (...) {
        canvas_.EndPaint();
        throw;
    }
    canvas_.EndPaint();
}

void TStatusBar::WndProc(TMessage& message) {
    switch (message.Msg) {
    case CN_NOTIFY:
        // Notifications are handled here and are not passed on to the base window procedure.
        if (reinterpret_cast<NMHDR*>(message.LParam)->code == NM_CLICK) Click();
        return;
    case CN_DRAWITEM:
        DrawPanel(*reinterpret_cast<DRAWITEMSTRUCT*>(message.LParam));
        message.Result = TRUE;
        return;
    case CM_FONTCHANGED:
        // The canvas follows the control's font; the message then goes on to the base.
        canvas_.Font().Assign(Font());
        break;
    default:
        break;
    }
    TWinControl::WndProc(message);
}

TProgressBar::TProgressBar(TComponent* AOwner) : TWinControl(AOwner) {
    SetBounds(0, 0, 150, 16);
}

void TProgressBar::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    CreateSubClass(params, PROGRESS_CLASSA);
    if (smooth_) params.Style |= PBS_SMOOTH;
}

void TProgressBar::CreateWnd() {
    TWinControl::CreateWnd();
    SendMessageA(handle_, PBM_SETRANGE32, static_cast<WPARAM>(min_), max_);
    SendMessageA(handle_, PBM_SETPOS, static_cast<WPARAM>(position_), 0);
}

void TProgressBar::DestroyingWnd() {
    // Reads the position while the window still exists so CreateWnd can restore it in the next
    // window.
    Position();
    TWinControl::DestroyingWnd();
}

void TProgressBar::SetRange(int min, int max) {
    min_ = min;
    max_ = max;
    if (HandleAllocated()) SendMessageA(handle_, PBM_SETRANGE32, static_cast<WPARAM>(min), max);
}

int TProgressBar::Position() {
    if (HandleAllocated()) position_ = static_cast<int>(SendMessageA(handle_, PBM_GETPOS, 0, 0));
    return position_;
}

void TProgressBar::SetPosition(int value) {
    position_ = value;
    if (HandleAllocated()) SendMessageA(handle_, PBM_SETPOS, static_cast<WPARAM>(value), 0);
}

void TProgressBar::SetSmooth(bool value) {
    if (value == smooth_) return;
    smooth_ = value;
    // PBS_SMOOTH is applied only in CreateParams, so changing it needs a new window.
    RecreateWnd();
}
