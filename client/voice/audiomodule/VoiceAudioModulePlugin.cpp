/*
 * Each call makes a new PulseAudioBackend that the caller owns.
 */
#include "VoiceAudioModulePlugin.h"

#include "PulseAudioBackend.h"

std::unique_ptr<AudioBackend> VoiceAudioModulePlugin::CreateServerBackend() {
  return std::make_unique<PulseAudioBackend>();
}
