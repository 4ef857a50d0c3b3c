#pragma once
// The block structure of a GIF file, read from untrusted bytes: the logical screen, the kinds
// and lengths of the blocks, and the frames cut out as stand-alone GIFs.
//
// Every length is checked against what is left of the data: a block that does not fit, or a
// block of an unknown kind, ends the walk, and the frames read before it are kept. Nothing is
// read past the end.

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

using GifBytes = std::span<const std::uint8_t>;

// The logical screen descriptor (bytes 6 to 12).
struct GifScreen {
  int width = 0;
  int height = 0;
  int colourTableBytes = 0;  // size of the global colour table, 0 when there is none
  // Offset of the first block: after the 13 header bytes and the colour table.
  std::size_t firstBlock() const { return 13 + static_cast<std::size_t>(colourTableBytes); }
};

enum class GifBlockKind {
  Application,  // 0x21 0xFF
  Comment,      // 0x21 0xFE
  Control,      // 0x21 0xF9: graphic control extension
  PlainText,    // 0x21 0x01
  Image,        // 0x2C: image descriptor and its data
  Trailer,      // 0x3B
  Foreign,      // anything else, or nothing left
};

// One frame cut out of a file.
struct GifFrameCut {
  QByteArray gif;  // header, colour table, the frame's blocks and a trailer
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int delay = -1;    // hundredths of a second; -1 without a graphic control extension
  int disposal = 0;  // 0 to 7 as stored
};

// True when the data begins with "GIF".
bool IsGifData(GifBytes data);
// The logical screen; false when the data is shorter than the 13 header bytes.
bool ReadGifScreen(GifBytes data, GifScreen& screen);
// The kind of the block at the offset.
GifBlockKind GetGifBlockKind(GifBytes data, std::size_t offset);
// The length of the block at the offset, or -1 for a foreign block or one that does not fit
// in what is left of the data.
std::int64_t GetGifBlockLength(GifBytes data, std::size_t offset);
// The number of frames before the trailer, or before the first block that breaks the walk.
int CountGifFrames(GifBytes data);
// Every frame that the walk reaches, in file order, each as a stand-alone GIF.
std::vector<GifFrameCut> CutGifFrames(GifBytes data);
// How long a frame is shown: delays of 5 hundredths or more as stored, shorter ones and
// frames without a delay 100 ms.
int GifFrameDelayMs(int delay);
