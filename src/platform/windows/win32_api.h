// <windows.h> for this layer. The core names some constants as Windows does
// (MOUSEEVENTF_MOVE, KEYEVENTF_UNICODE, WHEEL_DELTA, MONITORINFOF_PRIMARY);
// Windows makes them macros. The core's headers are therefore read first, and
// code here names only the Windows macros after this point.
#pragma once

#include "pc/input.h"
#include "pc/screen.h"
#include "pc/win_input_events.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
