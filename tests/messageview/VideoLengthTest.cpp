// A video clip's length read from its movie header: both header versions, the header behind
// other boxes, and files whose boxes lie about their sizes or hold no usable header.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>

#include "VideoLength.h"

namespace {

// Writes the highest byte first, as the file format wants: Be(1000, 4) gives 00 00 03 E8.
QByteArray Be(std::uint64_t value, int bytes) {
  QByteArray out;
  for (int i = bytes - 1; i >= 0; --i)
    out.append(char((value >> (8 * i)) & 0xFF));
  return out;
}

// The size counts the box's own 8 bytes of size and type, so 16 bytes of content make a box of 24.
QByteArray MakeBox(const char* type, const QByteArray& content) {
  return Be(8 + content.size(), 4) + QByteArray(type, 4) + content;
}

// A movie header of the version with the time scale and duration.
QByteArray Header(int version, std::uint32_t scale, std::uint64_t duration) {
  // Version 1 widens the two times and the duration to 8 bytes; the time scale stays at 4.
  const int timeBytes = version == 1 ? 8 : 4;
  QByteArray fields = Be(version, 1) + Be(0, 3) + Be(0, timeBytes) + Be(0, timeBytes) +
                      Be(scale, 4) + Be(duration, timeBytes) + QByteArray(80, '\0');
  return MakeBox("mvhd", fields);
}

// The length is given because the literal contains zero bytes, which would otherwise end it early.
const QByteArray kFileType = MakeBox("ftyp", QByteArray("isom\0\0\2\0isomiso2", 16));

}  // namespace

TEST(VideoLength, IsReadFromTheMovieHeaderOrNotAtAll) {
  const struct {
    const char* name;
    QByteArray bytes;
    // Milliseconds, duration * 1000 / scale: 57000 units at 600 per second are 95000. A size field
    // of 1 means that the real size follows the type in 8 bytes, which makes that box's header 16
    // long.
    std::optional<std::int64_t> length;
  } cases[] = {
      {"version 0", kFileType + MakeBox("moov", Header(0, 1000, 12'345)), 12'345},
      {"version 1, other boxes first",
       kFileType + MakeBox("mdat", QByteArray(300, 'x')) +
           MakeBox("moov", MakeBox("udta", QByteArray(4, 'u')) + Header(1, 600, 600 * 95)),
       95'000},
      {"a 64-bit box size",
       kFileType + Be(1, 4) + QByteArray("moov", 4) +
           Be(16 + Header(0, 90'000, 90'000 * 3).size(), 8) + Header(0, 90'000, 90'000 * 3),
       3'000},
      {"no movie box", kFileType + MakeBox("mdat", QByteArray(40, 'x')), std::nullopt},
      {"a header cut short", kFileType + MakeBox("moov", MakeBox("mvhd", Be(0, 4) + Be(0, 4))),
       std::nullopt},
      {"a box larger than the file",
       kFileType + Be(5000, 4) + QByteArray("moov", 4) + Header(0, 1000, 5000), std::nullopt},
      {"a header larger than its movie box",
       kFileType + Be(8 + 20, 4) + QByteArray("moov", 4) + Header(0, 1000, 5000), std::nullopt},
      {"a box smaller than its own header", kFileType + Be(4, 4) + QByteArray("moov", 4),
       std::nullopt},
      {"a time scale of zero", kFileType + MakeBox("moov", Header(0, 0, 5000)), std::nullopt},
      {"an unknown duration", kFileType + MakeBox("moov", Header(0, 1000, 0xFFFFFFFFu)),
       std::nullopt},
      {"not a movie at all", QByteArray("mp4"), std::nullopt},
  };
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = folder.filePath(QStringLiteral("clip.mp4"));
    QFile file(path);
    // All cases share one path, so Truncate keeps the bytes of a longer earlier clip out of a
    // shorter one.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(c.bytes), c.bytes.size());
    // Closed first, so the bytes are in the file when VideoLengthMs opens it by its path.
    file.close();
    EXPECT_EQ(VideoLengthMs(path), c.length);
  }
  // A file that cannot be opened gives no length either.
  EXPECT_EQ(VideoLengthMs(folder.filePath(QStringLiteral("missing.mp4"))), std::nullopt);
}
