#include "VirtualKeys.h"

#include <algorithm>
#include <array>

namespace {

struct KeyPair {
  std::uint8_t virtualKey;
  std::uint32_t keysym;
};

// The codes that runs of the table below do not cover, in increasing order.
constexpr std::array kSingleKeys{
    KeyPair{0x08, 0xff08},  // back space
    KeyPair{0x09, 0xff09},  // tab
    KeyPair{0x0C, 0xff0b},  // clear
    KeyPair{0x0D, 0xff0d},  // return
    KeyPair{0x10, 0xffe1},  // shift
    KeyPair{0x11, 0xffe3},  // control
    KeyPair{0x12, 0xffe9},  // alt
    KeyPair{0x13, 0xff13},  // pause
    KeyPair{0x14, 0xffe5},  // caps lock
    KeyPair{0x1B, 0xff1b},  // escape
    KeyPair{0x20, 0x0020},  // space
    KeyPair{0x21, 0xff55},  // page up
    KeyPair{0x22, 0xff56},  // page down
    KeyPair{0x23, 0xff57},  // end
    KeyPair{0x24, 0xff50},  // home
    KeyPair{0x25, 0xff51},  // left
    KeyPair{0x26, 0xff52},  // up
    KeyPair{0x27, 0xff53},  // right
    KeyPair{0x28, 0xff54},  // down
    KeyPair{0x29, 0xff60},  // select
    KeyPair{0x2A, 0xff61},  // print
    KeyPair{0x2B, 0xff62},  // execute
    KeyPair{0x2C, 0xff61},  // print screen
    KeyPair{0x2D, 0xff63},  // insert
    KeyPair{0x2E, 0xffff},  // delete
    KeyPair{0x2F, 0xff6a},  // help
    KeyPair{0x5B, 0xffeb},  // left windows key
    KeyPair{0x5C, 0xffec},  // right windows key
    KeyPair{0x5D, 0xff67},  // menu
    KeyPair{0x6A, 0xffaa},  // pad *
    KeyPair{0x6B, 0xffab},  // pad +
    KeyPair{0x6C, 0xffac},  // pad separator
    KeyPair{0x6D, 0xffad},  // pad -
    KeyPair{0x6E, 0xffae},  // pad .
    KeyPair{0x6F, 0xffaf},  // pad /
    KeyPair{0x90, 0xff7f},  // num lock
    KeyPair{0x91, 0xff14},  // scroll lock
    KeyPair{0xA0, 0xffe1},  // left shift
    KeyPair{0xA1, 0xffe2},  // right shift
    KeyPair{0xA2, 0xffe3},  // left control
    KeyPair{0xA3, 0xffe4},  // right control
    KeyPair{0xA4, 0xffe9},  // left alt
    KeyPair{0xA5, 0xffea},  // right alt
    KeyPair{0xBA, 0x003b},  // ;
    KeyPair{0xBB, 0x003d},  // =
    KeyPair{0xBC, 0x002c},  // ,
    KeyPair{0xBD, 0x002d},  // -
    KeyPair{0xBE, 0x002e},  // .
    KeyPair{0xBF, 0x002f},  // /
    KeyPair{0xC0, 0x0060},  // `
    KeyPair{0xDB, 0x005b},  // [
    KeyPair{0xDC, 0x005c},  // backslash
    KeyPair{0xDD, 0x005d},  // ]
    KeyPair{0xDE, 0x0027},  // '
    KeyPair{0xE2, 0x003c},  // the key beside the left shift of a 102-key keyboard
};

// Runs of consecutive codes that map to consecutive keysyms.
struct KeyRun {
  std::uint8_t first;
  std::uint8_t last;
  std::uint32_t keysym;
};

constexpr std::array kKeyRuns{
    KeyRun{0x30, 0x39, 0x0030},  // 0 to 9
    KeyRun{0x41, 0x5A, 0x0061},  // A to Z, as a to z
    KeyRun{0x60, 0x69, 0xffb0},  // pad 0 to 9
    KeyRun{0x70, 0x87, 0xffbe},  // F1 to F24
};

static_assert(std::is_sorted(kSingleKeys.begin(), kSingleKeys.end(),
                             [](const KeyPair& a, const KeyPair& b) {
                               return a.virtualKey < b.virtualKey;
                             }));

}  // namespace

std::uint32_t KeysymOfVirtualKey(std::uint8_t virtualKey) {
  for (const KeyRun& run : kKeyRuns) {
    if (virtualKey >= run.first && virtualKey <= run.last)
      return run.keysym + (virtualKey - run.first);
  }
  const auto found = std::lower_bound(
      kSingleKeys.begin(), kSingleKeys.end(), virtualKey,
      [](const KeyPair& pair, std::uint8_t code) { return pair.virtualKey < code; });
  return found != kSingleKeys.end() && found->virtualKey == virtualKey ? found->keysym : 0;
}
