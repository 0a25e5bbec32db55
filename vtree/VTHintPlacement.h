#pragma once
// Where a hint window may stand: on the virtual screen, whose origin may be negative (a
// monitor left of or above the primary one). Portable.
#include "vtree/VTTypes.h"

// Bounds moved (not resized) so that the window lies on Screen: up when it would pass the
// bottom, left when it would pass the right edge, and never above or left of the screen.
TVTRect KeepOnVirtualScreen(const TVTRect& Bounds, const TVTRect& Screen);
