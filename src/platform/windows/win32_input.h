// Simulated input with SendInput: the core decides every event, this layer
// copies them into INPUT records and injects them.
#pragma once

#include "platform/windows/win32_api.h"

namespace kavren::win32 {

// Layout lookups in the keyboard layout of the thread that owns the
// foreground window, taken when the object is made.
struct ForegroundKeyboardLayout final : WinKeyboardLayout {
  ForegroundKeyboardLayout();
  std::uint16_t vk_key_scan(char16_t ch) const override;
  std::uint32_t scan_code(std::uint32_t virtual_key) const override;

 private:
  void* layout_;  // HKL
};

// One SendInput call with the batch, size 40 per record; an empty batch is
// not injected. Any thread.
Result<void> inject(const WinInputBatch& batch);

struct Win32Input final : Input {
  Result<std::unique_ptr<InputSimulator>> open_simulator() const override;
};

}  // namespace kavren::win32
