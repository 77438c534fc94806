// Texts of Windows errors, from the system's own messages (FormatMessageW).
#pragma once

#include <cstdint>
#include <string>

#include "pc/screen.h"

namespace kavren::win32 {

// The system's message for a Win32 error code or HRESULT in the default
// language, UTF-8, trailing white space removed; empty when it has none.
std::string system_message(std::uint32_t code);

// "MESSAGE (os error N)" for a Win32 error code.
std::string os_error(std::uint32_t code);

// os_error of the calling thread's last-error value.
std::string last_os_error();

// A Windows capture error of the HRESULT, with the system's message.
CaptureError hresult_error(std::uint32_t hresult);

// The same for the calling thread's last-error value (HRESULT_FROM_WIN32).
CaptureError last_error_as_hresult();

// capture_error_text of hresult_error: "MESSAGE (0x8007XXXX)".
std::string hresult_text(std::uint32_t hresult);

}  // namespace kavren::win32
