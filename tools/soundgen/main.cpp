// Writes the program's event sounds as 16-bit mono PCM wav files into the folder given: a
// message chime (msg.wav), a contact coming online (online.wav), the ring of a call (call.wav,
// played in a loop) and a file arriving (recv.wav). Each is a few sine tones with a soft
// attack and decay.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;

struct Tone {
  double frequency;  // Hz
  double seconds;
};

void PutLE(std::ofstream& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::vector<std::int16_t> Render(const std::vector<Tone>& tones) {
  std::vector<std::int16_t> samples;
  for (const Tone& tone : tones) {
    const int count = static_cast<int>(tone.seconds * kRate);
    for (int i = 0; i < count; ++i) {
      const double t = static_cast<double>(i) / kRate;
      const double attack = std::min(1.0, t / 0.01);
      const double decay = std::exp(-4.0 * t / tone.seconds);
      const double value =
          tone.frequency <= 0
              ? 0.0
              : std::sin(2 * std::numbers::pi * tone.frequency * t) * attack * decay * 0.5;
      samples.push_back(static_cast<std::int16_t>(value * 32767));
    }
  }
  return samples;
}

bool Write(const std::filesystem::path& path, const std::vector<Tone>& tones) {
  const std::vector<std::int16_t> samples = Render(tones);
  std::ofstream out(path, std::ios::binary);
  if (!out) return false;
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  out.write("RIFF", 4);
  PutLE(out, 36 + dataBytes, 4);
  out.write("WAVEfmt ", 8);
  PutLE(out, 16, 4);         // format chunk size
  PutLE(out, 1, 2);          // PCM
  PutLE(out, 1, 2);          // mono
  PutLE(out, kRate, 4);      // sample rate
  PutLE(out, kRate * 2, 4);  // bytes per second
  PutLE(out, 2, 2);          // block align
  PutLE(out, 16, 2);         // bits per sample
  out.write("data", 4);
  PutLE(out, dataBytes, 4);
  for (std::int16_t sample : samples)
    PutLE(out, static_cast<std::uint16_t>(sample), 2);
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: soundgen <folder>\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  struct Sound {
    const char* name;
    std::vector<Tone> tones;
  };
  const Sound sounds[] = {
      {"msg.wav", {{880, 0.12}, {1320, 0.25}}},
      {"online.wav", {{660, 0.1}, {990, 0.18}}},
      {"call.wav", {{784, 0.3}, {988, 0.3}, {0, 0.6}}},
      {"recv.wav", {{1047, 0.1}, {784, 0.1}, {1047, 0.2}}},
  };
  for (const Sound& sound : sounds) {
    if (!Write(folder / sound.name, sound.tones)) {
      std::fprintf(stderr, "soundgen: cannot write %s\n", (folder / sound.name).c_str());
      return 1;
    }
  }
  return 0;
}
