/*
 * Creates WIC's imaging factory in process; on failure the pointer stays null and error_ holds the
 * system's text.
 */
#include "platform/windows/wic_session.h"

#include "platform/windows/win32_error.h"

namespace kavren::win32 {

WicSession::WicSession() {
  const HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IWICImagingFactory, factory_.put_void());
  if (FAILED(hr)) error_ = "Windows Imaging Component: " + hresult_text(static_cast<DWORD>(hr));
}

}  // namespace kavren::win32
