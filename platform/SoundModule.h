#pragma once
// The sound module (the library that alone links the desktop's sound libraries, see
// sound/CMakeLists.txt), loaded through ProgramModule when the program first plays a sound and
// kept until the process ends. A missing or broken module is said once per path in the
// warnings; the program then stays silent. UI thread only.

#include <QString>

#include "SoundPlayerFactory.h"

class SoundModule {
 public:
  // The module's factory, loaded on the first call; nullptr when it cannot be loaded.
  static ISoundPlayerFactory* Factory();
  // Where the module is looked for (ProgramModule::Path of its file).
  static QString Path();
};
