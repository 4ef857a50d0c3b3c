#pragma once
// The back-end without devices for tests: one device with the configured channel counts
// (none when both are 0), whose capture gives silence and whose playback counts and drops.

#include <atomic>

#include "AudioBackend.h"

class NullAudioBackend : public AudioBackend {
 public:
  NullAudioBackend(std::uint32_t inputChannels, std::uint32_t outputChannels);

  std::vector<AudioDeviceInfo> Devices() override;
  std::unique_ptr<AudioCapture> OpenCapture(int device) override;
  std::unique_ptr<AudioPlayback> OpenPlayback(int device) override;

  // Samples that every playback stream took so far.
  std::uint64_t PlayedSamples() const { return m_played->load(); }

 private:
  std::uint32_t m_inputChannels;
  std::uint32_t m_outputChannels;
  std::shared_ptr<std::atomic<std::uint64_t>> m_played;
};
