#pragma once
// The voice audio module (see audiomodule/CMakeLists.txt), loaded through ProgramModule when a
// call first needs the sound server and kept until the process ends, so that the program's
// start neither links nor loads the sound server's libraries. UI thread only.

#include <QString>

#include <memory>

#include "AudioBackend.h"

class VoiceAudioModule {
 public:
  // The sound server's back-end; nullptr when the module cannot be loaded (said once in the
  // log).
  static std::unique_ptr<AudioBackend> MakeServerBackend();
  // Where the module is looked for (ProgramModule::Path of its file).
  static QString Path();
};
