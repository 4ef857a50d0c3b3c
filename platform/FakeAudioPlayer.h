#pragma once
// Players for tests: clips are read with the real WAV reader, nothing is heard. Every player
// made by the fake factory reports to one FakeAudioDevice, which says whether playing works,
// records what was played and lets a test move the position or end a clip.

#include <QStringList>

#include <memory>
#include <vector>

#include "AudioPlayer.h"

struct FakeAudioDevice {
  bool canPlay = true;          // false: Play fails, as without a sound server
  bool canCreate = true;        // false: the factory makes no player
  QStringList played;           // the path of every successful Play, in order
  QStringList stopped;          // the path of every Stop of a playing clip
  int livePlayers = 0;          // players not destroyed yet
  std::int64_t positionMs = 0;  // what every playing player reports
  bool ended = false;           // true: every playing clip has ended

  // Installs a factory whose players report here; uninstalled when the device is destroyed.
  static std::shared_ptr<FakeAudioDevice> Install();
  ~FakeAudioDevice();
};

class FakeAudioPlayer : public AudioPlayer {
 public:
  explicit FakeAudioPlayer(std::shared_ptr<FakeAudioDevice> device);
  ~FakeAudioPlayer() override;

  bool Open(const QString& path) override;
  std::int64_t LengthMs() const override { return m_lengthMs; }
  bool Play() override;
  void Stop() override;
  bool IsPlaying() const override;
  std::int64_t PositionMs() const override;

 private:
  std::shared_ptr<FakeAudioDevice> m_device;
  QString m_path;
  std::int64_t m_lengthMs = 0;
  bool m_playing = false;
};
