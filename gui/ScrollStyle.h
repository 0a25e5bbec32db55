#pragma once
// Which scroll bars a control shows; the memo and the tree control share the one set.
#include <cstdint>

enum class TScrollStyle : uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };
