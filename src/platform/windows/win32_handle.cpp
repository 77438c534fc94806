/*
 * Out-of-line parts of the handle owners: closing registry keys and the COM apartment scope.
 */
#include "platform/windows/win32_handle.h"

#include <objbase.h>

#include <cstdint>

namespace kavren::win32 {

void close_reg_key(HKEY key) {
  if (reinterpret_cast<std::uintptr_t>(key) >= reinterpret_cast<std::uintptr_t>(HKEY_CLASSES_ROOT))
    return;
  RegCloseKey(key);
}

ComScope::ComScope(Apartment apartment) {
  const DWORD model =
      apartment == Apartment::multithreaded ? COINIT_MULTITHREADED : COINIT_APARTMENTTHREADED;
  const HRESULT hr = CoInitializeEx(nullptr, model | COINIT_DISABLE_OLE1DDE);
  // S_FALSE also counts as success and still needs its CoUninitialize. A failure, such as a thread
  // already in another apartment, needs none.
  initialised_ = SUCCEEDED(hr);
}

ComScope::~ComScope() {
  if (initialised_) CoUninitialize();
}

}  // namespace kavren::win32
