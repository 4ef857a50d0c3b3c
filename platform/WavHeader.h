#pragma once
// Our reader of RIFF/WAVE headers: the format of a PCM clip and where its samples lie, read
// from the bytes that arrived, so that a clip's length is known without a sound device.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>

struct WavFormat {
  std::uint16_t channels = 0;
  std::uint32_t sampleRate = 0;
  std::uint16_t bitsPerSample = 0;  // 8, 16, 24 or 32
  std::uint32_t bytesPerSecond = 0;
  std::uint16_t blockAlign = 0;  // bytes of one frame (every channel's sample)
  std::size_t dataOffset = 0;    // first sample byte
  std::size_t dataBytes = 0;     // whole frames only, within the bytes given
  // The length of the samples in milliseconds (rounded down).
  std::int64_t LengthMs() const;
};

// The format of a PCM WAV file (format tag 1, or the extensible tag with a PCM sub-format).
// Nothing for anything else: a wrong signature, a chunk size that runs past the bytes, no
// "fmt " chunk before "data", channels outside 1-8, a rate outside 1-384000, an unknown sample
// width, or a frame size or byte rate that does not match the others. A data chunk that
// claims more than arrived is cut to what arrived.
std::optional<WavFormat> ReadWavHeader(std::span<const std::uint8_t> bytes);

// A WAV file read whole: its bytes and its format. Nothing when the file cannot be read, is
// larger than maxBytes or is not a PCM WAV file.
struct WavClip {
  QByteArray bytes;
  WavFormat format;
};
std::optional<WavClip> ReadWavFile(const QString& path, qint64 maxBytes = 64 << 20);
