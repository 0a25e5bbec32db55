#include "vtree/VTHintPlacement.h"

TVTRect KeepOnVirtualScreen(const TVTRect& Bounds, const TVTRect& Screen) {
    const int32_t width = Bounds.Right - Bounds.Left;
    const int32_t height = Bounds.Bottom - Bounds.Top;
    int32_t left = Bounds.Left, top = Bounds.Top;
    // Edges against edges: with a negative origin the screen's size is not its far edge.
    if (top + height > Screen.Bottom) top = Screen.Bottom - height;
    if (top < Screen.Top) top = Screen.Top;
    if (left + width > Screen.Right) left = Screen.Right - width;
    if (left < Screen.Left) left = Screen.Left;
    return {left, top, left + width, top + height};
}
