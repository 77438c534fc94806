// Owners for Win32 handles: each closes its handle exactly once, on every path.
#pragma once

#include "platform/windows/win32_api.h"

#include <utility>

namespace kavren::win32 {

// `Traits` gives `invalid()`, `valid(h)` and `close(h)`.
template <class T, class Traits>
class Owned {
 public:
  Owned() = default;
  explicit Owned(T handle) : handle_(handle) {}
  ~Owned() { reset(); }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  Owned(Owned&& other) noexcept : handle_(std::exchange(other.handle_, Traits::invalid())) {}
  Owned& operator=(Owned&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, Traits::invalid());
    }
    return *this;
  }

  T get() const { return handle_; }
  explicit operator bool() const { return Traits::valid(handle_); }
  T release() { return std::exchange(handle_, Traits::invalid()); }
  void reset(T handle = Traits::invalid()) {
    if (Traits::valid(handle_)) Traits::close(handle_);
    handle_ = handle;
  }

 private:
  T handle_ = Traits::invalid();
};

// Kernel objects: files, processes, threads. Both null and
// INVALID_HANDLE_VALUE mean "no handle", since APIs differ in which they return.
struct KernelHandleTraits {
  static HANDLE invalid() { return nullptr; }
  static bool valid(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
  static void close(HANDLE h) { CloseHandle(h); }
};
using Handle = Owned<HANDLE, KernelHandleTraits>;

struct FindHandleTraits {
  static HANDLE invalid() { return INVALID_HANDLE_VALUE; }
  static bool valid(HANDLE h) { return h != INVALID_HANDLE_VALUE && h != nullptr; }
  static void close(HANDLE h) { FindClose(h); }
};
using FindHandle = Owned<HANDLE, FindHandleTraits>;

// Closes a registry key unless it is one of the predefined roots
// (HKEY_CLASSES_ROOT and above, as sign-extended values), which stay open.
void close_reg_key(HKEY key);
struct RegKeyTraits {
  static HKEY invalid() { return nullptr; }
  static bool valid(HKEY k) { return k != nullptr; }
  static void close(HKEY k) { close_reg_key(k); }
};
using RegKey = Owned<HKEY, RegKeyTraits>;

// A device context made with CreateCompatibleDC or CreateDCW.
struct DcTraits {
  static HDC invalid() { return nullptr; }
  static bool valid(HDC dc) { return dc != nullptr; }
  static void close(HDC dc) { DeleteDC(dc); }
};
using MemoryDc = Owned<HDC, DcTraits>;

// Bitmaps and other GDI objects. -1 never names an object (icon info uses it).
struct GdiObjectTraits {
  static HGDIOBJ invalid() { return nullptr; }
  static bool valid(HGDIOBJ o) { return o != nullptr && o != reinterpret_cast<HGDIOBJ>(-1); }
  static void close(HGDIOBJ o) { DeleteObject(o); }
};
using GdiObject = Owned<HGDIOBJ, GdiObjectTraits>;

struct IconTraits {
  static HICON invalid() { return nullptr; }
  static bool valid(HICON i) { return i != nullptr && i != reinterpret_cast<HICON>(-1); }
  static void close(HICON i) { DestroyIcon(i); }
};
using Icon = Owned<HICON, IconTraits>;

struct LibraryTraits {
  static HMODULE invalid() { return nullptr; }
  static bool valid(HMODULE m) { return m != nullptr; }
  static void close(HMODULE m) { FreeLibrary(m); }
};
using Library = Owned<HMODULE, LibraryTraits>;

// A window's device context from GetWindowDC, released against that window.
class WindowDc {
 public:
  explicit WindowDc(HWND window) : window_(window), dc_(GetWindowDC(window)) {}
  ~WindowDc() {
    if (dc_ != nullptr) ReleaseDC(window_, dc_);
  }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// A COM interface pointer, released exactly once.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  // Takes over a reference the caller holds.
  explicit ComPtr(T* adopted) : pointer_(adopted) {}
  // A further reference to an object the caller does not give up.
  static ComPtr share(T* pointer) {
    if (pointer != nullptr) pointer->AddRef();
    return ComPtr(pointer);
  }
  ~ComPtr() { reset(); }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ComPtr(ComPtr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) {
      reset();
      pointer_ = std::exchange(other.pointer_, nullptr);
    }
    return *this;
  }

  T* get() const { return pointer_; }
  T* operator->() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }
  // For a call that hands out a new reference; the old one is released.
  T** put() {
    reset();
    return &pointer_;
  }
  void** put_void() { return reinterpret_cast<void**>(put()); }
  void reset() {
    if (pointer_ != nullptr) std::exchange(pointer_, nullptr)->Release();
  }

 private:
  T* pointer_ = nullptr;
};

// COM on the calling thread for as long as the object lives, when it could be
// initialised (a thread already in another apartment keeps its own).
// Single-threaded by default, as the shell's objects want; the
// multithreaded apartment needs no window of its own.
enum class Apartment { single_threaded, multithreaded };
class ComScope {
 public:
  explicit ComScope(Apartment apartment = Apartment::single_threaded);
  ~ComScope();
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  bool initialised_ = false;
};

}  // namespace kavren::win32
