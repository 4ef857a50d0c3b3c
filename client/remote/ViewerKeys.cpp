/*
 * Maps a key press to one byte through a chain of lookups that ends at the first hit. Digits,
 * letters and function keys are computed from their ranges, pad operators and other named keys
 * come from two tables, and what is left is looked up by its position in the scan-code runs. A
 * result of 0 means no match, which works because neither the tables nor the runs hold 0 as a
 * code.
 */
#include "ViewerKeys.h"

#include <array>
#include <string_view>

namespace {

struct QtKeyPair {
  int qtKey;
  std::uint8_t virtualKey;
};

// Several keys may share one code, as Return and Enter share 0x0D, but each key stands here once,
// because Find takes the first match.
constexpr std::array kNamedKeys{
    QtKeyPair{Qt::Key_Backspace, 0x08},
    QtKeyPair{Qt::Key_Tab, 0x09},
    QtKeyPair{Qt::Key_Backtab, 0x09},
    QtKeyPair{Qt::Key_Clear, 0x0C},
    QtKeyPair{Qt::Key_Return, 0x0D},
    QtKeyPair{Qt::Key_Enter, 0x0D},
    QtKeyPair{Qt::Key_Shift, 0x10},
    QtKeyPair{Qt::Key_Control, 0x11},
    QtKeyPair{Qt::Key_Alt, 0x12},
    QtKeyPair{Qt::Key_Pause, 0x13},
    QtKeyPair{Qt::Key_CapsLock, 0x14},
    QtKeyPair{Qt::Key_Escape, 0x1B},
    QtKeyPair{Qt::Key_Space, 0x20},
    QtKeyPair{Qt::Key_PageUp, 0x21},
    QtKeyPair{Qt::Key_PageDown, 0x22},
    QtKeyPair{Qt::Key_End, 0x23},
    QtKeyPair{Qt::Key_Home, 0x24},
    QtKeyPair{Qt::Key_Left, 0x25},
    QtKeyPair{Qt::Key_Up, 0x26},
    QtKeyPair{Qt::Key_Right, 0x27},
    QtKeyPair{Qt::Key_Down, 0x28},
    QtKeyPair{Qt::Key_Select, 0x29},
    QtKeyPair{Qt::Key_Print, 0x2C},
    QtKeyPair{Qt::Key_Insert, 0x2D},
    QtKeyPair{Qt::Key_Delete, 0x2E},
    QtKeyPair{Qt::Key_Help, 0x2F},
    QtKeyPair{Qt::Key_Meta, 0x5B},
    QtKeyPair{Qt::Key_Super_L, 0x5B},
    QtKeyPair{Qt::Key_Super_R, 0x5C},
    QtKeyPair{Qt::Key_Menu, 0x5D},
    QtKeyPair{Qt::Key_NumLock, 0x90},
    QtKeyPair{Qt::Key_ScrollLock, 0x91},
    // Punctuation and, on the same keys, what Shift makes of them (US layout).
    QtKeyPair{Qt::Key_Semicolon, 0xBA},
    QtKeyPair{Qt::Key_Colon, 0xBA},
    QtKeyPair{Qt::Key_Equal, 0xBB},
    QtKeyPair{Qt::Key_Plus, 0xBB},
    QtKeyPair{Qt::Key_Comma, 0xBC},
    QtKeyPair{Qt::Key_Less, 0xBC},
    QtKeyPair{Qt::Key_Minus, 0xBD},
    QtKeyPair{Qt::Key_Underscore, 0xBD},
    QtKeyPair{Qt::Key_Period, 0xBE},
    QtKeyPair{Qt::Key_Greater, 0xBE},
    QtKeyPair{Qt::Key_Slash, 0xBF},
    QtKeyPair{Qt::Key_Question, 0xBF},
    QtKeyPair{Qt::Key_QuoteLeft, 0xC0},
    QtKeyPair{Qt::Key_AsciiTilde, 0xC0},
    QtKeyPair{Qt::Key_BracketLeft, 0xDB},
    QtKeyPair{Qt::Key_BraceLeft, 0xDB},
    QtKeyPair{Qt::Key_Backslash, 0xDC},
    QtKeyPair{Qt::Key_Bar, 0xDC},
    QtKeyPair{Qt::Key_BracketRight, 0xDD},
    QtKeyPair{Qt::Key_BraceRight, 0xDD},
    QtKeyPair{Qt::Key_Apostrophe, 0xDE},
    QtKeyPair{Qt::Key_QuoteDbl, 0xDE},
    QtKeyPair{Qt::Key_Exclam, '1'},
    QtKeyPair{Qt::Key_At, '2'},
    QtKeyPair{Qt::Key_NumberSign, '3'},
    QtKeyPair{Qt::Key_Dollar, '4'},
    QtKeyPair{Qt::Key_Percent, '5'},
    QtKeyPair{Qt::Key_AsciiCircum, '6'},
    QtKeyPair{Qt::Key_Ampersand, '7'},
    QtKeyPair{Qt::Key_Asterisk, '8'},
    QtKeyPair{Qt::Key_ParenLeft, '9'},
    QtKeyPair{Qt::Key_ParenRight, '0'},
};

// The numeric pad's operators.
constexpr std::array kPadKeys{
    QtKeyPair{Qt::Key_Asterisk, 0x6A}, QtKeyPair{Qt::Key_Plus, 0x6B},
    QtKeyPair{Qt::Key_Minus, 0x6D},    QtKeyPair{Qt::Key_Period, 0x6E},
    QtKeyPair{Qt::Key_Comma, 0x6C},    QtKeyPair{Qt::Key_Slash, 0x6F},
};

struct ScanRun {
  std::uint32_t first;
  const char* keys;  // the virtual keys of first, first + 1, ...
};

// A hex escape swallows any hex digits that follow it, so \xDC may stand before Z but could not
// stand directly before a letter from A to F.
constexpr std::array kScanRuns{
    ScanRun{0x02, "1234567890\xBD\xBB"},
    ScanRun{0x10, "QWERTYUIOP\xDB\xDD"},
    ScanRun{0x1E, "ASDFGHJKL\xBA\xDE\xC0"},
    ScanRun{0x2B, "\xDCZXCVBNM\xBC\xBE\xBF"},
};

std::uint8_t Find(const auto& table, int qtKey) {
  for (const QtKeyPair& pair : table)
    if (pair.qtKey == qtKey) return pair.virtualKey;
  return 0;
}

}  // namespace

