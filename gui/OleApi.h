#pragma once
// The OLE headers, after our Windows header so its macros hold for them too.
#include "runtime/WinApi.h"

#include <ole2.h>
