#pragma once
// A mouse button message as the tree's click handling needs it. Portable.
#include "vtree/VTTypes.h"

enum class TVTMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };

struct TVTMouseMessage {
    TVTMouseButton Button = TVTMouseButton::mbLeft;
    TVTShiftState Shift;        // the keys held at the moment of the message
    int32_t XPos = 0, YPos = 0; // client coordinates
};

enum class TVTDragType : uint8_t { dtOLE, dtVCL };
