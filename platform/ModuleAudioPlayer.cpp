/*
 * Splits measuring from playing: Open takes the length from the header and keeps the path, and
 * Play hands that path to a module player that Stop, IsPlaying and PositionMs then use.
 */
#include "ModuleAudioPlayer.h"

#include "SoundModule.h"
#include "WavHeader.h"

bool ModuleAudioPlayer::Open(const QString& path) {
  m_player.reset();
  m_path.clear();
  m_lengthMs = 0;
  const std::optional<WavClip> clip = ReadWavFile(path);
  if (!clip) return false;
  m_path = path;
  m_lengthMs = clip->format.LengthMs();
  return true;
}

bool ModuleAudioPlayer::Play() {
  if (m_path.isEmpty()) return false;
  if (!m_player) {
    ISoundPlayerFactory* factory = SoundModule::Factory();
    if (!factory) return false;
    std::unique_ptr<AudioPlayer> player = factory->CreateClipPlayer();
    if (!player || !player->Open(m_path)) return false;
    // Kept only once it has opened the clip, so a failed Play starts afresh next time.
    m_player = std::move(player);
  }
  return m_player->Play();
}

void ModuleAudioPlayer::Stop() {
  if (m_player) m_player->Stop();
}

bool ModuleAudioPlayer::IsPlaying() const {
  return m_player && m_player->IsPlaying();
}

std::int64_t ModuleAudioPlayer::PositionMs() const {
  return m_player ? m_player->PositionMs() : 0;
}
