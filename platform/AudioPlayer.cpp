/*
 * Creates audio players through an installed factory, or the module's player when none is set.
 */
#include "AudioPlayer.h"

#include "ModuleAudioPlayer.h"

namespace {

std::function<std::unique_ptr<AudioPlayer>()>& Factory() {
  // Built on first call, so static initialization order cannot matter.
  static std::function<std::unique_ptr<AudioPlayer>()> factory;
  return factory;
}

}  // namespace

std::unique_ptr<AudioPlayer> AudioPlayer::Create() {
  if (Factory()) return Factory()();
  return std::make_unique<ModuleAudioPlayer>();
}

void AudioPlayer::InstallFactory(std::function<std::unique_ptr<AudioPlayer>()> factory) {
  Factory() = std::move(factory);
}
