/*
 * Holds the program's screen and mouse objects and the cursor table behind them. TScreen::Cursors
 * looks an index up in its map first; on a miss, indices of zero and below come from BuiltInCursor
 * and are stored, while unknown positive ones give the arrow unstored. BuiltInCursor draws the two
 * drag cursors from text rows and takes system cursors for the rest. SetCursor shows its cursor
 * through that same table.
 */
#include "gui/Screen.h"

#include <algorithm>
#include <cstring>

TScreen Screen;
TMouse Mouse;

namespace {

// 32 x 32 cursors of our own, drawn as text: '#' black, '.' white, ' ' transparent.
const char* const kDragCursor[] = {
    "#           ",        "##          ",        "#.#         ",        "#..#        ",
    "#...#       ",        "#....#      ",        "#.....#     ",        "#......#    ",
    "#.......#   ",        "#....#####  ",        "#.#..#      ",        "##  #.#     ",
    "#   #.#     ",        "     #.#    ",        "     #.#    ",        "      #  ###########",
    "        #.........#", "        #.........#", "        #.........#", "        #.........#",
    "        #.........#", "        ###########"};
const char* const kMultiDragCursor[] = {
    "#           ",         "##          ",         "#.#         ",         "#..#        ",
    "#...#       ",         "#....#      ",         "#.....#     ",         "#......#    ",
    "#.......#   ",         "#....#####  ",         "#.#..#   ###########", "##  #.#  #.........#",
    "#   #.#  #.........#", "     #.###########.#", "     #.#.........#.#", "      ##.........###",
    "        #.........#",  "        #.........#",  "        ###########"};

// Builds a monochrome cursor from the text rows: the AND mask starts all ones (transparent), the
// XOR mask all zeros; '#' clears the AND bit (black), '.' clears it and sets the XOR bit (white).
// Bits run row by row, most significant first: row 1, column 3 is bit 35, byte 4, mask 0x10.
// Columns past a row's end and rows past count stay transparent.
HCURSOR MakeCursor(const char* const* rows, int count) {
    constexpr int size = 32;
    BYTE andMask[size * size / 8];
    BYTE xorMask[size * size / 8];
    memset(andMask, 0xFF, sizeof(andMask));
    memset(xorMask, 0, sizeof(xorMask));
    for (int y = 0; y < count; ++y) {
        for (int x = 0; rows[y][x] && x < size; ++x) {
            int bit = y * size + x;
            BYTE mask = static_cast<BYTE>(0x80 >> (bit % 8));
            if (rows[y][x] == '#') andMask[bit / 8] &= ~mask;
            if (rows[y][x] == '.') {
                andMask[bit / 8] &= ~mask;
                xorMask[bit / 8] |= mask;
            }
        }
    }
    // Hotspot 0, 0 is the arrow's tip in the first row's first column.
    return CreateCursor(GetModuleHandleA(nullptr), 0, 0, size, size, andMask, xorMask);
}

// crNone gives no cursor at all, and an index not in the table below gets the standard arrow.
// System cursors come from LoadCursorA with a null instance, so some indices share one handle,
// such as crHSplit and crSizeWE.
HCURSOR BuiltInCursor(TCursor index) {
    switch (index) {
    case crDrag:
        return MakeCursor(kDragCursor, sizeof(kDragCursor) / sizeof(*kDragCursor));
    case crMultiDrag:
        return MakeCursor(kMultiDragCursor, sizeof(kMultiDragCursor) / sizeof(*kMultiDragCursor));
    case crNone:
        return nullptr;
    default:
        break;
    }
    static const struct {
        TCursor index;
        LPCSTR id;
    } system[] = {{crArrow, IDC_ARROW},    {crCross, IDC_CROSS},
                  {crIBeam, IDC_IBEAM},    {crSizeNESW, IDC_SIZENESW},
                  {crSizeNS, IDC_SIZENS},  {crSizeNWSE, IDC_SIZENWSE},
                  {crSizeWE, IDC_SIZEWE},  {crUpArrow, IDC_UPARROW},
                  {crHourGlass, IDC_WAIT}, {crNoDrop, IDC_NO},
                  {crHSplit, IDC_SIZEWE},  {crVSplit, IDC_SIZENS},
                  {crNo, IDC_NO},          {crAppStart, IDC_APPSTARTING},
                  {crHelp, IDC_HELP},      {crHandPoint, IDC_HAND},
                  {crSizeAll, IDC_SIZEALL}};
    for (const auto& entry : system)
        if (entry.index == index) return LoadCursorA(nullptr, entry.id);
    return LoadCursorA(nullptr, IDC_ARROW);
}

} // namespace

