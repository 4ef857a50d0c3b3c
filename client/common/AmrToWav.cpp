#include "AmrToWav.h"

#include <opencore-amrnb/interf_dec.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "LibraryEntry.h"
#include "LittleEndian.h"

namespace {

constexpr char kMagic[] = "#!AMR\n";
constexpr std::size_t kMagicSize = 6;
constexpr int kSamplesPerFrame = 160;
constexpr std::uint32_t kFrameBytes = kSamplesPerFrame * 2;
constexpr std::size_t kWavHeaderSize = 48;
// The data size must fit in the 32-bit size fields of the WAV header.
constexpr std::uint32_t kMaxFrames = (0xFFFFFFFFu - 40) / kFrameBytes;

// Frame sizes with the header byte, by the frame type in bits 6..3 of the header byte: the
// eight speech rates 4.75 to 12.2 kbit/s, the comfort-noise frame (type 8), and header-only
// frames for the types that carry nothing here (9-14) and for no data (15).
constexpr std::array<std::uint8_t, 16> kFrameSizes = {13, 14, 16, 18, 20, 21, 27, 32,
                                                      6,  1,  1,  1,  1,  1,  1,  1};

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The decoder's library, loaded with the first clip converted.
struct AmrDecoderEntries {
  decltype(&Decoder_Interface_init) init = nullptr;
  decltype(&Decoder_Interface_Decode) decode = nullptr;
  decltype(&Decoder_Interface_exit) exit = nullptr;
  bool Bind(void* library) {
    return BindLibraryEntry(library, "Decoder_Interface_init", init) &&
           BindLibraryEntry(library, "Decoder_Interface_Decode", decode) &&
           BindLibraryEntry(library, "Decoder_Interface_exit", exit);
  }
};

const AmrDecoderEntries* AmrDecoder() {
  return SystemLibraryEntries<AmrDecoderEntries>("libopencore-amrnb.so.0");
}

struct DecoderCloser {
  void operator()(void* state) const { AmrDecoder()->exit(state); }
};

bool WriteWavHeader(std::FILE* file, std::uint32_t frames) {
  std::uint8_t header[kWavHeaderSize] = {};
  const std::uint32_t dataSize = frames * kFrameBytes;
  std::memcpy(header, "RIFF", 4);
  PutU32(header + 4, dataSize + 40);
  std::memcpy(header + 8, "WAVE", 4);
  std::memcpy(header + 12, "fmt ", 4);
  PutU32(header + 16, 20);
  PutU16(header + 20, 1);      // PCM
  PutU16(header + 22, 1);      // mono
  PutU32(header + 24, 8000);   // samples per second
  PutU32(header + 28, 16000);  // bytes per second
  PutU16(header + 32, 2);      // block align
  PutU16(header + 34, 16);     // bits per sample
  std::memcpy(header + 40, "data", 4);
  PutU32(header + 44, dataSize);
  return std::fwrite(header, 1, sizeof header, file) == sizeof header;
}

}  // namespace

int AmrFileToWav(const char* wavPath, const char* amrPath) {
  if (!wavPath || !amrPath) return 0;
  File amr(std::fopen(amrPath, "rb"));
  if (!amr) return 0;
  char magic[kMagicSize];
  if (std::fread(magic, 1, kMagicSize, amr.get()) != kMagicSize ||
      std::memcmp(magic, kMagic, kMagicSize) != 0) {
    return 0;
  }
  File wav(std::fopen(wavPath, "wb"));
  if (!wav) return 0;
  if (!WriteWavHeader(wav.get(), 0)) return 0;
  if (!AmrDecoder()) return 0;
  std::unique_ptr<void, DecoderCloser> decoder(AmrDecoder()->init());
  if (!decoder) return 0;

  std::uint32_t frames = 0;
  std::uint8_t frame[32];
  short samples[kSamplesPerFrame];
  std::uint8_t pcm[kFrameBytes];
  while (frames < kMaxFrames) {
    const int header = std::fgetc(amr.get());
    if (header == EOF) break;
    std::memset(frame, 0, sizeof frame);
    frame[0] = static_cast<std::uint8_t>(header);
    const std::size_t rest = kFrameSizes[(frame[0] >> 3) & 0x0F] - 1u;
    if (std::fread(frame + 1, 1, rest, amr.get()) != rest) break;  // a cut-off last frame
    std::memset(samples, 0, sizeof samples);
    AmrDecoder()->decode(decoder.get(), frame, samples, 0);
    for (int i = 0; i < kSamplesPerFrame; ++i)
      PutU16(pcm + 2 * i, static_cast<std::uint16_t>(samples[i]));
    if (std::fwrite(pcm, 1, sizeof pcm, wav.get()) != sizeof pcm) break;
    ++frames;
  }
  // The header again, now with the number of frames.
  if (std::fseek(wav.get(), 0, SEEK_SET) != 0 || !WriteWavHeader(wav.get(), frames)) return 0;
  return static_cast<int>(frames);
}
