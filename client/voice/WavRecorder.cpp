/*
 * Writes 16-bit mono samples behind a 44-byte WAV header. Create opens the file and writes a
 * header for zero data; Append adds samples in small chunks, then rewrites the header with the new
 * m_dataBytes and flushes.
 */
#include "WavRecorder.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

void PutU32(std::array<char, 44>& header, std::size_t at, std::uint32_t value) {
  qToLittleEndian(value, header.data() + at);
}
void PutU16(std::array<char, 44>& header, std::size_t at, std::uint16_t value) {
  qToLittleEndian(value, header.data() + at);
}

}  // namespace

std::unique_ptr<WavRecorder> WavRecorder::Create(const QString& path, std::uint32_t sampleRate) {
  std::unique_ptr<WavRecorder> recorder(new WavRecorder(sampleRate));
  recorder->m_file.setFileName(path);
  if (!recorder->m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return nullptr;
  if (!recorder->WriteHeader()) return nullptr;
  return recorder;
}

bool WavRecorder::WriteHeader() {
  std::array<char, 44> header{};
  constexpr std::uint16_t kBytesPerSample = 2;
  std::memcpy(header.data(), "RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36 plus the data, so 320 data bytes
  // give 356.
  PutU32(header, 4, 36 + m_dataBytes);
  std::memcpy(header.data() + 8, "WAVEfmt ", 8);
  PutU32(header, 16, 16);
  PutU16(header, 20, 1);  // PCM
  PutU16(header, 22, 1);  // mono
  PutU32(header, 24, m_sampleRate);
  PutU32(header, 28, m_sampleRate * kBytesPerSample);
  PutU16(header, 32, kBytesPerSample);
  PutU16(header, 34, 16);
  std::memcpy(header.data() + 36, "data", 4);
  PutU32(header, 40, m_dataBytes);
  return m_file.seek(0) && m_file.write(header.data(), header.size()) == qint64(header.size());
}

bool WavRecorder::Append(std::span<const std::int16_t> samples) {
  // The buffer holds 160 samples, so 400 samples go out as 160, 160 and 80.
  std::array<char, 2 * 160> bytes{};
  std::size_t done = 0;
  while (done < samples.size()) {
    const std::size_t count = std::min(samples.size() - done, bytes.size() / 2);
    for (std::size_t i = 0; i < count; ++i)
      qToLittleEndian(samples[done + i], bytes.data() + 2 * i);
    // WriteHeader leaves the position at byte 44, so each chunk seeks to the end of the data
    // counted so far.
    if (!m_file.seek(44 + qint64(m_dataBytes)) ||
        m_file.write(bytes.data(), qint64(2 * count)) != qint64(2 * count))
      return false;
    m_dataBytes += static_cast<std::uint32_t>(2 * count);
    done += count;
  }
  return WriteHeader() && m_file.flush();
}
