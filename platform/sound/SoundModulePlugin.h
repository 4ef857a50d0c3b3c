#pragma once
// The sound module's entry: the object the program's loader finds in the module, which makes
// the desktop's players (CanberraSoundPlayer, PulseAudioPlayer).

#include <QObject>

#include "SoundPlayerFactory.h"

class SoundModulePlugin : public QObject, public ISoundPlayerFactory {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID PQ_SOUND_PLAYER_FACTORY_IID)
  Q_INTERFACES(ISoundPlayerFactory)

 public:
  std::unique_ptr<EventSoundPlayer> CreateEventSoundPlayer() override;
  std::unique_ptr<AudioPlayer> CreateClipPlayer() override;
};
