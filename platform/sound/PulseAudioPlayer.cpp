/*
 * Plays a WAV clip from memory through PulseAudio's blocking calls on a worker thread. Open loads
 * the clip, Play opens the stream and starts a thread in Feed, and Stop raises m_stop and joins
 * it. Feed reads m_clip without a lock, so Open must stop the worker before it replaces the clip.
 * The atomics carry the stop request, the playing state and the progress between the threads.
 */
#include "PulseAudioPlayer.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <QDebug>

namespace {

// WAV samples of 8 bits are unsigned, wider ones signed and little-endian; for any other width
// Play fails.
std::optional<pa_sample_format_t> SampleFormat(int bits) {
  switch (bits) {
    case 8:
      return PA_SAMPLE_U8;
    case 16:
      return PA_SAMPLE_S16LE;
    case 24:
      return PA_SAMPLE_S24LE;
    case 32:
      return PA_SAMPLE_S32LE;
    default:
      return std::nullopt;
  }
}

}  // namespace

PulseAudioPlayer::~PulseAudioPlayer() {
  Stop();
}

bool PulseAudioPlayer::Open(const QString& path) {
  Stop();
  m_clip = ReadWavFile(path);
  return m_clip.has_value();
}

std::int64_t PulseAudioPlayer::LengthMs() const {
  return m_clip ? m_clip->format.LengthMs() : 0;
}

bool PulseAudioPlayer::Play() {
  Stop();
  if (!m_clip) return false;
  const WavFormat& format = m_clip->format;
  const std::optional<pa_sample_format_t> sampleFormat = SampleFormat(format.bitsPerSample);
  if (!sampleFormat) return false;
  pa_sample_spec sample{};
  sample.format = *sampleFormat;
  sample.rate = format.sampleRate;
  sample.channels = std::uint8_t(format.channels);
  int error = 0;
  // Opened here and not in the worker, so that Play can return the failure. Once the thread
  // starts, Feed owns the stream and frees it.
  pa_simple* stream = pa_simple_new(nullptr, "Pelquardo", PA_STREAM_PLAYBACK, nullptr, "voice clip",
                                    &sample, nullptr, nullptr, &error);
  if (!stream) {
    qInfo().noquote() << "no sound device for a clip:" << pa_strerror(error);
    return false;
  }
  // The Stop call above left m_stop set; it must be cleared before the thread starts, or Feed
  // would leave its loop at once.
  m_stop = false;
  m_written = 0;
  m_playing = true;
  m_worker = std::thread([this, stream] { Feed(stream); });
  return true;
}

void PulseAudioPlayer::Feed(void* handle) {
  auto* stream = static_cast<pa_simple*>(handle);
  const WavFormat& format = m_clip->format;
  const char* samples = m_clip->bytes.constData() + format.dataOffset;
  // About 50 ms of whole frames per write.
  const std::size_t piece = std::max<std::size_t>(
      format.blockAlign, format.bytesPerSecond / 20 / format.blockAlign * format.blockAlign);
  int error = 0;
  std::size_t done = 0;
  while (!m_stop && done < format.dataBytes) {
    // For 16-bit stereo at 44100 Hz a piece is 176400 / 20 = 8820 bytes; the last one may be
    // shorter.
    const std::size_t size = std::min(piece, format.dataBytes - done);
    if (pa_simple_write(stream, samples + done, size, &error) < 0) break;
    done += size;
    m_written = done;
  }
  // A stop discards what the server still buffers, while a natural end waits until it has been
  // heard, so m_playing stays true until then.
  if (m_stop)
    pa_simple_flush(stream, &error);
  else
    pa_simple_drain(stream, &error);
  pa_simple_free(stream);
  m_playing = false;
}

void PulseAudioPlayer::Stop() {
  m_stop = true;
  // A worker that has finished by itself is still joinable, and assigning a new thread over it
  // would terminate the program.
  if (m_worker.joinable()) m_worker.join();
  m_playing = false;
}

std::int64_t PulseAudioPlayer::PositionMs() const {
  if (!m_clip || m_clip->format.bytesPerSecond == 0) return 0;
  // Counts bytes handed to the server, so it can run ahead of what is heard: 88200 bytes at 176400
  // per second give 500 ms.
  return std::int64_t(std::uint64_t(m_written.load()) * 1000 / m_clip->format.bytesPerSecond);
}
