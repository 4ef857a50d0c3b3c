/*
 * Encodes images into GIF and ICO files held in memory. For a GIF, all frames are first scanned
 * into one shared GifPalette; then each frame is turned into palette indexes, compressed by
 * EncodeLzw and cut into sub-blocks by CodeWriter. The palette must be built before Bits or
 * IndexOf is called, and IndexOf fills a lookup cache as it goes. An ICO needs no palette: each
 * image becomes a 32-bit bitmap with a mask, and a directory of sizes and offsets goes in front.
 */
#include "ImageFiles.h"

#include <QHash>

#include <algorithm>
#include <cstdint>

namespace {

// Low byte first, as both formats want: 300 is written as 0x2C 0x01. Bits above the sixteenth are
// dropped.
void PutU16(QByteArray& out, int value) {
  out.append(char(value & 0xFF));
  out.append(char((value >> 8) & 0xFF));
}

void PutU32(QByteArray& out, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    out.append(char((value >> (8 * i)) & 0xFF));
}

// The shared palette: the exact colours when there are few enough, otherwise the most
// frequent cells of a 16-level grid with the average colour of each.
struct GifPalette {
  std::vector<QRgb> colors;
  int transparent = -1;
  QHash<QRgb, int> exact;
  std::vector<int> cellIndex;  // 4096 grid cells -> palette index, -1 unknown
  bool exactOnly = true;

  // Joins the top four bits of red, green and blue into a number from 0 to 4095. Red 0x12, green
  // 0x34 and blue 0x56 give 0x135.
  static int Cell(QRgb c) { return (qRed(c) >> 4) << 8 | (qGreen(c) >> 4) << 4 | (qBlue(c) >> 4); }

  // Tries to collect exact colours first. The 256th distinct opaque colour ends that pass, and a
  // second pass over all frames sums the colours by cell instead.
  void Build(const std::vector<QImage>& frames) {
    bool anyTransparent = false;
    for (const QImage& f : frames) {
      for (int y = 0; y < f.height() && exactOnly; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(f.constScanLine(y));
        for (int x = 0; x < f.width(); ++x) {
          if (qAlpha(line[x]) < 128) {
            anyTransparent = true;
            continue;
          }
          const QRgb c = line[x] | 0xFF000000u;
          if (!exact.contains(c)) {
            // Stops at 255 and not 256, so the transparent entry added below still fits a byte
            // index.
            if (exact.size() >= 255) {
              exactOnly = false;
              break;
            }
            exact.insert(c, int(exact.size()));
          }
        }
      }
    }
    if (exactOnly) {
      colors.resize(size_t(exact.size()));
      for (auto it = exact.cbegin(); it != exact.cend(); ++it)
        colors[size_t(it.value())] = it.key();
    } else {
      struct Sum {
        uint64_t r = 0, g = 0, b = 0, n = 0;
      };
      std::vector<Sum> sums(4096);
      for (const QImage& f : frames) {
        for (int y = 0; y < f.height(); ++y) {
          const QRgb* line = reinterpret_cast<const QRgb*>(f.constScanLine(y));
          for (int x = 0; x < f.width(); ++x) {
            if (qAlpha(line[x]) < 128) {
              anyTransparent = true;
              continue;
            }
            // Only pixels with alpha of 128 or more get here; the sums give each cell its average
            // colour, not the cell's corner.
            Sum& s = sums[size_t(Cell(line[x]))];
            s.r += uint64_t(qRed(line[x]));
            s.g += uint64_t(qGreen(line[x]));
            s.b += uint64_t(qBlue(line[x]));
            ++s.n;
          }
        }
      }
      std::vector<int> order(4096);
      for (int i = 0; i < 4096; ++i)
        order[size_t(i)] = i;
      std::sort(order.begin(), order.end(),
                [&](int a, int b) { return sums[size_t(a)].n > sums[size_t(b)].n; });
      // Takes the fullest cells first and stops at the first empty one, which also keeps the
      // division by n from meeting zero.
      for (int i = 0; i < 255 && sums[size_t(order[size_t(i)])].n > 0; ++i) {
        const Sum& s = sums[size_t(order[size_t(i)])];
        colors.push_back(qRgb(int(s.r / s.n), int(s.g / s.n), int(s.b / s.n)));
      }
      cellIndex.assign(4096, -1);
    }
    if (anyTransparent) {
      transparent = int(colors.size());
      colors.push_back(qRgb(0, 0, 0));
    }
    // An input without any pixels still needs one entry for the colour table.
    if (colors.empty()) colors.push_back(qRgb(0, 0, 0));
  }

  // The smallest power of two that holds the palette, at least 2 entries: 3 colours need 2 bits,
  // 256 need 8.
  int Bits() const {
    int bits = 1;
    while ((1 << bits) < int(colors.size()))
      ++bits;
    return bits;
  }

