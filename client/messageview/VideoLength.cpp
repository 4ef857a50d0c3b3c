#include "VideoLength.h"

#include <QFile>

#include <algorithm>
#include <limits>

namespace {

// A box header: where its content starts and ends in the file.
struct Box {
  char type[4] = {};
  qint64 content = 0;
  qint64 end = 0;
};

std::uint64_t BigEndian(const QByteArray& bytes, int at, int count) {
  std::uint64_t value = 0;
  for (int i = 0; i < count; ++i)
    value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

// The box that starts at `at`, which must end by `limit`; none when its header is cut or its
// size runs past the limit.
std::optional<Box> ReadBox(QFile& file, qint64 at, qint64 limit) {
  if (limit - at < 8 || !file.seek(at)) return std::nullopt;
  const QByteArray head = file.read(16);
  if (head.size() < 8) return std::nullopt;
  Box box;
  std::copy_n(head.constData() + 4, 4, box.type);
  std::uint64_t size = BigEndian(head, 0, 4);
  qint64 header = 8;
  if (size == 1) {  // a 64-bit size follows the type
    if (head.size() < 16 || limit - at < 16) return std::nullopt;
    size = BigEndian(head, 8, 8);
    header = 16;
  } else if (size == 0) {  // to the end of what holds it
    size = static_cast<std::uint64_t>(limit - at);
  }
  if (size < static_cast<std::uint64_t>(header) || size > static_cast<std::uint64_t>(limit - at))
    return std::nullopt;
  box.content = at + header;
  box.end = at + static_cast<qint64>(size);
  return box;
}

// The first box of the type among the boxes from `from` to `limit`.
std::optional<Box> FindBox(QFile& file, qint64 from, qint64 limit, const char* type) {
  for (qint64 at = from; at < limit;) {
    const std::optional<Box> box = ReadBox(file, at, limit);
    if (!box) return std::nullopt;
    if (std::equal(box->type, box->type + 4, type)) return box;
    at = box->end;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::int64_t> VideoLengthMs(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const std::optional<Box> movie = FindBox(file, 0, file.size(), "moov");
  if (!movie) return std::nullopt;
  const std::optional<Box> header = FindBox(file, movie->content, movie->end, "mvhd");
  if (!header || !file.seek(header->content)) return std::nullopt;
  // Version and flags, then (version 1) 8-byte creation and modification times, a 4-byte time
  // scale and an 8-byte duration, or (version 0) 4-byte times and duration.
  const QByteArray fields = file.read(std::min<qint64>(header->end - header->content, 32));
  if (fields.isEmpty()) return std::nullopt;
  const bool wide = fields[0] == 1;
  const int scaleAt = wide ? 20 : 12;
  const int durationBytes = wide ? 8 : 4;
  if (fields.size() < scaleAt + 4 + durationBytes) return std::nullopt;
  const std::uint64_t scale = BigEndian(fields, scaleAt, 4);
  const std::uint64_t duration = BigEndian(fields, scaleAt + 4, durationBytes);
  // An unknown duration is written as all ones.
  const std::uint64_t unknown = wide ? std::numeric_limits<std::uint64_t>::max() : 0xFFFFFFFFu;
  if (scale == 0 || duration == unknown) return std::nullopt;
  if (duration / scale >
      static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max() / 1000))
    return std::nullopt;
  return static_cast<std::int64_t>(duration / scale * 1000 + duration % scale * 1000 / scale);
}
