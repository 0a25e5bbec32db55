#pragma once
// The one place that includes the Windows headers, so that their macros are set alike
// everywhere: no min/max macros, the lean set, the 8-bit ("A") functions.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef STRICT
#define STRICT
#endif
#undef UNICODE
#undef _UNICODE
#include <windows.h>
// The records of the ICMP echo and of the remote access service (the transport's ping
// and dial-up units).
#include <ipexport.h>
#include <ras.h>
// The shell's file-type icons and ShellExecute (the engine's general functions).
#include <shellapi.h>
