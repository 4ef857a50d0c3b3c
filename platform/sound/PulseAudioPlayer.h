#pragma once
// The desktop's clip player, made by the sound module (SoundModulePlugin): the clip's samples
// go to the sound server through the PulseAudio simple API (PipeWire serves it too) from a
// worker thread, in pieces of about 50 ms so that Stop takes effect at once. Without a sound
// server Play fails and nothing is kept.

#include <atomic>
#include <thread>

#include "AudioPlayer.h"
#include "WavHeader.h"

class PulseAudioPlayer : public AudioPlayer {
 public:
  PulseAudioPlayer() = default;
  ~PulseAudioPlayer() override;
  PulseAudioPlayer(const PulseAudioPlayer&) = delete;
  PulseAudioPlayer& operator=(const PulseAudioPlayer&) = delete;

  bool Open(const QString& path) override;
  std::int64_t LengthMs() const override;
  bool Play() override;
  void Stop() override;
  bool IsPlaying() const override { return m_playing.load(); }
  std::int64_t PositionMs() const override;

 private:
  void Feed(void* stream);

  std::optional<WavClip> m_clip;
  std::thread m_worker;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_playing{false};
  std::atomic<std::size_t> m_written{0};
};
