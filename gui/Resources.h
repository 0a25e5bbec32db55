#pragma once
// The resources compiled into a module (resources/Brio.rc for the program), loaded by name.
// Bitmaps and icons load through TBitmap, TIcon and TImageList; this unit has what they do
// not: cursors and raw resource data. Main thread.
#include "runtime/WinApi.h"

#include <string>

// The program's own module.
HINSTANCE MainInstance();

// A cursor resource at the system's cursor size; the caller owns it (DestroyCursor, or
// Screen.SetCursors takes it over). nullptr when there is none by that name.
HCURSOR LoadCursorResource(const std::string& name, HINSTANCE instance = MainInstance());

// The bytes of a resource of any type (e.g. RT_MANIFEST); "" when there is none. Names and
// types may be numbers made with MAKEINTRESOURCE.
std::string ResourceData(LPCSTR type, LPCSTR name, HINSTANCE instance = MainInstance());
