/*
 * Binds the system's visual-style functions from uxtheme.dll at run time and wraps each one, so
 * that every call answers "no theme", false or nothing when the library or any of the six
 * functions is missing. ThemeServices() builds the one shared instance on its first call.
 * TThemeData opens, draws with and closes its handle through that instance.
 */
#include "gui/Themes.h"

namespace {

template <typename F> void Take(HMODULE library, const char* name, F& function) {
    // A name the library does not export leaves function null, which the constructor then checks.
    function = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

} // namespace

TThemeServices::TThemeServices() {
    library_ = LoadLibraryA("uxtheme.dll");
    if (!library_) return;
    Take(library_, "IsThemeActive", isThemeActive_);
    Take(library_, "IsAppThemed", isAppThemed_);
    Take(library_, "OpenThemeData", open_);
    Take(library_, "CloseThemeData", close_);
    Take(library_, "DrawThemeBackground", drawBackground_);
    Take(library_, "DrawThemeParentBackground", drawParentBackground_);
    // A library without any one of them is treated as no library at all.
    if (!isThemeActive_ || !isAppThemed_ || !open_ || !close_ || !drawBackground_ ||
        !drawParentBackground_)
        open_ = nullptr;
}

TThemeServices::~TThemeServices() {
    if (library_) FreeLibrary(library_);
}

bool TThemeServices::IsThemeActive() const {
    return Available() && isThemeActive_();
}

bool TThemeServices::IsAppThemed() const {
    return Available() && isAppThemed_();
}

HTHEME TThemeServices::OpenThemeData(HWND window, const wchar_t* classList) const {
    // Theme data opens only while a style is both active and applied to the program; otherwise a
    // control gets nullptr and draws plainly.
    return Enabled() ? open_(window, classList) : nullptr;
}

void TThemeServices::CloseThemeData(HTHEME theme) const {
    // A null theme is skipped, so closing a TThemeData that was never opened does nothing.
    if (theme && Available()) close_(theme);
}

bool TThemeServices::DrawThemeBackground(HTHEME theme, HDC dc, int part, int state,
                                         const RECT& rect, const RECT* clip) const {
    return theme && Available() && SUCCEEDED(drawBackground_(theme, dc, part, state, &rect, clip));
}

void TThemeServices::DrawParentBackground(HWND window, HDC dc, const RECT& rect) const {
    if (Available()) {
        RECT area = rect; // the call's parameter is not const in every SDK
        drawParentBackground_(window, dc, &area);
        return;
    }
    // Without the library, the parent is asked to paint itself; a window with no parent gets
    // nothing drawn.
    HWND parent = GetParent(window);
    if (!parent) return;
    // The parent paints at its own origin: shift the context by where window lies in it.
    POINT origin{0, 0};
    // Example: the window's client origin lies at (10, 20) in the parent's client area; the
    // viewport shifts by (-10, -20), so the parent's point (10, 20) lands at dc's (0, 0).
    MapWindowPoints(window, parent, &origin, 1);
    int saved = SaveDC(dc);
    // The clip is set before the origin moves, so rect is taken in window client coordinates;
    // RestoreDC undoes both for the caller.
    IntersectClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
    OffsetViewportOrgEx(dc, -origin.x, -origin.y, nullptr);
    SendMessageA(parent, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    SendMessageA(parent, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    RestoreDC(dc, saved);
}

TThemeServices& ThemeServices() {
    static TThemeServices services;
    return services;
}

bool TThemeData::Open(HWND window, const wchar_t* classList) {
    Close();
    theme_ = ThemeServices().OpenThemeData(window, classList);
    return theme_ != nullptr;
}

void TThemeData::Close() {
    ThemeServices().CloseThemeData(theme_);
    theme_ = nullptr;
}

bool TThemeData::DrawBackground(HDC dc, int part, int state, const RECT& rect,
                                const RECT* clip) const {
    return ThemeServices().DrawThemeBackground(theme_, dc, part, state, rect, clip);
}
