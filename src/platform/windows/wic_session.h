// The Windows Imaging Component for one call on any thread.
#pragma once

#include <string>

#include "platform/windows/win32_handle.h"

#include <wincodec.h>

namespace kavren::win32 {

// COM on the calling thread and an imaging factory, both for as long as the
// object lives. Any thread; one call's objects stay on that call's thread.
class WicSession {
 public:
  WicSession();
  WicSession(const WicSession&) = delete;
  WicSession& operator=(const WicSession&) = delete;

  // Null when the factory could not be made; error() then says why.
  IWICImagingFactory* factory() const { return factory_.get(); }
  const std::string& error() const { return error_; }

 private:
  // Declared first: COM outlives the factory. WIC's objects live in any
  // apartment; this one needs no window and no message loop.
  ComScope com_{Apartment::multithreaded};
  ComPtr<IWICImagingFactory> factory_;
  std::string error_;
};

}  // namespace kavren::win32