// Each run covers consecutive scan codes, and the gaps between runs give 0. Scan code 0x20 lies in
// the run that starts at 0x1E, at offset 2, and gives 'D'.
std::uint8_t VirtualKeyOfScanCode(std::uint32_t scanCode) {
  for (const ScanRun& run : kScanRuns) {
    const std::string_view keys(run.keys);
    if (scanCode >= run.first && scanCode < run.first + keys.size())
      return static_cast<std::uint8_t>(keys[scanCode - run.first]);
  }
  return 0;
}

// A native code of 8 or less gives 0, since the unsigned subtraction of 8 could wrap; 38 becomes
// 30 (0x1E), which is 'A'.
std::uint8_t VirtualKeyOfKey(int qtKey, Qt::KeyboardModifiers modifiers,
                             std::uint32_t nativeScanCode) {
  // Key_5 gives 0x65 with the pad flag and 0x35 without it.
  const bool pad = modifiers.testFlag(Qt::KeypadModifier);
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
    return static_cast<std::uint8_t>((pad ? 0x60 : '0') + (qtKey - Qt::Key_0));
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return static_cast<std::uint8_t>(qtKey);
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
    return static_cast<std::uint8_t>(0x70 + (qtKey - Qt::Key_F1));
  // Must come before the named keys, where the same Qt key means the main block: Key_Asterisk is
  // 0x6A on the pad but '8' otherwise. A pad key missing from the pad table, such as Enter, falls
  // through to the named keys.
  if (pad) {
    if (const std::uint8_t key = Find(kPadKeys, qtKey)) return key;
  }
  if (const std::uint8_t key = Find(kNamedKeys, qtKey)) return key;
  // X key codes are the PC scan codes plus 8.
  return nativeScanCode > 8 ? VirtualKeyOfScanCode(nativeScanCode - 8) : 0;
}
