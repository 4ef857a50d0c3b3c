#pragma once
// WAV files for tests: a RIFF/WAVE header and `frames` frames of a quiet tone.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>

// extraChunk puts a "LIST" chunk of odd size (with its pad byte) before the samples;
// claimedDataBytes, when not 0, is the data size the header claims instead of the real one.
inline QByteArray MakeWav(int rate, int channels, int bits, int frames, bool extraChunk = false,
                          std::uint32_t claimedDataBytes = 0) {
  auto le32 = [](QByteArray& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
      out.append(char((v >> (8 * i)) & 0xFF));
  };
  auto le16 = [](QByteArray& out, std::uint16_t v) {
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
  };
  const int block = channels * bits / 8;
  const std::uint32_t dataBytes = std::uint32_t(frames * block);
  QByteArray body("WAVE");
  body.append("fmt ");
  le32(body, 16);
  le16(body, 1);
  le16(body, std::uint16_t(channels));
  le32(body, std::uint32_t(rate));
  le32(body, std::uint32_t(rate * block));
  le16(body, std::uint16_t(block));
  le16(body, std::uint16_t(bits));
  if (extraChunk) {
    body.append("LIST");
    le32(body, 5);
    body.append("INFOx");
    body.append('\0');
  }
  body.append("data");
  le32(body, claimedDataBytes ? claimedDataBytes : dataBytes);
  for (std::uint32_t i = 0; i < dataBytes; ++i)
    body.append(char((i * 7) & 0x0F));
  QByteArray file("RIFF");
  le32(file, std::uint32_t(body.size()));
  return file + body;
}

// Writes a mono 16-bit 8 kHz clip of the length in milliseconds; false when it cannot.
inline bool WriteWavFile(const QString& path, int lengthMs) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(MakeWav(8000, 1, 16, lengthMs * 8)) > 0;
}
