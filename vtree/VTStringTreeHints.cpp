// The string tree's hints: which hint a point of the tree shows (CM_HINTSHOW), and the texts.
#include "gui/Messages.h"
#include "runtime/WideText.h"
#include "vtree/VTStringTree.h"

std::wstring TCustomVirtualStringTree::DoGetNodeHint(PVirtualNode, TColumnIndex) {
    return AnsiToWide(GetShortHint(Hint()));
}

std::wstring TCustomVirtualStringTree::DoGetNodeTooltip(PVirtualNode Node, TColumnIndex Column) {
    return Text(Node, Column);
}

void TCustomVirtualStringTree::WndProc(TMessage& Message) {
    if (Message.Msg == CM_HINTSHOW) {
        Message.Result = HintShow(*reinterpret_cast<THintInfo*>(Message.LParam));
        return;
    }
    TCustomVirtualDrawTree::WndProc(Message);
}

TVTRect TCustomVirtualStringTree::FullTextRect(PVirtualNode Node, TColumnIndex Column) {
    TVTRect r = GetDisplayRect(Node, Column, true, true);
    const int32_t width = DoGetNodeWidth(Node, Column);
    const TVirtualTreeColumns& columns = Header().Columns();
    switch (columns.IsValidColumn(Column) ? columns[Column].Alignment() : Alignment()) {
    case TVTAlignment::taLeftJustify:
        r.Right = r.Left + width;
        break;
    case TVTAlignment::taRightJustify:
        r.Left = r.Right - width;
        break;
    case TVTAlignment::taCenter:
        r.Left = (r.Left + r.Right - width) / 2;
        r.Right = r.Left + width;
        break;
    }
    return r;
}

LRESULT TCustomVirtualStringTree::HintShow(THintInfo& Info) {
    // No hint while the mouse is busy with something else.
    if (GetCapture() || Dragging() || IsEditing() || BandSelectionPending() || BandSelecting() ||
        !HeaderIdle())
        return 1;
    if (hintMode_ == TVTHintMode::hmDefault) return 0;
    THitInfo hit;
    GetHitTestInfoAt(Info.CursorPos.x, Info.CursorPos.y, true, hit);
    if (!hit.HitNode || hit.HitColumn < NoColumn)
        return hintMode_ == TVTHintMode::hmHintAndDefault && !Info.HintStr.empty() ? 0 : 1;

    hintData_ = {this, hit.HitNode, hit.HitColumn, {}, {}};
    const TVTRect cell = GetDisplayRect(hit.HitNode, hit.HitColumn, false);
    if (hintMode_ == TVTHintMode::hmTooltip) {
        // Only a text its cell cuts off, and only while the mouse is on that text.
        const TVTRect text = FullTextRect(hit.HitNode, hit.HitColumn);
        const POINT p = Info.CursorPos;
        const bool onText =
            p.x >= text.Left && p.x < text.Right && p.y >= text.Top && p.y < text.Bottom;
        if (!onText || (text.Right <= cell.Right && text.Left >= cell.Left)) return 1;
        Info.HintPos = ClientToScreen({text.Left, text.Top});
        Info.CursorRect = {text.Left, text.Top, text.Right, text.Bottom};
        Info.HintStr = WideToAnsi(DoGetNodeTooltip(hit.HitNode, hit.HitColumn));
    } else {
        Info.CursorRect = {cell.Left, cell.Top, cell.Right, cell.Bottom};
        Info.HintStr = WideToAnsi(DoGetNodeHint(hit.HitNode, hit.HitColumn));
    }
    if (Info.HintStr.empty()) return 1;
    Info.HintWindowClass = [] { return std::make_unique<TVirtualTreeHintWindow>(nullptr); };
    Info.HintData = &hintData_;
    return 0;
}

THintAnimationType TCustomVirtualStringTree::GetHintAnimation() const {
    if (hintAnimation_ != THintAnimationType::hatSystemDefault) return hintAnimation_;
    BOOL animated = FALSE, fade = FALSE;
    SystemParametersInfoA(SPI_GETTOOLTIPANIMATION, 0, &animated, 0);
    if (!animated) return THintAnimationType::hatNone;
    SystemParametersInfoA(SPI_GETTOOLTIPFADE, 0, &fade, 0);
    return fade ? THintAnimationType::hatFade : THintAnimationType::hatSlide;
}
