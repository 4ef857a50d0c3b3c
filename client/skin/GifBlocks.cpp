#include "GifBlocks.h"

#include <optional>

namespace {

int ReadU16(GifBytes data, std::size_t offset) {
  return data[offset] | (data[offset + 1] << 8);
}

// Bytes of a colour table announced by a flags byte (bit 7 set, size in bits 0 to 2).
int ColourTableBytes(std::uint8_t flags) {
  return (flags & 0x80) != 0 ? 3 * (1 << ((flags & 7) + 1)) : 0;
}

// The length of the data sub-blocks at the offset (the sum of length + 1 over the sub-blocks
// plus 1 for the terminator), or -1 when they run past the end.
std::int64_t SubBlocksLength(GifBytes data, std::size_t offset) {
  std::size_t at = offset;
  while (at < data.size()) {
    const std::size_t length = data[at];
    if (length == 0) return static_cast<std::int64_t>(at + 1 - offset);
    at += length + 1;
  }
  return -1;
}

// A fixed head of the given size followed by sub-blocks; -1 when either does not fit.
std::int64_t HeadAndSubBlocks(GifBytes data, std::size_t offset, std::size_t head) {
  if (head > data.size() - offset) return -1;
  const std::int64_t rest = SubBlocksLength(data, offset + head);
  return rest < 0 ? -1 : static_cast<std::int64_t>(head) + rest;
}

// Where one frame lies and what its blocks say.
struct FrameSpan {
  std::size_t begin = 0;  // its first block (graphic control extension or image)
  std::size_t end = 0;    // just past its image data
  int left = 0, top = 0, width = 0, height = 0;
  int delay = -1;
  int disposal = 0;
};

// Walks one frame from the offset; nothing when the walk ends before a whole frame.
std::optional<FrameSpan> WalkFrame(GifBytes data, std::size_t& offset) {
  FrameSpan frame;
  bool started = false;
  for (;;) {
    const GifBlockKind kind = GetGifBlockKind(data, offset);
    if (kind == GifBlockKind::Foreign || kind == GifBlockKind::Trailer) return std::nullopt;
    // A length that is not -1 always fits in what is left of the data.
    const std::int64_t length = GetGifBlockLength(data, offset);
    if (length <= 0) return std::nullopt;
    if (kind == GifBlockKind::Control) {
      if (!started) frame.begin = offset;
      started = true;
      frame.delay = ReadU16(data, offset + 4);
      frame.disposal = (data[offset + 3] >> 2) & 7;
    } else if (kind == GifBlockKind::Image || kind == GifBlockKind::PlainText) {
      if (!started) frame.begin = offset;
      if (kind == GifBlockKind::Image) {
        frame.left = ReadU16(data, offset + 1);
        frame.top = ReadU16(data, offset + 3);
        frame.width = ReadU16(data, offset + 5);
        frame.height = ReadU16(data, offset + 7);
      }
      offset += static_cast<std::size_t>(length);
      frame.end = offset;
      return frame;
    }
    offset += static_cast<std::size_t>(length);
  }
}

}  // namespace

bool IsGifData(GifBytes data) {
  return data.size() >= 3 && data[0] == 'G' && data[1] == 'I' && data[2] == 'F';
}

bool ReadGifScreen(GifBytes data, GifScreen& screen) {
  if (data.size() < 13) return false;
  screen.width = ReadU16(data, 6);
  screen.height = ReadU16(data, 8);
  screen.colourTableBytes = ColourTableBytes(data[10]);
  return true;
}

GifBlockKind GetGifBlockKind(GifBytes data, std::size_t offset) {
  if (offset >= data.size()) return GifBlockKind::Foreign;
  switch (data[offset]) {
    case 0x2C:
      return GifBlockKind::Image;
    case 0x3B:
      return GifBlockKind::Trailer;
    case 0x21:
      if (offset + 1 >= data.size()) return GifBlockKind::Foreign;
      switch (data[offset + 1]) {
        case 0xFF:
          return GifBlockKind::Application;
        case 0xFE:
          return GifBlockKind::Comment;
        case 0xF9:
          return GifBlockKind::Control;
        case 0x01:
          return GifBlockKind::PlainText;
        default:
          return GifBlockKind::Foreign;
      }
    default:
      return GifBlockKind::Foreign;
  }
}

std::int64_t GetGifBlockLength(GifBytes data, std::size_t offset) {
  switch (GetGifBlockKind(data, offset)) {
    case GifBlockKind::Application:
      return HeadAndSubBlocks(data, offset, 14);
    case GifBlockKind::Comment:
      return HeadAndSubBlocks(data, offset, 2);
    case GifBlockKind::PlainText:
      return HeadAndSubBlocks(data, offset, 15);
    case GifBlockKind::Control:
      return data.size() - offset >= 8 ? 8 : -1;
    case GifBlockKind::Image:
      if (data.size() - offset < 10) return -1;
      return HeadAndSubBlocks(data, offset, 11 + ColourTableBytes(data[offset + 9]));
    case GifBlockKind::Trailer:
      return 1;
    case GifBlockKind::Foreign:
      break;
  }
  return -1;
}

int CountGifFrames(GifBytes data) {
  GifScreen screen;
  if (!ReadGifScreen(data, screen)) return 0;
  std::size_t offset = screen.firstBlock();
  int count = 0;
  while (WalkFrame(data, offset))
    ++count;
  return count;
}

std::vector<GifFrameCut> CutGifFrames(GifBytes data) {
  std::vector<GifFrameCut> frames;
  GifScreen screen;
  if (!ReadGifScreen(data, screen) || screen.firstBlock() > data.size()) return frames;
  const auto* header = reinterpret_cast<const char*>(data.data());
  const auto headerSize = static_cast<qsizetype>(screen.firstBlock());
  std::size_t offset = screen.firstBlock();
  while (const std::optional<FrameSpan> span = WalkFrame(data, offset)) {
    GifFrameCut frame;
    frame.gif.reserve(headerSize + static_cast<qsizetype>(span->end - span->begin) + 1);
    frame.gif.append(header, headerSize);
    frame.gif.append(header + span->begin, static_cast<qsizetype>(span->end - span->begin));
    frame.gif.append(char(0x3B));
    frame.left = span->left;
    frame.top = span->top;
    frame.width = span->width;
    frame.height = span->height;
    frame.delay = span->delay;
    frame.disposal = span->disposal;
    frames.push_back(std::move(frame));
  }
  return frames;
}

int GifFrameDelayMs(int delay) {
  return delay >= 5 ? delay * 10 : 100;
}
