#pragma once
// A 16-bit mono PCM WAV file being written: the header's sizes are brought up to date after
// every append, so the file is whole at any moment.

#include <QFile>
#include <QString>

#include <cstdint>
#include <memory>
#include <span>

class WavRecorder {
 public:
  // Creates (or truncates) the file; null when it cannot be written.
  static std::unique_ptr<WavRecorder> Create(const QString& path, std::uint32_t sampleRate);

  // False when the file could not be written.
  bool Append(std::span<const std::int16_t> samples);

 private:
  explicit WavRecorder(std::uint32_t sampleRate) : m_sampleRate(sampleRate) {}
  bool WriteHeader();

  QFile m_file;
  std::uint32_t m_sampleRate;
  std::uint32_t m_dataBytes = 0;
};
