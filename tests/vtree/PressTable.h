#pragma once
// The kinds of mouse press the download list gets (full-row select, extended focus,
// multi-select, right-click select, a popup menu, automatic drags), as a table: where, which
// button and keys, and the selection, focus, band and drag each leaves. Rows of 18 pixels
// whose text is 60 wide from the left edge (no root indent, no columns); 6 rows; row 5 is
// focused before the press unless a row says otherwise.
#include "vtree/VTMouse.h"

#include <cctype>
#include <string>
#include <vector>

inline constexpr int32_t RowHeight = 18;
inline constexpr int32_t TextWidth = 60;

inline int32_t OnText(int Row) {
    return Row * RowHeight + 9;
}
inline constexpr int32_t TextX = 10;
inline constexpr int32_t BesideX = TextWidth + 40;

struct PressRow {
    const char* Name;
    std::vector<int> Before;
    TVTMouseButton Button;
    TVTShiftState Shift;
    int32_t X, Y;
    std::vector<int> AtPress; // the selection while the button is down
    std::vector<int> AtRelease;
    int Focus; // -1: unchanged (row 5 was focused before)
    bool Band, Drag;
    int FocusFirst = 5; // the focused row before the press
};

using B = TVTMouseButton;
inline const TVTShiftState Ctrl{TVTShift::ssCtrl};
inline const TVTShiftState ShiftKey{TVTShift::ssShift};

inline const PressRow pressRows[] = {
    {"text of an unselected row", {1}, B::mbLeft, {}, TextX, OnText(2), {2}, {2}, 2, false, true},
    {"text of a selected row: the others go at release",
     {1, 2, 3},
     B::mbLeft,
     {},
     TextX,
     OnText(2),
     {1, 2, 3},
     {2},
     2,
     false,
     true},
    {"beside the text of an unselected row",
     {1},
     B::mbLeft,
     {},
     BesideX,
     OnText(2),
     {2},
     {2},
     2,
     true,
     false},
    {"beside the text of a selected row: at once",
     {1, 2, 3},
     B::mbLeft,
     {},
     BesideX,
     OnText(2),
     {2},
     {2},
     2,
     true,
     false},
    {"right button beside the text of an unselected row",
     {1},
     B::mbRight,
     {},
     BesideX,
     OnText(2),
     {2},
     {2},
     2,
     true,
     false},
    {"right button beside a selected row keeps the selection",
     {1, 2, 3},
     B::mbRight,
     {},
     BesideX,
     OnText(2),
     {1, 2, 3},
     {1, 2, 3},
     2,
     true,
     false},
    {"below the last row clears, the focus stays",
     {1, 2},
     B::mbLeft,
     {},
     TextX,
     150,
     {},
     {},
     -1,
     true,
     false},
    {"Ctrl below the last row keeps the selection",
     {1, 2},
     B::mbLeft,
     Ctrl,
     TextX,
     150,
     {1, 2},
     {1, 2},
     -1,
     true,
     false},
    {"Ctrl on a text adds it",
     {1},
     B::mbLeft,
     Ctrl,
     TextX,
     OnText(3),
     {1, 3},
     {1, 3},
     3,
     false,
     true},
    {"Shift on a text selects the range from the anchor",
     {1},
     B::mbLeft,
     ShiftKey,
     TextX,
     OnText(3),
     {1, 2, 3},
     {1, 2, 3},
     3,
     false,
     true,
     1},
};

inline std::string PressRowName(const char* Name) {
    std::string name;
    for (const char* c = Name; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}
