#pragma once
// WAV files of tones for the voice tests, and the Goertzel measure of how much of one
// frequency a recording holds.

#include <QString>

#include <cstdint>
#include <vector>

// Writes seconds of a sine of the frequency (0: silence) at 8000 Hz, 16-bit mono.
bool WriteToneFile(const QString& path, double frequency, double seconds);
// The samples of a 16-bit mono WAV file (empty when it cannot be read).
std::vector<std::int16_t> ReadSamples(const QString& path);
// The share of the signal's energy that lies at the frequency (0 to 1), over the samples.
double ToneShare(const std::vector<std::int16_t>& samples, double frequency);
