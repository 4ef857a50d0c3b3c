#pragma once
// The back-end of WAV files for tests and for calls without a sound card: one device whose
// capture reads the input file (16-bit mono PCM at 8000 Hz; silence after its end) and whose
// playback writes what the call plays to the output file (the same format), started anew by
// each call. Either path may be empty: the device then has no input or no output channel.

#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "AudioBackend.h"

class FileAudioBackend : public AudioBackend {
 public:
  FileAudioBackend(QString inputPath, QString outputPath);

  std::vector<AudioDeviceInfo> Devices() override;
  std::unique_ptr<AudioCapture> OpenCapture(int device) override;
  std::unique_ptr<AudioPlayback> OpenPlayback(int device) override;

  // Samples written to the output file since the back-end was made.
  std::uint64_t PlayedSamples() const;
  // Waits until that many samples were written or the time is up; true when they were.
  bool WaitForPlayedSamples(std::uint64_t samples, std::chrono::milliseconds timeout) const;

  struct Counter {
    mutable std::mutex lock;
    mutable std::condition_variable grown;
    std::uint64_t samples = 0;
  };

 private:
  QString m_inputPath;
  QString m_outputPath;
  std::shared_ptr<Counter> m_played;
};
