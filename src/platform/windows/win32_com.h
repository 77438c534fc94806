// COM objects of the program's own for callback interfaces whose one method
// is Invoke: the WebView2 SDK's completion and event handlers. mingw-w64 has
// no WRL, so each is this one template over the interface from the header.
#pragma once

#include <atomic>
#include <functional>
#include <utility>

#include "platform/windows/win32_api.h"

#include <unknwn.h>

namespace kavren::win32 {

// IUnknown for one interface of an object of the program's own. Reference
// counted across threads; the object deletes itself with its last reference.
template <class Derived, class Interface, const IID* Iid>
class ComObject : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, *Iid)) {
      *out = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete static_cast<Derived*>(this);
    return left;
  }

 private:
  std::atomic<ULONG> references_{1};
};

// Answers Invoke with a function.
template <class Interface, const IID* Iid, class... Args>
class ComCallback final : public ComObject<ComCallback<Interface, Iid, Args...>, Interface, Iid> {
 public:
  using Function = std::function<HRESULT(Args...)>;

  // A new object holding one reference, which the caller owns.
  static Interface* make(Function function) { return new ComCallback(std::move(function)); }

  HRESULT STDMETHODCALLTYPE Invoke(Args... args) override { return function_(args...); }

 private:
  explicit ComCallback(Function function) : function_(std::move(function)) {}

  Function function_;
};

}  // namespace kavren::win32
