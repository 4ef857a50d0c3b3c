#pragma once
// The virtual-key code a key the viewer presses is sent as: the same codes VirtualKeys turns
// into the helped side's keysyms. A key is known by what Qt calls it, its shifted punctuation
// by the key beneath (Shift travels as a key of its own), the numeric pad by its own codes;
// a key Qt cannot name in Latin letters (another layout, a key an input method took) by its
// place on the keyboard.

#include <Qt>

#include <cstdint>

// 0 when the key has no code.
std::uint8_t VirtualKeyOfKey(int qtKey, Qt::KeyboardModifiers modifiers,
                             std::uint32_t nativeScanCode);
// The main block's keys by their PC scan code (an X key code less 8); 0 for another.
std::uint8_t VirtualKeyOfScanCode(std::uint32_t scanCode);
