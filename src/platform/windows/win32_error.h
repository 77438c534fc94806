// Texts of Windows errors, from the system's own messages (FormatMessageW).
#pragma once

#include <cstdint>
#include <string>

namespace kavren::win32 {

// The system's message for a Win32 error code or HRESULT in the default
// language, UTF-8, trailing white space removed; empty when it has none.
std::string system_message(std::uint32_t code);

// "MESSAGE (os error N)" for a Win32 error code.
std::string os_error(std::uint32_t code);

// os_error of the calling thread's last-error value.
std::string last_os_error();

// HRESULT_FROM_WIN32: 0 and negative values as they are, else the low 16 bits
// under 0x80070000.
std::int32_t hresult_from_win32(std::uint32_t code);

// "MESSAGE (0x8007XXXX)": the code as 0x and eight upper-case hexadecimal
// digits; the 0x form alone when the system has no message for it.
std::string hresult_text(std::int32_t code);

}  // namespace kavren::win32
