#pragma once
// The program's own rules for the font configuration, added to the system's: the CJK face of
// the skins (WenQuanYi Zen Hei, which the package configures unhinted, so that a dense
// character such as "删" turns to a grey smudge at the skins' 12 to 16 pixel sizes) is hinted
// by the automatic hinter at full strength, which lays its strokes on whole pixels. They live in
// the process only; programs it starts keep the desktop's configuration.

// Adds the rules to the current font configuration, reading the system's first when nothing
// has read it yet; once per process (later calls give the first answer). Before any font is
// looked up, while no other thread uses the font configuration.
bool ApplyProgramFontRules();
