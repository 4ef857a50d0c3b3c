/*
 * Stands in for sound hardware: reading fills the frame with zeros and never ends, and writing
 * just adds the sample count to an atomic. The back-end shares that atomic with the playback
 * streams it opens, so PlayedSamples sums over them. A direction with 0 channels opens as null.
 */
#include "NullAudioBackend.h"

#include <algorithm>

namespace {

class SilentCapture : public AudioCapture {
 public:
  bool ReadFrame(std::span<std::int16_t, kVoiceFrameSamples> frame) override {
    std::fill(frame.begin(), frame.end(), std::int16_t{0});
    return true;
  }
};

class CountingPlayback : public AudioPlayback {
 public:
  explicit CountingPlayback(std::shared_ptr<std::atomic<std::uint64_t>> played)
      : m_played(std::move(played)) {}
  void WriteFrame(std::span<const std::int16_t> samples) override {
    // An atomic addition, so streams on different threads can count without a lock.
    m_played->fetch_add(samples.size());
  }

 private:
  // Shared, so a stream may outlive the back-end that opened it.
  std::shared_ptr<std::atomic<std::uint64_t>> m_played;
};

}  // namespace

NullAudioBackend::NullAudioBackend(std::uint32_t inputChannels, std::uint32_t outputChannels)
    : m_inputChannels(inputChannels),
      m_outputChannels(outputChannels),
      m_played(std::make_shared<std::atomic<std::uint64_t>>(0)) {}

std::vector<AudioDeviceInfo> NullAudioBackend::Devices() {
  if (m_inputChannels == 0 && m_outputChannels == 0) return {};
  return {AudioDeviceInfo{"Null", m_inputChannels, m_outputChannels}};
}

std::unique_ptr<AudioCapture> NullAudioBackend::OpenCapture(int) {
  if (m_inputChannels == 0) return nullptr;
  return std::make_unique<SilentCapture>();
}

std::unique_ptr<AudioPlayback> NullAudioBackend::OpenPlayback(int) {
  if (m_outputChannels == 0) return nullptr;
  return std::make_unique<CountingPlayback>(m_played);
}
