/*
 * Forwards event sounds to a module player that the first Play requests.
 */
#include "ModuleEventSoundPlayer.h"

#include "SoundModule.h"

ModuleEventSoundPlayer::~ModuleEventSoundPlayer() {
  if (&EventSoundPlayer::Current() == this) EventSoundPlayer::Register(nullptr);
}

void ModuleEventSoundPlayer::Play(const QString& path, bool loop) {
  if (!m_tried) {
    // Set before asking, so a failed request is not repeated on later sounds.
    m_tried = true;
    if (ISoundPlayerFactory* factory = SoundModule::Factory())
      m_player = factory->CreateEventSoundPlayer();
  }
  if (m_player) m_player->Play(path, loop);
}

void ModuleEventSoundPlayer::Stop() {
  if (m_player) m_player->Stop();
}
