#pragma once
// The keyboard's virtual-key codes that the viewer sends, as the X keysyms the helped side
// presses: letters as their lower-case keysyms (Shift is a key of its own), digits, the
// function keys F1 to F24, navigation and editing keys, the numeric pad, the modifiers and the
// punctuation keys of a US layout.

#include <cstdint>

// The keysym of the virtual-key code; 0 when the code has none.
std::uint32_t KeysymOfVirtualKey(std::uint8_t virtualKey);
