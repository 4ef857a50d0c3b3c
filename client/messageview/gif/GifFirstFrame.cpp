/*
 * Walks a GIF once from its header to the end of the first frame's data: tables and extensions are
 * parsed into a palette and a delay, the codes are unpacked into one index per pixel, and the
 * indices are painted row by row through the palette. ChunkedInput carries the reading position
 * through these steps, so they must run in file order. It reads ahead, so the device is left at no
 * particular position, and whoever reads the file next must seek first.
 */
#include "GifFirstFrame.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr QRgb kTransparentWhite = 0x00ffffff;
constexpr int kChunk = 16 * 1024;
constexpr int kCodeLimit = 4096;

// The device's bytes, read ahead in chunks.
class ChunkedInput {
 public:
  explicit ChunkedInput(QIODevice& device) : m_device(device) {}

  // The next n bytes (n at most kChunk), or null when the device ends first.
  const uchar* Take(int n) {
    // The pointer handed out lies in the buffer and holds only until the next call, which may
    // shift the bytes: callers copy what they need first.
    if (m_end - m_at < n && !Fill(n)) return nullptr;
    const uchar* bytes = m_buffer.get() + m_at;
    m_at += n;
    return bytes;
  }
  bool Byte(int& value) {
    const uchar* byte = Take(1);
    if (byte) value = *byte;
    return byte != nullptr;
  }

 private:
  bool Fill(int n) {
    // The unread tail moves to the front, so a block that straddles two chunks still comes out
    // contiguous.
    std::memmove(m_buffer.get(), m_buffer.get() + m_at, std::size_t(m_end - m_at));
    m_end -= m_at;
    m_at = 0;
    while (m_end < n) {
      const qint64 got =
          m_device.read(reinterpret_cast<char*>(m_buffer.get()) + m_end, kChunk - m_end);
      if (got <= 0) return false;
      m_end += int(got);
    }
    return true;
  }

  QIODevice& m_device;
  std::unique_ptr<uchar[]> m_buffer = std::make_unique_for_overwrite<uchar[]>(kChunk);
  int m_at = 0;
  int m_end = 0;
};

bool SkipSubBlocks(ChunkedInput& in) {
  for (int size; in.Byte(size);) {
    if (size == 0) return true;
    if (!in.Take(size)) return false;
  }
  return false;
}

bool ReadColourTable(ChunkedInput& in, int count, std::array<QRgb, 256>& colours) {
  const uchar* rgb = in.Take(3 * count);
  if (!rgb) return false;
  for (int i = 0; i < count; ++i, rgb += 3)
    colours[i] = qRgb(rgb[0], rgb[1], rgb[2]);
  return true;
}