  int IndexOf(QRgb c) {
    if (qAlpha(c) < 128 && transparent >= 0) return transparent;
    c |= 0xFF000000u;
    if (exactOnly) return exact.value(c, 0);
    int& cached = cellIndex[size_t(Cell(c))];
    // Searches once per cell and remembers the answer, so the first colour asked for decides the
    // entry for its whole cell. The transparent entry is skipped, or dark opaque pixels could
    // vanish.
    if (cached < 0) {
      int best = 0;
      int bestDistance = INT32_MAX;
      for (int i = 0; i < int(colors.size()); ++i) {
        if (i == transparent) continue;
        const int dr = qRed(colors[size_t(i)]) - qRed(c);
        const int dg = qGreen(colors[size_t(i)]) - qGreen(c);
        const int db = qBlue(colors[size_t(i)]) - qBlue(c);
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
          bestDistance = distance;
          best = i;
        }
      }
      cached = best;
    }
    return cached;
  }
};

// Packs variable-width codes, least significant bit first, into 255-byte sub-blocks.
class CodeWriter {
 public:
  explicit CodeWriter(QByteArray& out) : m_out(out) {}
  void Write(int code, int size) {
    // At most 7 bits are left over from the call before, so a 12-bit code fits the 32-bit buffer
    // easily.
    m_bits |= uint32_t(code) << m_count;
    m_count += size;
    while (m_count >= 8) {
      Byte(uint8_t(m_bits & 0xFF));
      m_bits >>= 8;
      m_count -= 8;
    }
  }
  void Finish() {
    // Pads the last partial byte with zero bits; the empty block after it marks the end of the
    // data.
    if (m_count > 0) Byte(uint8_t(m_bits & 0xFF));
    if (!m_block.isEmpty()) Flush();
    m_out.append(char(0));
  }

 private:
  void Byte(uint8_t b) {
    m_block.append(char(b));
    if (m_block.size() == 255) Flush();
  }
  void Flush() {
    m_out.append(char(m_block.size()));
    m_out.append(m_block);
    m_block.clear();
  }
  QByteArray& m_out;
  QByteArray m_block;
  uint32_t m_bits = 0;
  int m_count = 0;
};

// Each pixel must be below the clear code. With minCodeSize 2, clear is 4, end is 5 and new
// entries start at 6: pixels 1, 1, 1 are written as 4, 1, 6, 4, 5.
void EncodeLzw(QByteArray& out, const std::vector<uint8_t>& pixels, int minCodeSize) {
  out.append(char(minCodeSize));
  CodeWriter writer(out);
  const int clearCode = 1 << minCodeSize;
  int codeSize = minCodeSize + 1;
  int maxCode = clearCode + 1;
  QHash<uint32_t, int> dictionary;  // (prefix code << 8 | pixel) -> code
  writer.Write(clearCode, codeSize);
  int current = -1;
  for (uint8_t pixel : pixels) {
    if (current < 0) {
      current = pixel;
      continue;
    }
    const uint32_t key = uint32_t(current) << 8 | pixel;
    const auto found = dictionary.constFind(key);
    if (found != dictionary.cend()) {
      current = found.value();
      continue;
    }
    writer.Write(current, codeSize);
    dictionary.insert(key, ++maxCode);
    // The width grows as soon as an entry no longer fits: adding entry 8 makes the following codes
    // 4 bits wide. A decoder switches at the same point, so moving this line would garble the
    // stream.
    if (maxCode >= (1 << codeSize)) ++codeSize;
    // Codes may not exceed 12 bits, so the table starts afresh here, after a clear code still
    // written at the old width.
    if (maxCode == 4095) {
      writer.Write(clearCode, codeSize);
      dictionary.clear();
      codeSize = minCodeSize + 1;
      maxCode = clearCode + 1;
    }
    current = pixel;
  }
  if (current >= 0) writer.Write(current, codeSize);
  writer.Write(clearCode, codeSize);
  // The clear code before it has reset the width, so the end code uses the starting one.
  writer.Write(clearCode + 1, minCodeSize + 1);
  writer.Finish();
}

}  // namespace

