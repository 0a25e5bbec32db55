#pragma once
// Window positions: a window that remembers its place keeps it in a settings section of its
// own (trimmed form name + " Position": Top, Left, Height, Width, Maximized, Minimized),
// saved when it closes and restored when it opens, and is brought back onto the screen
// when the stored place lies off it. GUI thread, like the settings store.
//
// The placement half is portable; SavePosition, LoadPosition and MakeSureFormIsOnScreen
// apply it to a form (Windows only).
#include <string>
#include <vector>

class TForm;

enum class TPlacementState { Normal, Minimized, Maximized };

struct TFormPlacement {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    TPlacementState State = TPlacementState::Normal;
};

// A rectangle of screen pixels. The virtual screen spans every monitor: one left of or
// above the primary monitor has negative coordinates.
struct TScreenArea {
    int Left = 0, Top = 0, Width = 0, Height = 0;
};

// The form name without the "_<number>" of a further instance: trailing characters go one
// at a time while an underscore stands among the last four.
std::string TrimFormName(const std::string& s);
// "<trimmed name> Position".
std::string PositionSection(const std::string& formName);

// Maximised or minimised: only that flag (the last normal bounds stay stored); normal: the
// bounds and both flags cleared.
void SavePlacement(const std::string& formName, const TFormPlacement& placement);
// The stored bounds over defaults; a stored width or height that is not positive or exceeds
// the virtual screen is refused (the default stays), as a window of that size cannot be
// seen or used. State is Maximized or Normal: a window never opens minimised.
TFormPlacement LoadPlacement(const std::string& formName, const TFormPlacement& defaults,
                             const TScreenArea& virtualScreen);
// Brings a placement back onto the virtual screen: one wholly off it, or of a size that is
// not positive or exceeds it, is moved to (1, 1), its size clamped between minimum and the
// screen's. True when it changed.
bool RescuePlacement(TFormPlacement& placement, const TScreenArea& virtualScreen, int minimumWidth,
                     int minimumHeight);

// Moves a placement down and right by Step while one of the others has its top-left corner
// there, so that windows of one kind opening at one place do not hide each other; it goes
// no further than keeps the whole window on the screen. True when it moved.
bool CascadePlacement(TFormPlacement& placement, const std::vector<TFormPlacement>& others,
                      int Step, const TScreenArea& virtualScreen);

// The same for a form, by its component name, on the system's virtual screen. A form whose
// place LoadPosition restored opens there, not centred.
void SavePosition(TForm& Form);
void LoadPosition(TForm& Form, int Left, int Top, int Height, int Width);
void MakeSureFormIsOnScreen(TForm& Form);
// Moves the form off the top-left corners of the other visible forms of its name (any
// instance); for windows of which several open at once.
void PlaceClearOfOthers(TForm& Form);
// Dialogs restore only a stored position: LoadPosition with the form's own bounds as
// defaults, when its section holds a "Height" (read with the default 2, which means none).
void LoadStoredPosition(TForm& Form);
