#pragma once
// The system's visual styles, taken from "uxtheme.dll" by name when first asked for, so the
// program also runs where the library is missing; every call then answers "no themes".
// TThemeData owns one open theme of a window class ("header", "treeview", "button") and
// closes it on destruction. Main thread only.
#include "runtime/WinApi.h"

#include <uxtheme.h>
#include <vssym32.h>

class TThemeServices {
  public:
    TThemeServices();
    ~TThemeServices();
    TThemeServices(const TThemeServices&) = delete;
    TThemeServices& operator=(const TThemeServices&) = delete;

    // The library and the functions below were found.
    bool Available() const { return open_ != nullptr; }
    // A visual style is on for the system (IsThemeActive) and applies to this program
    // (IsAppThemed): what a control checks before it opens theme data.
    bool Enabled() const { return IsThemeActive() && IsAppThemed(); }
    bool IsThemeActive() const;
    bool IsAppThemed() const;

    HTHEME OpenThemeData(HWND window, const wchar_t* classList) const;
    void CloseThemeData(HTHEME theme) const;
    bool DrawThemeBackground(HTHEME theme, HDC dc, int part, int state, const RECT& rect,
                             const RECT* clip) const;
    // What the parent shows under rect of window (window client coordinates), drawn into
    // dc: the theme's own call, or the parent's background and client print without it.
    void DrawParentBackground(HWND window, HDC dc, const RECT& rect) const;

  private:
    HMODULE library_ = nullptr;
    decltype(&::IsThemeActive) isThemeActive_ = nullptr;
    decltype(&::IsAppThemed) isAppThemed_ = nullptr;
    decltype(&::OpenThemeData) open_ = nullptr;
    decltype(&::CloseThemeData) close_ = nullptr;
    decltype(&::DrawThemeBackground) drawBackground_ = nullptr;
    decltype(&::DrawThemeParentBackground) drawParentBackground_ = nullptr;
};

// The program's theme services, made by the first call.
TThemeServices& ThemeServices();

class TThemeData {
  public:
    TThemeData() = default;
    ~TThemeData() { Close(); }
    TThemeData(const TThemeData&) = delete;
    TThemeData& operator=(const TThemeData&) = delete;

    // Closes the theme held and opens the one of classList for window; false when themes
    // are off or the class has no theme data.
    bool Open(HWND window, const wchar_t* classList);
    void Close();
    HTHEME Handle() const { return theme_; }
    explicit operator bool() const { return theme_ != nullptr; }
    bool DrawBackground(HDC dc, int part, int state, const RECT& rect,
                        const RECT* clip = nullptr) const;

  private:
    HTHEME theme_ = nullptr;
};
