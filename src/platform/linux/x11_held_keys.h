// Keys that other clients hold down through XTest (as a VNC server holds the
// keys of its viewer), released for the time of a text and pressed again
// afterwards only while their holders still hold them. Their presses and
// releases arrive meanwhile as XInput 2 raw events of the XTest keyboard, a
// release even when the key is up already.
#pragma once

#include <vector>

#include "platform/linux/x11_display.h"

struct _XDisplay;

namespace kavren::x11 {

class HeldKeys {
 public:
  // Releases the keys through `display` and follows them from then on.
  HeldKeys(_XDisplay* display, std::vector<unsigned> keys);

  const std::vector<unsigned>& keys() const { return keys_; }
  // No longer counts a key as released (it stayed down).
  void forget(unsigned key);

  // Presses again, through `display`, the keys whose holders still hold them
  // and that are up now. Without XInput 2 none: a key left down that nobody
  // holds is worse than a hold given up.
  void press_again(_XDisplay* display);

 private:
  // Per key, the raw events seen since the watch began: true for a press.
  void take_events(std::vector<std::vector<bool>>& into);

  std::vector<unsigned> keys_;
  DisplayPtr watch_;
  int opcode_ = 0;
  int device_ = -1;  // the XTest keyboard
  // Events up to this process's own releases, which are among them.
  std::vector<std::vector<bool>> early_;
};

}  // namespace kavren::x11
