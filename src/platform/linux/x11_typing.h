// Typing a text through XTest: each character by its key where the layout
// has one (with Shift for a shifted one), else through spare key codes bound
// a run of text at a time; tab and line feed as their keys. The keyboard's
// own state (held modifiers, locks, latches) is set aside meanwhile and put
// back; the spare codes keep their keysyms until the receiver has read the
// keys (see SpareKeys).
#pragma once

#include <string>
#include <vector>

#include "core/result.h"
#include "platform/linux/x11_spare_keys.h"

struct _XDisplay;

namespace kavren::x11 {

inline constexpr std::string_view NO_KEYSYM = "the character has no X keysym";

// Types the characters; `keep` are key codes the caller holds on purpose (a
// combination's modifiers), which stay down. Nothing is sent when a
// character has no keysym. One text at a time in this process; any thread.
Result<void> type_text_keys(_XDisplay* display, const std::u32string& characters,
                            const std::vector<unsigned>& keep, SpareKeys& spares);

}  // namespace kavren::x11
