/*
 * Reads a whole GIF89a file strictly and records its structure: sizes, local palettes, loop count,
 * and each frame's colour indices with the places where its LZW table was cleared.
 * ReadReferenceGif walks the blocks with one Reader, whose position the helpers share and move on.
 * An extension's values wait in a pending frame until ReadImage copies it and adds the descriptor
 * and the decoded indices. Helpers that return text report an error with it, and an empty text
 * means success. The first error ends the walk, and frames finished before it stay in the result.
 */
#include "GifReference.h"

#include <array>

namespace {

// Byte and Word don't check the end, so callers ask Has first. The bytes are held by reference and
// must outlive the reader.
class Reader {
 public:
  explicit Reader(const QByteArray& bytes) : m_bytes(bytes) {}
  bool Has(int count) const { return m_pos + count <= m_bytes.size(); }
  int Byte() { return static_cast<std::uint8_t>(m_bytes[m_pos++]); }
  int Word() {
    // Read in its own statement because the operands of | have no fixed order.
    const int low = Byte();
    return low | (Byte() << 8);
  }
  QByteArray Take(int count) {
    const QByteArray part = m_bytes.mid(m_pos, count);
    m_pos += count;
    return part;
  }
  int Left() const { return static_cast<int>(m_bytes.size() - m_pos); }

 private:
  const QByteArray& m_bytes;
  qsizetype m_pos = 0;
};

// The data sub-blocks up to their terminator, joined; false when the file ends first.
bool ReadSubBlocks(Reader& in, QByteArray& data) {
  for (;;) {
    if (!in.Has(1)) return false;
    const int length = in.Byte();
    if (length == 0) return true;
    if (!in.Has(length)) return false;
    data += in.Take(length);
  }
}

// For minimum code size 2, clear is 4, end is 5, the first free code is 6 and codes start 3 bits
// wide.
QString DecodeLzw(const QByteArray& data, ReferenceGifFrame& frame) {
  const int clear = 1 << frame.minimumCodeSize;
  const int end = clear + 1;
  // A code's string is its prefix's string plus one suffix. A clear needn't wipe the entries: next
  // falls back, and codes above it are refused.
  std::array<int, 4096> prefix{};
  std::array<std::uint8_t, 4096> suffix{};
  std::array<int, 4096> length{};
  for (int i = 0; i < clear; ++i) {
    suffix[i] = static_cast<std::uint8_t>(i);
    length[i] = 1;
  }
  int width = frame.minimumCodeSize + 1;
  int next = clear + 2;
  int previous = -1;
  bool seenClear = false;
  long long bit = 0;
  const long long bits = 8LL * data.size();
  std::vector<std::uint8_t> string;
  auto expand = [&](int code) {
    string.assign(length[code], 0);
    for (int c = code, i = length[code] - 1; i >= 0; c = prefix[c], --i)
      string[i] = suffix[c];
  };
  for (;;) {
    if (bit + width > bits) return QStringLiteral("LZW data ends without an end code");
    int code = 0;
    // Low bits come first: with width 3, byte 0x44 starts with code 4, then code 0.
    for (int i = 0; i < width; ++i, ++bit)
      code |= ((static_cast<std::uint8_t>(data[bit / 8]) >> (bit % 8)) & 1) << i;
    if (code == clear) {
      // The opening clear isn't recorded, only later ones.
      if (seenClear) {
        frame.clearTableSizes.push_back(next);
        frame.clearPositions.push_back(static_cast<int>(frame.indices.size()));
      }
      seenClear = true;
      width = frame.minimumCodeSize + 1;
      next = clear + 2;
      previous = -1;
      continue;
    }
    if (!seenClear) return QStringLiteral("LZW data does not start with a clear code");
    if (code == end) break;
    if (previous < 0) {
      if (code >= clear) return QStringLiteral("first code %1 after a clear is no index").arg(code);
      frame.indices.push_back(static_cast<std::uint8_t>(code));
      previous = code;
      continue;
    }
    if (code < next && code != clear && code != end) {
      expand(code);
    } else if (code == next && next < 4096) {
      // The code being defined right now: the previous string plus its own first index. Indices 1,
      // 1, 1 can arrive as code 1, then 6.
      expand(previous);
      string.push_back(string.front());
    } else {
      return QStringLiteral("code %1 beyond the table (next %2)").arg(code).arg(next);
    }
    // A full table stays as it is, at 12 bits, until a clear.
    if (next < 4096) {
      prefix[next] = previous;
      suffix[next] = string.front();
      length[next] = length[previous] + 1;
      ++next;
      if (next == (1 << width) && width < 12) ++width;
    }
    frame.indices.insert(frame.indices.end(), string.begin(), string.end());
    previous = code;
  }
  // A partly used last byte counts as used: 17 bits take 3 bytes.
  if (data.size() - (bit + 7) / 8 != 0) return QStringLiteral("bytes after the end code");
  return {};
}

QString ReadExtension(Reader& in, ReferenceGif& gif, ReferenceGifFrame& pending) {
  if (!in.Has(1)) return QStringLiteral("extension cut");
  const int label = in.Byte();
  if (label == 0xF9) {
    // Six bytes: length, flags, two of delay, transparent index, terminator.
    if (!in.Has(6) || in.Byte() != 4) return QStringLiteral("bad graphic control extension");
    pending.controlFlags = in.Byte();
    pending.delay = in.Word();
    in.Byte();
    if (in.Byte() != 0) return QStringLiteral("graphic control extension not terminated");
    return {};
  }
  QByteArray data;
  if (label == 0xFF) {
    if (!in.Has(12) || in.Byte() != 11) return QStringLiteral("bad application extension");
    const QByteArray id = in.Take(11);
    if (!ReadSubBlocks(in, data)) return QStringLiteral("application extension cut");
    // Other applications' data is passed over without an error.
    if (id == "NETSCAPE2.0" && data.size() == 3 && data[0] == 1)
      gif.loopCount = static_cast<std::uint8_t>(data[1]) | static_cast<std::uint8_t>(data[2]) << 8;
    return {};
  }
  if (!ReadSubBlocks(in, data)) return QStringLiteral("extension cut");
  return {};
}

QString ReadImage(Reader& in, ReferenceGif& gif, ReferenceGifFrame frame) {
  if (!in.Has(9)) return QStringLiteral("image descriptor cut");
  frame.left = in.Word();
  frame.top = in.Word();
  frame.width = in.Word();
  frame.height = in.Word();
  const int flags = in.Byte();
  if (flags & 0x80) {
    frame.depth = (flags & 7) + 1;
    // Flags 0x82 give depth 3: eight colours in 24 bytes.
    const int size = 3 << frame.depth;
    if (!in.Has(size)) return QStringLiteral("colour table cut");
    const QByteArray table = in.Take(size);
    frame.palette.assign(table.begin(), table.end());
  }
  if (!in.Has(1)) return QStringLiteral("code size missing");
  frame.minimumCodeSize = in.Byte();
  // These bounds also keep DecodeLzw's first codes inside its arrays.
  if (frame.minimumCodeSize < 2 || frame.minimumCodeSize > 8)
    return QStringLiteral("minimum code size %1").arg(frame.minimumCodeSize);
  QByteArray data;
  if (!ReadSubBlocks(in, data)) return QStringLiteral("image data cut");
  const QString error = DecodeLzw(data, frame);
  if (!error.isEmpty()) return error;
  // Widened first, as 65535 x 65535 overflows an int.
  if (frame.indices.size() != static_cast<std::size_t>(frame.width) * frame.height)
    return QStringLiteral("%1 indices for %2 x %3")
        .arg(frame.indices.size())
        .arg(frame.width)
        .arg(frame.height);
  gif.frames.push_back(std::move(frame));
  return {};
}

}  // namespace