int TScreen::Width() const {
    return GetSystemMetrics(SM_CXSCREEN);
}
int TScreen::Height() const {
    return GetSystemMetrics(SM_CYSCREEN);
}

// Vertical logical pixels per inch of the screen's device context, which is released before
// returning.
int TScreen::PixelsPerInch() const {
    HDC dc = GetDC(nullptr);
    int ppi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    return ppi;
}

// Built once and cached, so later changes to the system font are not seen. If
// SystemParametersInfoA fails, the font keeps its defaults and only takes the tooltip text colour.
// Weights from FW_BOLD up count as bold, so a semibold face stays regular.
TFont& TScreen::HintFont() {
    if (hintFont_) return *hintFont_;
    hintFont_ = std::make_unique<TFont>();
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof(metrics);
    if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
        const LOGFONTA& lf = metrics.lfStatusFont;
        hintFont_->SetName(lf.lfFaceName);
        hintFont_->SetHeight(lf.lfHeight);
        TFontStyles style = 0;
        if (lf.lfWeight >= FW_BOLD) style |= fsBold;
        if (lf.lfItalic) style |= fsItalic;
        hintFont_->SetStyle(style);
    }
    hintFont_->SetColor(clInfoText);
    return *hintFont_;
}

// Indices of zero and below are stored after their first build, so each drag cursor is drawn once.
// A positive index never set gives the arrow without storing it, so a later SetCursors still takes
// effect.
HCURSOR TScreen::Cursors(TCursor index) {
    auto found = cursors_.find(index);
    if (found != cursors_.end()) return found->second;
    HCURSOR cursor = index > 0 ? LoadCursorA(nullptr, IDC_ARROW) : BuiltInCursor(index);
    if (index <= 0) cursors_[index] = cursor;
    return cursor;
}

void TScreen::SetCursors(TCursor index, HCURSOR cursor) {
    cursors_[index] = cursor;
}

void TScreen::SetCursor(TCursor value) {
    cursor_ = value;
    POINT p;
    GetCursorPos(&p);
    // Shows the new cursor at once instead of at the next mouse move.
    ::SetCursor(Cursors(value == crDefault ? crArrow : value));
    SetCursorPos(p.x, p.y);
}

void TScreen::AddForm(TForm* form) {
    forms_.push_back(form);
}

// Erases every occurrence of the form and drops it as active form, so ActiveForm does not keep
// pointing at it.
void TScreen::RemoveForm(TForm* form) {
    forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end());
    if (activeForm_ == form) activeForm_ = nullptr;
}

POINT TMouse::CursorPos() const {
    POINT p{0, 0};
    GetCursorPos(&p);
    return p;
}

void TMouse::SetCursorPos(POINT value) {
    ::SetCursorPos(value.x, value.y);
}

// The monitor comes from the other window's rectangle when it is shown and not minimised, else
// from the window's own. Example: a hidden other window, a 1920 x 1040 work area at 0, 0 and an
// 800 x 600 window give x = 560, y = 220. The clamp applies min before max, so a window wider than
// the work area lands at work.left.
void CentreWindowOver(HWND window, HWND over) {
    RECT box{};
    GetWindowRect(window, &box);
    const int width = box.right - box.left;
    const int height = box.bottom - box.top;
    RECT area{};
    const bool shown = over && IsWindowVisible(over) && !IsIconic(over);
    if (shown) GetWindowRect(over, &area);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoA(MonitorFromRect(shown ? &area : &box, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& work = monitor.rcWork;
    if (!shown) area = work;
    const int x = area.left + (area.right - area.left - width) / 2;
    const int y = area.top + (area.bottom - area.top - height) / 2;
    // A window larger than the work area keeps its top-left corner (and caption) inside it.
    SetWindowPos(window, nullptr, std::max<int>(work.left, std::min<int>(x, work.right - width)),
                 std::max<int>(work.top, std::min<int>(y, work.bottom - height)), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