// The LZW codes of the frame's data sub-blocks decoded into exactly count indices; false when
// the codes are damaged or give any other count.
bool DecodeIndices(ChunkedInput& in, int minimumCodeSize, uchar* out, qsizetype count) {
  // A minimum size of 8 gives clear 256, end 257, first new code 258 and codes of 9 bits.
  const int clear = 1 << minimumCodeSize;
  const int end = clear + 1;
  std::array<std::uint16_t, kCodeLimit> prefix;
  std::array<std::uint16_t, kCodeLimit> length;
  std::array<uchar, kCodeLimit> suffix;
  for (int i = 0; i < clear; ++i) {
    length[i] = 1;
    suffix[i] = uchar(i);
  }
  int codeSize = minimumCodeSize + 1;
  int next = clear + 2;
  int previous = -1;
  qsizetype written = 0;
  std::uint32_t bits = 0;
  int bitCount = 0;
  bool ended = false;
  for (int size; in.Byte(size);) {
    if (size == 0) return written == count;
    const uchar* data = in.Take(size);
    if (!data) return false;
    for (int i = 0; i < size && !ended; ++i) {
      // At most 11 bits are left over from the codes before, so no more than 19 are held.
      bits |= std::uint32_t(data[i]) << bitCount;
      bitCount += 8;
      while (bitCount >= codeSize) {
        const int code = int(bits & ((1u << codeSize) - 1));
        bits >>= codeSize;
        bitCount -= codeSize;
        if (code == clear) {
          codeSize = minimumCodeSize + 1;
          next = clear + 2;
          previous = -1;
          continue;
        }
        // The remaining sub-blocks are still read up to the closing size 0, where the count is
        // checked.
        if (code == end) {
          ended = true;
          break;
        }
        // Right after a clear code there is no string to extend: the code must be a single index,
        // and no entry is made.
        if (previous < 0) {
          if (code >= clear || written == count) return false;
          out[written++] = uchar(code);
          previous = code;
          continue;
        }
        // The code's string, or for the code about to be made the previous string and its
        // own first index, written from its end back along the prefixes.
        const bool made = code < next;
        if (!made && code != next) return false;
        // With a minimum size of 2, the codes 4, 1, 6 give the indices 1 1 1: 6 is not made yet
        // when it arrives, so it stands for the previous string 1 followed by that string's first
        // index, 1.
        const int from = made ? code : previous;
        const qsizetype stringLength = length[from] + (made ? 0 : 1);
        // Checked before the string is written, so out never gets more than count indices.
        if (stringLength > count - written) return false;
        int link = from;
        // Stops one short: the link left over is a single index, the string's first, whose prefix
        // is never set.
        for (qsizetype at = written + length[from] - 1; at > written; --at) {
          out[at] = suffix[link];
          link = prefix[link];
        }
        out[written] = suffix[link];
        if (!made) out[written + stringLength - 1] = out[written];
        if (next < kCodeLimit) {
          prefix[next] = std::uint16_t(previous);
          suffix[next] = out[written];
          length[next] = std::uint16_t(length[previous] + 1);
          // The width grows as soon as the next code no longer fits: with 3-bit codes, making
          // entry 7 sets next to 8, and the following code has 4 bits. Once next reaches 4096 no
          // entries are added and codes stay 12 bits wide until a clear code.
          if (++next == (1 << codeSize) && codeSize < 12) ++codeSize;
        }
        written += stringLength;
        previous = code;
      }
    }
  }
  return false;
}

// The frame's rows in the order its data gives them.
std::vector<int> RowOrder(int height, bool interlaced) {
  std::vector<int> rows;
  rows.reserve(std::size_t(height));
  if (!interlaced) {
    for (int y = 0; y < height; ++y)
      rows.push_back(y);
    return rows;
  }
  // A height of 8 gives the rows 0, 4, 2, 6, 1, 3, 5, 7.
  for (const auto& [start, step] :
       {std::pair{0, 8}, std::pair{4, 8}, std::pair{2, 4}, std::pair{1, 2}})
    for (int y = start; y < height; y += step)
      rows.push_back(y);
  return rows;
}

}  // namespace

