/*
 * Resizes a sibling control by dragging: a button press finds the visible sibling with the
 * splitter's own alignment that touches it and captures the mouse; each move then sets that
 * control's width or height from its start size plus the distance dragged, held at MinSize at
 * least. Release ends the drag and fires OnMoved.
 */
#include "gui/Splitter.h"

#include <algorithm>

TSplitter::TSplitter(TComponent* AOwner) : TCustomControl(AOwner) {
    tabOrdered_ = false;
    SetBounds(0, 0, 3, 100);
    SetAlign(TAlign::alLeft);
    SetCursor(crHSplit);
}

bool TSplitter::Horizontal() const {
    return Align() == TAlign::alLeft || Align() == TAlign::alRight;
}

// Edges must meet exactly: a left splitter at Left 150 matches a left-aligned control at Left 0
// with Width 150.
TControl* TSplitter::FindControl() const {
    if (!Parent()) return nullptr;
    for (int i = 0; i < Parent()->ControlCount(); ++i) {
        TControl* c = Parent()->Controls(i);
        if (c == this || !c->Visible() || c->Align() != Align()) continue;
        bool touches = false;
        switch (Align()) {
        case TAlign::alLeft:
            touches = c->Left() + c->Width() == Left();
            break;
        case TAlign::alRight:
            touches = c->Left() == Left() + Width();
            break;
        case TAlign::alTop:
            touches = c->Top() + c->Height() == Top();
            break;
        case TAlign::alBottom:
            touches = c->Top() == Top() + Height();
            break;
        default:
            break;
        }
        if (touches) return c;
    }
    return nullptr;
}

void TSplitter::Paint() {
    Canvas().FillRect(ClientRect());
}

void TSplitter::WndProc(TMessage& message) {
    switch (message.Msg) {
    case WM_LBUTTONDOWN:
        sizing_ = FindControl();
        if (sizing_) {
            GetCursorPos(&downPos_);
            startSize_ = Horizontal() ? sizing_->Width() : sizing_->Height();
            SetCapture(handle_);
        }
        break;
    case WM_MOUSEMOVE:
        if (sizing_) {
            POINT p;
            GetCursorPos(&p);
            // Screen coordinates keep the reference point still while the splitter moves along
            // with the control it resizes.
            int delta = Horizontal() ? p.x - downPos_.x : p.y - downPos_.y;
            // The control on the far side of a right or bottom splitter grows the other way.
            if (Align() == TAlign::alRight || Align() == TAlign::alBottom) delta = -delta;
            int size = std::max(minSize_, startSize_ + delta);
            if (Horizontal())
                sizing_->SetWidth(size);
            else
                sizing_->SetHeight(size);
        }
        break;
    case WM_LBUTTONUP:
        if (sizing_) {
            sizing_ = nullptr;
            ReleaseCapture();
            if (OnMoved) OnMoved(this);
        }
        break;
    // Losing the capture any other way ends the drag without OnMoved.
    case WM_CAPTURECHANGED:
        sizing_ = nullptr;
        break;
    case WM_SETCURSOR:
        // Sets the cursor property from the alignment before the base class handles the message.
        SetCursor(Horizontal() ? crHSplit : crVSplit);
        break;
    default:
        break;
    }
    TCustomControl::WndProc(message);
}
