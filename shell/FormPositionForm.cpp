// Window positions applied to forms on the system's screen.
#include "gui/Form.h"
#include "engine/Registry.h"
#include "gui/Screen.h"
#include "shell/FormPosition.h"

namespace {

TScreenArea VirtualScreen() {
    // With a monitor left of the primary one, the first value is negative. The width and height
    // span all monitors, and these are what LoadPlacement and RescuePlacement check sizes against.
    return {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
            GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

TFormPlacement PlacementOf(TForm& form) {
    // The bounds are read whatever the state. For a maximised or minimised form, SavePlacement
    // drops them and MakeSureFormIsOnScreen does not use them.
    TFormPlacement placement{form.Left(), form.Top(), form.Width(), form.Height()};
    switch (form.WindowState()) {
    case TWindowState::wsMaximized:
        placement.State = TPlacementState::Maximized;
        break;
    case TWindowState::wsMinimized:
        placement.State = TPlacementState::Minimized;
        break;
    case TWindowState::wsNormal:
        break;
    }
    return placement;
}

} // namespace

void SavePosition(TForm& Form) {
    SavePlacement(Form.Name(), PlacementOf(Form));
}

void LoadPosition(TForm& Form, int Left, int Top, int Height, int Width) {
    const TFormPlacement placement =
        LoadPlacement(Form.Name(), {Left, Top, Width, Height}, VirtualScreen());
    Form.SetBounds(placement.Left, placement.Top, placement.Width, placement.Height);
    // The window opens at the place restored: centring at its first show is for a window
    // without one.
    Form.SetPosition(TPosition::poDesigned);
    Form.SetWindowState(placement.State == TPlacementState::Maximized ? TWindowState::wsMaximized
                                                                      : TWindowState::wsNormal);
}

void MakeSureFormIsOnScreen(TForm& Form) {
    TFormPlacement placement = PlacementOf(Form);
    // A maximised or minimised form is left alone; its bounds are not checked.
    if (placement.State != TPlacementState::Normal) return;
    // The system's minimum tracking size is the floor for a repaired width and height.
    if (RescuePlacement(placement, VirtualScreen(), GetSystemMetrics(SM_CXMINTRACK),
                        GetSystemMetrics(SM_CYMINTRACK)))
        Form.SetBounds(placement.Left, placement.Top, placement.Width, placement.Height);
}

void LoadStoredPosition(TForm& Form) {
    // With a stored height, the form's own current bounds serve as defaults, so a section missing
    // Top or Left keeps the form's values.
    if (ReadInteger(PositionSection(Form.Name()), "Height", 2) == 2) return;
    LoadPosition(Form, Form.Left(), Form.Top(), Form.Height(), Form.Width());
}

void PlaceClearOfOthers(TForm& Form) {
    // Names are compared trimmed, so "Form_Download" and "Form_Download_2" count as one kind. The
    // form itself and hidden forms are skipped.
    const std::string name = TrimFormName(Form.Name());
    std::vector<TFormPlacement> others;
    for (int i = 0; i < Screen.FormCount(); ++i) {
        TForm* other = Screen.Forms(i);
        if (other != &Form && other->Visible() && TrimFormName(other->Name()) == name)
            others.push_back(PlacementOf(*other));
    }
    TFormPlacement placement = PlacementOf(Form);
    // One caption down and right, as Windows cascades windows.
    const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYSIZEFRAME);
    if (CascadePlacement(placement, others, step, VirtualScreen()))
        Form.SetBounds(placement.Left, placement.Top, placement.Width, placement.Height);
}