std::optional<GifFirstFrame> ReadGifFirstFrame(QIODevice& source, int allocationLimitMb) {
  ChunkedInput in(source);
  const uchar* head = in.Take(13);
  if (!head || (std::memcmp(head, "GIF87a", 6) != 0 && std::memcmp(head, "GIF89a", 6) != 0))
    return std::nullopt;
  const int screenWidth = head[6] | head[7] << 8;
  const int screenHeight = head[8] | head[9] << 8;
  const bool globalTable = head[10] & 0x80;
  const int globalCount = 2 << (head[10] & 7);
  const int background = head[11];
  if (screenWidth == 0 || screenHeight == 0) return std::nullopt;
  std::array<QRgb, 256> global{};
  if (globalTable && !ReadColourTable(in, globalCount, global)) return std::nullopt;

  // The extensions before the first frame; the last graphic control one applies to it.
  GifFirstFrame frame;
  int transparent = -1;
  // A comma opens the frame. A file that reaches its trailer first is refused inside the loop,
  // since that byte is no '!'.
  for (int introducer; in.Byte(introducer) && introducer != ',';) {
    int label = 0;
    int size = 0;
    if (introducer != '!' || !in.Byte(label) || !in.Byte(size)) return std::nullopt;
    if (label == 0xf9) {
      const uchar* control = size == 4 ? in.Take(4) : nullptr;
      if (!control) return std::nullopt;
      transparent = (control[0] & 1) ? control[3] : -1;
      const int delay = control[1] | control[2] << 8;
      // Delays of 0 and 1 hundredths become 100 ms; 5 becomes 50 ms.
      frame.delayMs = (delay < 2 ? 10 : delay) * 10;
    } else if (size == 0) {
      // An application extension must open with a block; any other ends here.
      if (label == 0xff) return std::nullopt;
      continue;
    } else if (!in.Take(size)) {
      return std::nullopt;
    }
    if (!SkipSubBlocks(in)) return std::nullopt;
  }

  const uchar* descriptor = in.Take(9);
  if (!descriptor) return std::nullopt;
  const int left = descriptor[0] | descriptor[1] << 8;
  const int top = descriptor[2] | descriptor[3] << 8;
  const int width = descriptor[4] | descriptor[5] << 8;
  const int height = descriptor[6] | descriptor[7] << 8;
  const bool localTable = descriptor[8] & 0x80;
  const bool interlaced = descriptor[8] & 0x40;
  const bool fullSize = left == 0 && top == 0 && width == screenWidth && height == screenHeight;
  if (width == 0 || height == 0 || left + width > screenWidth || top + height > screenHeight ||
      (interlaced && height < 5) || (localTable && !fullSize) || (!localTable && !globalTable))
    return std::nullopt;
  std::array<QRgb, 256> local{};
  const int localCount = 2 << (descriptor[8] & 7);
  if (localTable && !ReadColourTable(in, localCount, local)) return std::nullopt;
  int minimumCodeSize = 0;
  // The upper bound keeps each index within a byte, and so inside the palette's 256 entries.
  if (!in.Byte(minimumCodeSize) || minimumCodeSize < 2 || minimumCodeSize > 8) return std::nullopt;

  std::array<QRgb, 256> palette;
  palette.fill(kTransparentWhite);
  std::copy_n(localTable ? local.begin() : global.begin(), localTable ? localCount : globalCount,
              palette.begin());
  if (transparent >= 0) palette[transparent] &= kTransparentWhite;

  // Pictures the general reader refuses: a screen of 16384 x 16384 or more, or beyond the
  // allocation limit.
  const qsizetype pixels = qsizetype(screenWidth) * screenHeight;
  // The megabytes are rounded down: 8192 x 8192 pixels of 4 bytes are exactly 256 and pass a limit
  // of 256.
  if (pixels >= qsizetype(16384) * 16384 ||
      (allocationLimitMb > 0 && (pixels * 4 >> 20) > allocationLimitMb))
    return std::nullopt;
  QImage image(screenWidth, screenHeight,
               transparent >= 0 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (image.isNull()) return std::nullopt;
  // QImage leaves its pixels unset, and a smaller frame paints only part of them.
  if (!fullSize) {
    // Only the global table comes with a smaller frame.
    const QRgb fill = palette[transparent >= 0 ? transparent : background];
    for (int y = 0; y < screenHeight; ++y) {
      QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      std::fill(line, line + screenWidth, fill);
    }
  }

  const qsizetype count = qsizetype(width) * height;
  // The frame lies inside the screen, so the pixel check above bounds this buffer too.
  const auto indices = std::make_unique_for_overwrite<uchar[]>(std::size_t(count));
  if (!DecodeIndices(in, minimumCodeSize, indices.get(), count)) return std::nullopt;
  const std::vector<int> rows = RowOrder(height, interlaced);
  for (int row = 0; row < height; ++row) {
    const uchar* index = indices.get() + qsizetype(row) * width;
    QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(top + rows[std::size_t(row)])) + left;
    for (int x = 0; x < width; ++x)
      line[x] = palette[index[x]];
  }
  frame.image = std::move(image);
  return frame;
}
