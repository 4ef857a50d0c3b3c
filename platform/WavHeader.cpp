/*
 * Walks the chunks of a RIFF file in order until it reaches the samples, checking the format chunk
 * on the way. ReadWavFile loads a file of bounded size and hands its bytes to ReadWavHeader, which
 * records the samples' offset and size within them, so WavClip keeps bytes and format together.
 * The byte helpers check no bounds; their callers test the size first.
 */
#include "WavHeader.h"

#include <QFile>

namespace {

std::uint32_t Le32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 |
         std::uint32_t(bytes[at + 2]) << 16 | std::uint32_t(bytes[at + 3]) << 24;
}

std::uint16_t Le16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return std::uint16_t(bytes[at] | bytes[at + 1] << 8);
}

bool IsTag(std::span<const std::uint8_t> bytes, std::size_t at, const char (&tag)[5]) {
  for (std::size_t i = 0; i < 4; ++i)
    if (bytes[at + i] != std::uint8_t(tag[i])) return false;
  return true;
}

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

bool ReadFormatChunk(std::span<const std::uint8_t> chunk, WavFormat& format) {
  if (chunk.size() < 16) return false;
  std::uint16_t tag = Le16(chunk, 0);
  // The extensible header names its real format in the first two bytes of its sub-format.
  if (tag == kFormatExtensible) {
    // The sub-format's first two bytes lie at 24 and 25, so 26 bytes are the least that can be
    // read here.
    if (chunk.size() < 26) return false;
    tag = Le16(chunk, 24);
  }
  if (tag != kFormatPcm) return false;
  format.channels = Le16(chunk, 2);
  format.sampleRate = Le32(chunk, 4);
  format.bytesPerSecond = Le32(chunk, 8);
  format.blockAlign = Le16(chunk, 12);
  format.bitsPerSample = Le16(chunk, 14);
  const int bits = format.bitsPerSample;
  if (format.channels < 1 || format.channels > 8) return false;
  if (format.sampleRate < 1 || format.sampleRate > 384'000) return false;
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  // A 16-bit stereo clip needs 2 * (16 / 8) = 4 bytes per frame. Passing this check also makes
  // blockAlign at least 1, which the remainder in ReadWavHeader relies on.
  if (format.blockAlign != format.channels * (bits / 8)) return false;
  return std::uint64_t(format.bytesPerSecond) ==
         std::uint64_t(format.sampleRate) * format.blockAlign;
}

}  // namespace

std::int64_t WavFormat::LengthMs() const {
  if (bytesPerSecond == 0) return 0;
  // The product is taken in 64 bits, as it passes 32 bits from about 4.3 MB of samples. 88200
  // bytes at 176400 per second give 500 ms.
  return std::int64_t(std::uint64_t(dataBytes) * 1000 / bytesPerSecond);
}

std::optional<WavFormat> ReadWavHeader(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 12 || !IsTag(bytes, 0, "RIFF") || !IsTag(bytes, 8, "WAVE")) return {};
  WavFormat format;
  bool haveFormat = false;
  std::size_t at = 12;
  // The position never exceeds the size here, so this unsigned difference cannot wrap.
  while (bytes.size() - at >= 8) {
    const std::uint32_t size = Le32(bytes, at + 4);
    const std::size_t body = at + 8;
    const std::size_t left = bytes.size() - body;
    // Handled before the size check below, because a data chunk may claim more than arrived.
    if (IsTag(bytes, at, "data")) {
      if (!haveFormat) return {};
      format.dataOffset = body;
      const std::size_t arrived = std::min<std::size_t>(size, left);
      // A partial last frame is cut off: 10 bytes with 4-byte frames leave 8.
      format.dataBytes = arrived - arrived % format.blockAlign;
      return format;
    }
    if (size > left) return {};
    if (IsTag(bytes, at, "fmt ")) {
      if (!ReadFormatChunk(bytes.subspan(body, size), format)) return {};
      haveFormat = true;
    }
    // Chunks are padded to an even size; the pad byte may be missing after the last one.
    at = body + size + (size & 1);
    // A missing pad byte puts the position one past the end, where the loop's subtraction would
    // wrap.
    if (at > bytes.size()) return {};
  }
  return {};
}

std::optional<WavClip> ReadWavFile(const QString& path, qint64 maxBytes) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  // The buffer is made as large as the bound asked for before anything is read: the bound is
  // the file's own size.
  const qint64 size = file.size();
  if (size <= 0 || size > maxBytes) return {};
  WavClip clip;
  clip.bytes = file.read(size);
  // The header is checked against the bytes actually read, so a short read cannot lead past the
  // buffer.
  const auto format = ReadWavHeader({reinterpret_cast<const std::uint8_t*>(clip.bytes.constData()),
                                     std::size_t(clip.bytes.size())});
  if (!format) return {};
  clip.format = *format;
  return clip;
}
