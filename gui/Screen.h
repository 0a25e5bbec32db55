#pragma once
// The screen (size, pixels per inch, the cursor table, the active form and the list of forms)
// and the mouse (drag threshold, cursor position): two single objects of the main thread.
#include "gui/Control.h"

#include <map>
#include <memory>
#include <vector>

class TScreen {
  public:
    int Width() const;
    int Height() const;
    int PixelsPerInch() const;

    // The cursor table: the built-in numbers (crArrow, crDrag, ...) and custom positive ones
    // that the program adds. Setting an entry takes over the cursor handle.
    HCURSOR Cursors(TCursor index);
    void SetCursors(TCursor index, HCURSOR cursor);
    // A cursor shown over every window of the program while not crDefault.
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor value);

    // The system's tooltip font (the status font of the non-client metrics), read when
    // first asked for.
    TFont& HintFont();

    TForm* ActiveForm() const { return activeForm_; }
    int FormCount() const { return static_cast<int>(forms_.size()); }
    TForm* Forms(int index) const { return forms_[index]; }

    // Kept by TForm.
    void AddForm(TForm* form);
    void RemoveForm(TForm* form);
    void SetActiveForm(TForm* form) { activeForm_ = form; }

  private:
    std::map<TCursor, HCURSOR> cursors_;
    std::unique_ptr<TFont> hintFont_;
    TCursor cursor_ = crDefault;
    TForm* activeForm_ = nullptr;
    std::vector<TForm*> forms_;
};

class TMouse {
  public:
    int DragThreshold() const { return dragThreshold_; }
    void SetDragThreshold(int value) { dragThreshold_ = value; }
    POINT CursorPos() const;
    void SetCursorPos(POINT value);

  private:
    int dragThreshold_ = 5;
};

extern TScreen Screen;
extern TMouse Mouse;

// Moves a window to stand centred over another one, kept inside the work area of that one's
// monitor (centred in the work area when that one is hidden or gone).
void CentreWindowOver(HWND window, HWND over);
