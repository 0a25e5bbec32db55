#pragma once
// The tree's drawing helpers over GDI: blending between 32-bit DIB sections (selection
// rectangle, drag images, hints) and writing or measuring wide text line by line. GUI
// thread; Windows only.
#include "runtime/WinApi.h"
#include "vtree/VTBlend.h"
#include "vtree/VTSystem.h"

// Blends the rectangle R of the bitmap selected into Source onto the one selected into
// Destination at Target. Both must be 32-bit DIB sections (only the destination for
// BlendConstantAlphaAndColor); otherwise nothing happens. Parts outside a bitmap are left.
void AlphaBlendBitmaps(HDC Source, HDC Destination, const RECT& R, POINT Target, TBlendMode Mode,
                       int ConstantAlpha, int Bias);

// Writes, or with DT_CALCRECT measures, Length characters of Text in R. Honours
// DT_SINGLELINE, DT_CALCRECT, DT_NOCLIP, DT_RTLREADING, DT_RIGHT, DT_CENTER and DT_VCENTER
// (single line only). Measuring sets R.bottom from the line count and, with AdjustRight,
// R.right from the widest line.
void DrawUnicodeText(HDC DC, const wchar_t* Text, int Length, RECT& R, UINT Format,
                     bool AdjustRight);

// Clips the context to R (logical units), intersected with Region (device units) when one
// is given; whatever clipping was set before is replaced.
void SetCanvasClip(HDC DC, const RECT& R, HRGN Region = nullptr);

// The flags of the running system.
TVTSystemInfo CurrentSystemInfo();
