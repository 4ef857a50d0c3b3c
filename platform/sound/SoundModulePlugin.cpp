/*
 * Each call hands the caller sole ownership of a new player; the plugin keeps no reference to it.
 */
#include "SoundModulePlugin.h"

#include "CanberraSoundPlayer.h"
#include "PulseAudioPlayer.h"

std::unique_ptr<EventSoundPlayer> SoundModulePlugin::CreateEventSoundPlayer() {
  return std::make_unique<CanberraSoundPlayer>();
}

std::unique_ptr<AudioPlayer> SoundModulePlugin::CreateClipPlayer() {
  return std::make_unique<PulseAudioPlayer>();
}
