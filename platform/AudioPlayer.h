#pragma once
// Playing a sound clip (a PCM WAV file). The desktop implementation is ModuleAudioPlayer over
// the sound module's PulseAudioPlayer (the PulseAudio simple API, also served by PipeWire);
// FakeAudioPlayer stands in for tests. A
// player plays one clip at a time. UI thread, like the windows that own players.

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class AudioPlayer {
 public:
  virtual ~AudioPlayer() = default;
  // Reads the clip's header; false when the file cannot be read or is not a PCM WAV file.
  virtual bool Open(const QString& path) = 0;
  // The open clip's length in milliseconds; 0 before a successful Open.
  virtual std::int64_t LengthMs() const = 0;
  // Starts playing the open clip from its start; false (and nothing plays) without a clip or
  // without a sound device. Fails quickly when there is no sound server.
  virtual bool Play() = 0;
  // Stops playing; nothing when not playing.
  virtual void Stop() = 0;
  // True from a successful Play until the clip ends or Stop.
  virtual bool IsPlaying() const = 0;
  // How far the clip has played, in milliseconds.
  virtual std::int64_t PositionMs() const = 0;

  // A new player from the factory in use (the desktop's by default); null when none can be
  // made.
  static std::unique_ptr<AudioPlayer> Create();
  // Installs a factory (tests); an empty one restores the desktop's. Not for use while another
  // thread creates players.
  static void InstallFactory(std::function<std::unique_ptr<AudioPlayer>()> factory);
};
