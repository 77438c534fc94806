// Window settings that the host applies through the native window handle.
#pragma once

#include "platform/windows/win32_handle.h"

namespace kavren::win32 {

// Keeps the window out of screen captures (WDA_EXCLUDEFROMCAPTURE). Never
// fails: a system that cannot do it still shows the window. Any thread.
void exclude_from_capture(HWND window);

}  // namespace kavren::win32
