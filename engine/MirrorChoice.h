#pragma once
// The choice of a mirror for a new or moved part: among the mirrors that have not failed,
// in list order (ascending ping once pinged), the first whose load is not above the next
// one's, where the load is (parts already on it + 1) × its ping. This is the first local
// minimum, not the global one; ties go to the earlier mirror. Portable.
#include "engine/FileMirror.h"

#include <functional>

// Null when every mirror failed. SlotsUsing counts the active parts fetched from a mirror.
TFileMirror* ChooseMirror(const TMirrorList& Mirrors,
                          const std::function<int(const TFileMirror*)>& SlotsUsing);
