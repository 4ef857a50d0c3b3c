// The quick reading of a GIF's first frame against the general reader (QImageReader) on the
// same bytes: plain first frames of every shape it takes, from two writers, give the same
// picture, byte for byte, and the same delay; the shapes it leaves to the general reader give
// nothing; and no shortened or altered file gives a picture other than the general reader's.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>

#include <optional>
#include <vector>

#include "GifFirstFrame.h"
#include "GifFixture.h"
#include "GifLzw.h"

namespace {

// The defaults make a plain file by themselves: a 12 x 10 frame over the whole screen, four
// colours, and indices 0 .. 3 that fit code size 2. Nothing checks the fields against each other,
// so a test can also describe a file that breaks the format.
struct GifShape {
  QSize screen{12, 10};
  int globalColours = 4;  // 0: no global table
  int background = 0;
  QRect frame{0, 0, 12, 10};
  int localColours = 0;  // 0: no local table
  bool interlaced = false;
  int codeSize = 2;
  int transparent = -1;     // with a delay, in the graphic control extension
  int delay = -1;           // hundredths; -1 and no transparent colour: no control extension
  bool extensions = false;  // a comment and a loop extension before the frame
  int indices = 4;          // the frame's indices run over 0 .. indices - 1
  bool noisy = false;       // indices at random instead of a pattern
  int pixelsOver = 0;       // codes for more (or fewer) pixels than the frame holds
};

// The plain shape with one change.
template <typename Change>
GifShape Shaped(Change change) {
  GifShape s;
  change(s);
  return s;
}

// Low byte first, as GIF stores its 16-bit numbers: 300 becomes 2c 01.
void PutWord(QByteArray& out, int value) {
  out.append(char(value & 0xff));
  out.append(char(value >> 8 & 0xff));
}

// Red, green and blue for each entry. The shift tells the tables apart: entry 0 is (0, 7, 0) in
// the global table (shift 0) and (100, 7, 44) in the local one (shift 100), so a reader that takes
// the wrong table gives a different picture.
void PutColours(QByteArray& out, int count, int shift) {
  for (int i = 0; i < count; ++i) {
    out.append(char((i * 37 + shift) & 0xff));
    out.append(char((i * 91 + 7) & 0xff));
    out.append(char((i * 53 + shift * 3) & 0xff));
  }
}

// The size field of a table's flags, which stands for 2 << field entries: 4 colours give 1, 256
// give 7. The count must be a power of two, or the field would announce more entries than
// PutColours writes.
int TableBits(int count) {
  int bits = 1;
  while ((2 << (bits - 1)) < count)
    ++bits;
  return bits - 1;
}

// Writes the shape as a file of one frame. Values go in as given, so the same function serves the
// shapes that must be accepted and those that must be refused.
QByteArray MakeGifBytes(const GifShape& shape) {
  QByteArray out("GIF89a");
  PutWord(out, shape.screen.width());
  PutWord(out, shape.screen.height());
  // Bit 0x80 announces the table: four colours give 0x81. Without colours the byte is 0 and
  // PutColours below adds nothing.
  out.append(char(shape.globalColours ? 0x80 | TableBits(shape.globalColours) : 0));
  out.append(char(shape.background));
  out.append('\0');
  PutColours(out, shape.globalColours, 0);
  if (shape.extensions) {
    // The lengths are passed because the literals hold zero bytes; without them the text would end
    // at the first one.
    out.append("\x21\xfe\x05hello\x00", 9);
    out.append("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
  }
  // Either value brings in the extension, and the one not set is written as 0. A delay of 0
  // therefore differs from -1: the extension is there but gives no time.
  if (shape.delay >= 0 || shape.transparent >= 0) {
    out.append("\x21\xf9\x04", 3);
    out.append(char(shape.transparent >= 0 ? 1 : 0));
    PutWord(out, std::max(shape.delay, 0));
    out.append(char(std::max(shape.transparent, 0)));
    out.append('\0');
  }
  out.append(',');
  PutWord(out, shape.frame.x());
  PutWord(out, shape.frame.y());
  PutWord(out, shape.frame.width());
  PutWord(out, shape.frame.height());
  // Eight local colours and interlacing give 0x80 | 2 | 0x40 = 0xc2.
  out.append(char((shape.localColours ? 0x80 | TableBits(shape.localColours) : 0) |
                  (shape.interlaced ? 0x40 : 0)));
  PutColours(out, shape.localColours, 100);
  out.append(char(shape.codeSize));
  // The rows in the file's order: for an interlaced frame every eighth from 0, every eighth
  // from 4, every fourth from 2, every second from 1.
  std::vector<int> rows;
  const int height = shape.frame.height();
  const int width = shape.frame.width();
  const std::pair<int, int> passes[] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
  for (const auto& [start, step] : passes) {
    // For ten interlaced rows the order is 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
    for (int y = shape.interlaced ? start : 0; y < height; y += shape.interlaced ? step : 1)
      rows.push_back(y);
    // The first pass has already taken every row of a frame that isn't interlaced; going on would
    // write them again.
    if (!shape.interlaced) break;
  }
  std::vector<std::uint8_t> indices;
  // A fixed start gives the same bytes on each run, so a failure can be repeated. The unsigned
  // arithmetic wraps by rule.
  std::uint32_t random = 12345;
  for (const int y : rows)
    for (int x = 0; x < width; ++x) {
      random = random * 1103515245u + 12345u;
      // The pattern depends on the row's place in the picture, not in the file, so interlacing
      // changes the order of the indices but not what is shown. The noise uses the upper bits
      // because the low bits of such a generator repeat quickly.
      indices.push_back(std::uint8_t(
          (shape.noisy ? random >> 16 : unsigned(x * 3 + y * 5 + (x * y) % 7)) % shape.indices));
    }
  for (int i = 0; i < shape.pixelsOver; ++i)
    indices.push_back(std::uint8_t(i % shape.indices));
  // A negative count skips the loop above and cuts the end here. The sum wraps in unsigned
  // arithmetic and comes out right as long as the frame has that many pixels.
  if (shape.pixelsOver < 0) indices.resize(indices.size() + shape.pixelsOver);
  WriteLzwCodes(out, LzwCompress(indices.data(), indices.size(), shape.codeSize), shape.codeSize);
  out.append(';');
  return out;
}

struct Decoded {
  QImage image;
  int delayMs = 0;
};

// An empty result means the quick reader left the file alone, which the tests keep apart from a
// wrong picture.
std::optional<Decoded> Quick(const QByteArray& bytes, int allocationLimitMb = 256) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  std::optional<GifFirstFrame> frame = ReadGifFirstFrame(buffer, allocationLimitMb);
  if (!frame) return std::nullopt;
  return Decoded{frame->image, frame->delayMs};
}

// The buffer has no file name, so the reader has to know the format from the content. The delay is
// asked for after the read, when the first frame has been decoded.
std::optional<Decoded> General(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  QImage image;
  if (!reader.read(&image)) return std::nullopt;
  return Decoded{image, reader.nextImageDelay()};
}

// Format, size and every byte of every line (QImage's == passes over the unused byte of
// RGB32).
void ExpectSame(const Decoded& quick, const Decoded& general) {
  // Both checks must hold before the memory comparison, which would otherwise run past the shorter
  // image. ASSERT leaves only this function, so the calling test goes on.
  ASSERT_EQ(quick.image.format(), general.image.format());
  ASSERT_EQ(quick.image.size(), general.image.size());
  const qsizetype lineBytes = qsizetype(quick.image.width()) * 4;
  int differing = 0;
  // Differing lines are counted and reported once, not as one failure per line.
  for (int y = 0; y < quick.image.height(); ++y)
    differing += std::memcmp(quick.image.constScanLine(y), general.image.constScanLine(y),
                             std::size_t(lineBytes)) != 0;
  EXPECT_EQ(differing, 0) << "lines";
  EXPECT_EQ(quick.delayMs, general.delayMs);
}

// The general reader is asked first: a file it can't read would prove nothing about the quick one.
TEST(GifFirstFrame, PlainFirstFramesAreTheGeneralReadersPicture) {
  const struct {
    const char* name;
    GifShape shape;
  } cases[] = {
      {"whole screen, global table", {}},
      {"smaller frame on the background", Shaped([](GifShape& s) {
         // The frame covers columns 3 .. 8 and rows 2 .. 6, so the screen around it has to match
         // too.
         s.frame = {3, 2, 6, 5};
         s.background = 2;
       })},
      {"smaller frame with a transparent colour", Shaped([](GifShape& s) {
         s.frame = {3, 2, 6, 5};
         s.transparent = 1;
         s.delay = 4;
       })},
      {"whole screen with a transparent colour", Shaped([](GifShape& s) { s.transparent = 3; })},
      {"local table over a global one", Shaped([](GifShape& s) {
         s.localColours = 8;
         s.codeSize = 3;
         s.indices = 8;
       })},
      {"local table alone", Shaped([](GifShape& s) {
         s.globalColours = 0;
         s.localColours = 16;
         s.codeSize = 4;
         s.indices = 16;
       })},
      {"interlaced", Shaped([](GifShape& s) {
         s.screen = {13, 21};
         s.frame = {0, 0, 13, 21};
         s.interlaced = true;
       })},
      {"interlaced, five rows", Shaped([](GifShape& s) {
         s.screen = {9, 5};
         s.frame = {0, 0, 9, 5};
         s.interlaced = true;
       })},
      {"indices beyond the table", Shaped([](GifShape& s) {
         // Indices 0 .. 7 over a table of four: 4 .. 7 have no colour of their own.
         s.codeSize = 3;
         s.indices = 8;
       })},
      {"transparent index beyond the table", Shaped([](GifShape& s) {
         // The transparent index 6 lies outside the four colours, and the frame leaves a border
         // one pixel wide.
         s.codeSize = 3;
         s.indices = 8;
         s.transparent = 6;
         s.frame = {1, 1, 10, 8};
       })},
      {"no delay given", Shaped([](GifShape& s) { s.delay = 0; })},
      {"delay of one hundredth", Shaped([](GifShape& s) { s.delay = 1; })},
      {"delay of seven hundredths", Shaped([](GifShape& s) { s.delay = 7; })},
      {"comment and loop before the frame", Shaped([](GifShape& s) { s.extensions = true; })},
      {"large noisy frame: the code table fills and restarts", Shaped([](GifShape& s) {
         // With code size 8 the first free code is 258 and the last is 4095, so 3,838 new strings
         // fill the table, far fewer than 60,000 random pixels bring.
         s.screen = {300, 200};
         s.frame = {0, 0, 300, 200};
         s.globalColours = 256;
         s.codeSize = 8;
         s.indices = 256;
         s.noisy = true;
       })},
      {"long runs of few colours", Shaped([](GifShape& s) {
         s.screen = {400, 300};
         s.frame = {20, 10, 360, 280};
         s.indices = 2;
         s.noisy = true;
       })},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray bytes = MakeGifBytes(c.shape);
    const std::optional<Decoded> general = General(bytes);
    ASSERT_TRUE(general);
    const std::optional<Decoded> quick = Quick(bytes);
    ASSERT_TRUE(quick);
    ExpectSame(*quick, *general);
  }
}

TEST(GifFirstFrame, TheHandMadeAnimationsAreTheGeneralReadersPictures) {
  // Another writer's files: one code per pixel, with or without the loop extension, a comment
  // between the control extension and the frame, no control extension.
  const std::vector<QColor> colours = {Qt::red,   Qt::green, Qt::blue,    Qt::white,
                                       Qt::black, Qt::cyan,  Qt::magenta, Qt::yellow};
  const struct {
    const char* name;
    QSize screen;
    std::vector<GifFixtureFrame> frames;
    bool loop;
  } cases[] = {
      {"smaller first frame", {48, 36}, {{{0, 0, 28, 21}, 2, 4}, {{7, 5, 28, 21}, 3, 4}}, true},
      {"comment before the frame", {40, 30}, {{{0, 0, 40, 30}, 5, 30, 0, true}}, false},
      {"no control extension", {40, 30}, {{{3, 4, 20, 10}, 6, -1}, {{0, 0, 5, 5}, 1, -1}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray bytes = MakeGif(c.screen, colours, c.frames, c.loop).bytes;
    const std::optional<Decoded> general = General(bytes);
    ASSERT_TRUE(general);
    const std::optional<Decoded> quick = Quick(bytes);
    ASSERT_TRUE(quick);
    ExpectSame(*quick, *general);
  }
}

// Only the refusal is checked here; what the general reader makes of these files doesn't matter.
TEST(GifFirstFrame, OtherShapesAreLeftToTheGeneralReader) {
  const struct {
    const char* name;
    GifShape shape;
    int allocationLimitMb = 256;
  } cases[] = {
      {"interlaced, fewer than five rows", Shaped([](GifShape& s) {
         // With four rows the interlace pass that starts at row 4 is empty. Five rows give it one
         // row, and that shape is among the accepted ones above.
         s.screen = {9, 4};
         s.frame = {0, 0, 9, 4};
         s.interlaced = true;
       })},
      {"local table on a smaller frame", Shaped([](GifShape& s) {
         s.frame = {2, 2, 6, 5};
         s.localColours = 4;
       })},
      {"frame beyond the screen", Shaped([](GifShape& s) {
         // Columns 4 .. 15 on a screen 12 wide.
         s.frame = {4, 0, 12, 10};
       })},
      {"no colour table", Shaped([](GifShape& s) { s.globalColours = 0; })},
      {"screen of no width", Shaped([](GifShape& s) {
         s.screen = {0, 10};
       })},
      {"code size 9", Shaped([](GifShape& s) {
         s.globalColours = 256;
         s.codeSize = 9;
       })},
      {"more pixels than the frame", Shaped([](GifShape& s) { s.pixelsOver = 3; })},
      {"fewer pixels than the frame", Shaped([](GifShape& s) { s.pixelsOver = -3; })},
      {"screen of 16384 x 16384", Shaped([](GifShape& s) {
         // At four bytes a pixel this screen takes 1 GiB, though the frame is only 10 x 10.
         s.screen = {16384, 16384};
         s.frame = {0, 0, 10, 10};
       }),
       0},
      {"over the allocation limit", Shaped([](GifShape& s) {
         s.screen = {1000, 600};
         s.frame = {0, 0, 10, 10};
       }),
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(Quick(MakeGifBytes(c.shape), c.allocationLimitMb));
  }
  // The same shapes within the bounds are taken.
  EXPECT_TRUE(Quick(MakeGifBytes(Shaped([](GifShape& s) { s.frame = {2, 0, 10, 10}; }))));
  // 1000 x 600 pixels of four bytes are 2,400,000 bytes, about 2.3 MiB. A limit of 1 refuses them
  // above and a limit of 2 takes them here, so the part beyond the whole mebibytes doesn't count.
  EXPECT_TRUE(Quick(MakeGifBytes(Shaped([](GifShape& s) {
                      s.screen = {1000, 600};
                      s.frame = {0, 0, 10, 10};
                    })),
                    2));
}

// Refusing a damaged file is always allowed. Once the quick reader takes one, the general reader
// must take it too and give the same picture and delay.
TEST(GifFirstFrame, NoShortenedOrAlteredFileGivesAnotherPicture) {
  GifShape transparentSmaller;
  transparentSmaller.frame = {2, 1, 8, 7};
  transparentSmaller.transparent = 2;
  transparentSmaller.delay = 5;
  transparentSmaller.extensions = true;
  GifShape local;
  local.localColours = 8;
  local.codeSize = 3;
  local.indices = 8;
  local.interlaced = true;
  int taken = 0;
  int altered = 0;
  for (const GifShape& shape : {GifShape{}, transparentSmaller, local}) {
    const QByteArray bytes = MakeGifBytes(shape);
    std::vector<QByteArray> variants;
    // Every shorter beginning of the file, from no bytes to all but the last.
    for (qsizetype size = 0; size < bytes.size(); ++size)
      variants.push_back(bytes.left(size));
    for (qsizetype at = 0; at < bytes.size(); ++at)
      for (const int value : {0x00, 0x01, 0x02, 0x07, 0x3b, 0x7f, 0x80, 0xfe, 0xff}) {
        QByteArray changed = bytes;
        changed[at] = char(value);
        variants.push_back(changed);
        // The bit is flipped in the original byte, since changed already holds the value. In the
        // frame's flags this bit switches interlacing.
        changed[at] = char(bytes[at] ^ 0x40);
        variants.push_back(changed);
      }
    for (const QByteArray& variant : variants) {
      const std::optional<Decoded> quick = Quick(variant);
      if (!quick) continue;
      ++taken;
      // The value put in may equal the byte already there, as 0x00 does for the background index
      // 0; such a variant is the unaltered file and counts only as taken.
      altered += variant != bytes;
      const std::optional<Decoded> general = General(variant);
      ASSERT_TRUE(general) << variant.toHex().constData();
      ExpectSame(*quick, *general);
      // ExpectSame can't end this test itself, so it stops here at the first bad variant and
      // prints its bytes.
      if (testing::Test::HasFailure()) FAIL() << variant.toHex().constData();
    }
  }
  // Most alterations of the pixels' bytes and colours still make a plain first frame.
  EXPECT_GT(altered, 200);
  // The difference is the number of unaltered files taken, so at least one must have been.
  EXPECT_GT(taken, altered);
}

}  // namespace