ReferenceGif ReadReferenceGif(const QByteArray& bytes) {
  ReferenceGif gif;
  Reader in(bytes);
  if (!in.Has(13) || bytes.left(6) != "GIF89a") {
    gif.error = QStringLiteral("no GIF89a header");
    return gif;
  }
  in.Take(6);
  gif.width = in.Word();
  gif.height = in.Word();
  gif.screenFlags = in.Byte();
  in.Byte();
  in.Byte();
  // Take moves on by the full length even past the end, so a cut table shows at the next Has.
  if (gif.screenFlags & 0x80) in.Take(3 << ((gif.screenFlags & 7) + 1));
  ReferenceGifFrame pending;
  while (gif.error.isEmpty()) {
    if (!in.Has(1)) {
      gif.error = QStringLiteral("file ends without a trailer");
      break;
    }
    const int block = in.Byte();
    if (block == 0x3B) {
      gif.trailer = true;
      gif.bytesAfterTrailer = in.Left();
      break;
    }
    if (block == 0x21) {
      gif.error = ReadExtension(in, gif, pending);
    } else if (block == 0x2C) {
      gif.error = ReadImage(in, gif, pending);
      // A control extension applies only to the next image.
      pending = ReferenceGifFrame();
    } else {
      gif.error = QStringLiteral("unknown block 0x%1").arg(block, 2, 16, QLatin1Char('0'));
    }
  }
  return gif;
}
