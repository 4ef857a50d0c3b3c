#pragma once
// The program's clip player (what AudioPlayer::Create makes): it reads the clip's header
// itself, so that measuring a clip loads nothing, and plays through a player of the sound
// module, made at the first Play (which loads the module). Without the module Play fails as
// without a sound server.

#include <QString>

#include <memory>

#include "AudioPlayer.h"

class ModuleAudioPlayer final : public AudioPlayer {
 public:
  bool Open(const QString& path) override;
  std::int64_t LengthMs() const override { return m_lengthMs; }
  bool Play() override;
  void Stop() override;
  bool IsPlaying() const override;
  std::int64_t PositionMs() const override;

 private:
  QString m_path;                         // the open clip; empty before a successful Open
  std::int64_t m_lengthMs = 0;
  std::unique_ptr<AudioPlayer> m_player;  // the module's, from the first Play of the clip
};