QByteArray EncodeGif(const std::vector<QImage>& input, int delayCentiseconds) {
  std::vector<QImage> frames;
  for (const QImage& f : input)
    frames.push_back(f.convertToFormat(QImage::Format_ARGB32));
  // Size and palette are shared, so the input needs at least one image and all of them must have
  // the size of the first.
  const int width = frames.front().width();
  const int height = frames.front().height();
  GifPalette palette;
  palette.Build(frames);
  const int bits = palette.Bits();

  QByteArray out("GIF89a");
  PutU16(out, width);
  PutU16(out, height);
  out.append(char(0x80 | 0x70 | (bits - 1)));  // global colour table of 2^bits entries
  out.append(char(0));
  out.append(char(0));
  for (int i = 0; i < (1 << bits); ++i) {
    // The table must have exactly 2^bits entries; black fills the unused ones.
    const QRgb c = i < int(palette.colors.size()) ? palette.colors[size_t(i)] : qRgb(0, 0, 0);
    out.append(char(qRed(c)));
    out.append(char(qGreen(c)));
    out.append(char(qBlue(c)));
  }
  if (frames.size() > 1) {  // loop for ever
    out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16);
    PutU16(out, 0);
    out.append(char(0));
  }
  for (const QImage& frame : frames) {
    if (frames.size() > 1 || palette.transparent >= 0) {
      out.append("\x21\xF9\x04", 3);
      const int disposal = frames.size() > 1 ? 2 : 0;  // restore the background between frames
      // The disposal method sits above the two lowest bits and bit 0 says that the transparent
      // index counts: an animation with transparency gives 2 << 2 | 1 = 9.
      out.append(char(disposal << 2 | (palette.transparent >= 0 ? 1 : 0)));
      PutU16(out, frames.size() > 1 ? delayCentiseconds : 0);
      out.append(char(std::max(palette.transparent, 0)));
      out.append(char(0));
    }
    out.append(char(0x2C));
    PutU16(out, 0);
    PutU16(out, 0);
    PutU16(out, width);
    PutU16(out, height);
    out.append(char(0));
    std::vector<uint8_t> indexes;
    indexes.reserve(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
      const QRgb* line = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
      for (int x = 0; x < width; ++x)
        indexes.push_back(uint8_t(palette.IndexOf(line[x])));
    }
    // GIF allows no code size below 2, even for a palette of two colours.
    EncodeLzw(out, indexes, std::max(2, bits));
  }
  out.append(char(0x3B));
  return out;
}

QByteArray EncodeIco(const std::vector<QImage>& input) {
  std::vector<QByteArray> bodies;
  for (const QImage& source : input) {
    // Gives 32-bit pixels with straight, not premultiplied, alpha, which the colour rows below
    // store as they are.
    const QImage img = source.convertToFormat(QImage::Format_ARGB32);
    const int w = img.width();
    const int h = img.height();
    QByteArray body;
    PutU32(body, 40);
    PutU32(body, uint32_t(w));
    PutU32(body, uint32_t(h * 2));  // colour rows and mask rows
    PutU16(body, 1);
    PutU16(body, 32);
    PutU32(body, 0);
    // Mask rows hold one bit per pixel, padded to 4 bytes: 48 pixels need 8 bytes.
    const int maskStride = ((w + 31) / 32) * 4;
    PutU32(body, uint32_t(w * h * 4 + maskStride * h));
    for (int i = 0; i < 4; ++i)
      PutU32(body, 0);
    // Bitmap rows are stored from the bottom up, in the mask as well.
    for (int y = h - 1; y >= 0; --y) {
      const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
      for (int x = 0; x < w; ++x) {
        body.append(char(qBlue(line[x])));
        body.append(char(qGreen(line[x])));
        body.append(char(qRed(line[x])));
        body.append(char(qAlpha(line[x])));
      }
    }
    for (int y = h - 1; y >= 0; --y) {
      const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
      QByteArray mask(maskStride, char(0));
      for (int x = 0; x < w; ++x) {
        // The leftmost pixel is the highest bit, so x = 10 sets 0x20 in byte 1. Only fully
        // transparent pixels are masked out.
        if (qAlpha(line[x]) == 0) mask[x / 8] = char(mask[x / 8] | (0x80 >> (x % 8)));
      }
      body.append(mask);
    }
    bodies.push_back(body);
  }
  QByteArray out;
  PutU16(out, 0);
  PutU16(out, 1);
  PutU16(out, int(input.size()));
  // The bodies follow the 6-byte header and one 16-byte entry per image, so with two images the
  // first body starts at 38.
  uint32_t offset = 6 + 16 * uint32_t(input.size());
  for (size_t i = 0; i < input.size(); ++i) {
    // The size field is a single byte, in which 0 stands for 256.
    out.append(char(input[i].width() >= 256 ? 0 : input[i].width()));
    out.append(char(input[i].height() >= 256 ? 0 : input[i].height()));
    out.append(char(0));
    out.append(char(0));
    PutU16(out, 1);
    PutU16(out, 32);
    PutU32(out, uint32_t(bodies[i].size()));
    PutU32(out, offset);
    offset += uint32_t(bodies[i].size());
  }
  for (const QByteArray& body : bodies)
    out.append(body);
  return out;
}
