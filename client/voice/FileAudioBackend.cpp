/*
 * Gives a call its microphone from a WAV file held whole in memory and stores what the call plays
 * through a WavRecorder. Opening a stream returns null when its path is empty or its file cannot
 * be used. The playback stream and the back-end share one Counter under its mutex: WriteFrame adds
 * to it and wakes WaitForPlayedSamples.
 */
#include "FileAudioBackend.h"

#include <algorithm>
#include <cstring>

#include "WavHeader.h"
#include "WavRecorder.h"

namespace {

class WavCapture : public AudioCapture {
 public:
  explicit WavCapture(QByteArray samples) : m_samples(std::move(samples)) {}
  bool ReadFrame(std::span<std::int16_t, kVoiceFrameSamples> frame) override {
    const std::size_t frameBytes = frame.size_bytes();
    // Only whole frames are delivered: a tail shorter than one frame is left out, and from then on
    // a read returns false and does not touch the frame.
    if (m_offset + frameBytes > static_cast<std::size_t>(m_samples.size())) return false;
    std::memcpy(frame.data(), m_samples.constData() + m_offset, frameBytes);
    m_offset += frameBytes;
    return true;
  }

 private:
  QByteArray m_samples;
  std::size_t m_offset = 0;
};

class WavPlayback : public AudioPlayback {
 public:
  WavPlayback(std::unique_ptr<WavRecorder> recorder,
              std::shared_ptr<FileAudioBackend::Counter> played)
      : m_recorder(std::move(recorder)), m_played(std::move(played)) {}
  void WriteFrame(std::span<const std::int16_t> samples) override {
    if (!m_recorder->Append(samples)) return;
    {
      std::lock_guard guard(m_played->lock);
      m_played->samples += samples.size();
    }
    // Notified after the lock is released, so a woken waiter does not run straight into a held
    // mutex.
    m_played->grown.notify_all();
  }

 private:
  std::unique_ptr<WavRecorder> m_recorder;
  // Shared ownership keeps the counter alive for a stream that outlives the back-end.
  std::shared_ptr<FileAudioBackend::Counter> m_played;
};

}  // namespace

FileAudioBackend::FileAudioBackend(QString inputPath, QString outputPath)
    : m_inputPath(std::move(inputPath)),
      m_outputPath(std::move(outputPath)),
      m_played(std::make_shared<Counter>()) {}

std::vector<AudioDeviceInfo> FileAudioBackend::Devices() {
  if (m_inputPath.isEmpty() && m_outputPath.isEmpty()) return {};
  return {AudioDeviceInfo{"WAV file", m_inputPath.isEmpty() ? 0u : 1u,
                          m_outputPath.isEmpty() ? 0u : 1u}};
}

std::unique_ptr<AudioCapture> FileAudioBackend::OpenCapture(int) {
  if (m_inputPath.isEmpty()) return nullptr;
  constexpr qint64 kLargestInput = 64 << 20;
  const std::optional<WavClip> clip = ReadWavFile(m_inputPath, kLargestInput);
  if (!clip || clip->format.channels != 1 || clip->format.sampleRate != kVoiceSampleRate ||
      clip->format.bitsPerSample != 16)
    return nullptr;
  // mid() takes just the sample data, so the header and any chunks after the data are not played
  // as sound.
  return std::make_unique<WavCapture>(
      clip->bytes.mid(static_cast<qsizetype>(clip->format.dataOffset),
                      static_cast<qsizetype>(clip->format.dataBytes)));
}

std::unique_ptr<AudioPlayback> FileAudioBackend::OpenPlayback(int) {
  if (m_outputPath.isEmpty()) return nullptr;
  std::unique_ptr<WavRecorder> recorder = WavRecorder::Create(m_outputPath, kVoiceSampleRate);
  if (!recorder) return nullptr;
  return std::make_unique<WavPlayback>(std::move(recorder), m_played);
}

std::uint64_t FileAudioBackend::PlayedSamples() const {
  std::lock_guard guard(m_played->lock);
  return m_played->samples;
}

bool FileAudioBackend::WaitForPlayedSamples(std::uint64_t samples,
                                            std::chrono::milliseconds timeout) const {
  std::unique_lock guard(m_played->lock);
  // The predicate is tested before the first wait, so a count already reached returns at once, and
  // again after a spurious wake-up.
  return m_played->grown.wait_for(guard, timeout, [&] { return m_played->samples >= samples; });
}
