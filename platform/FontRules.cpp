/*
 * Loads a built-in XML rule into fontconfig's current configuration, once, and remembers whether
 * that worked.
 */
#include "FontRules.h"

#include <fontconfig/fontconfig.h>

namespace {

// With target "font" the edits apply to the font already chosen, so they change how it is drawn
// and not which one is picked.
constexpr char kRules[] = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <match target="font">
    <test qual="any" name="family"><string>WenQuanYi Zen Hei</string></test>
    <edit name="hinting" mode="assign"><bool>true</bool></edit>
    <edit name="autohint" mode="assign"><bool>true</bool></edit>
    <edit name="hintstyle" mode="assign"><const>hintfull</const></edit>
  </match>
</fontconfig>
)";

}  // namespace

bool ApplyProgramFontRules() {
  // The static's initializer runs once, so a failure is remembered as well and not tried again.
  static const bool applied = [] {
    FcConfig* config = FcConfigGetCurrent();
    return config != nullptr &&
           FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kRules),
                                          FcTrue) == FcTrue;
  }();
  return applied;
}
