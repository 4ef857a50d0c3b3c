#pragma once
// What the sound module offers (the library that alone links the desktop's sound libraries,
// see sound/CMakeLists.txt): the system's event sound player and clip players. The program
// reaches it through SoundModule when it first plays a sound.

#include <QObject>

#include <memory>

#include "AudioPlayer.h"
#include "EventSoundPlayer.h"

class ISoundPlayerFactory {
 public:
  virtual ~ISoundPlayerFactory() = default;
  // The event sounds through the desktop's sound system (quiet where it cannot play).
  virtual std::unique_ptr<EventSoundPlayer> CreateEventSoundPlayer() = 0;
  // A clip player on the desktop's sound server.
  virtual std::unique_ptr<AudioPlayer> CreateClipPlayer() = 0;
};

#define PQ_SOUND_PLAYER_FACTORY_IID "org.pelquardo.SoundPlayerFactory/1"
Q_DECLARE_INTERFACE(ISoundPlayerFactory, PQ_SOUND_PLAYER_FACTORY_IID)
