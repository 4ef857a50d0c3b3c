/*
 * Makes a sine through WavRecorder, reads 16-bit mono samples back from a WAV file and weighs one
 * frequency in them, so a test can play a tone and judge what was recorded. A failure shows as
 * false, an empty vector or a share of 0.
 */
#include "ToneFiles.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "AudioBackend.h"
#include "WavHeader.h"
#include "WavRecorder.h"

bool WriteToneFile(const QString& path, double frequency, double seconds) {
  std::unique_ptr<WavRecorder> recorder = WavRecorder::Create(path, kVoiceSampleRate);
  if (!recorder) return false;
  std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * kVoiceSampleRate));
  // The peak of 12000 stays inside 16 bits, and half a second gives 4000 samples.
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<std::int16_t>(
        12000.0 * std::sin(2.0 * std::numbers::pi * frequency * double(i) / kVoiceSampleRate));
  return recorder->Append(samples);
}

std::vector<std::int16_t> ReadSamples(const QString& path) {
  const std::optional<WavClip> clip = ReadWavFile(path);
  if (!clip || clip->format.bitsPerSample != 16 || clip->format.channels != 1) return {};
  std::vector<std::int16_t> samples(clip->format.dataBytes / 2);
  std::memcpy(samples.data(), clip->bytes.constData() + clip->format.dataOffset,
              samples.size() * 2);
  return samples;
}

double ToneShare(const std::vector<std::int16_t>& samples, double frequency) {
  if (samples.empty()) return 0.0;
  const double coefficient = 2.0 * std::cos(2.0 * std::numbers::pi * frequency / kVoiceSampleRate);
  double previous = 0.0;
  double beforePrevious = 0.0;
  double total = 0.0;
  for (const std::int16_t sample : samples) {
    const double current = sample + coefficient * previous - beforePrevious;
    beforePrevious = previous;
    previous = current;
    total += double(sample) * sample;
  }
  // Silence has no energy to share and would divide by zero below.
  if (total <= 0.0) return 0.0;
  // The last two states give the squared magnitude without a complex sum. Two equal tones each
  // score about 0.5.
  const double power = previous * previous + beforePrevious * beforePrevious -
                       coefficient * previous * beforePrevious;
  // A pure sine over N samples gives power N^2 A^2 / 4 and energy N A^2 / 2.
  return 2.0 * power / (double(samples.size()) * total);
}
