/*
 * Serialises values into memory or a file in the same length-prefixed layout, and reads the rest
 * of a file into a byte array. A write to the stream checks the free space, has Grow replace the
 * buffer when it is short, then copies and advances the size. A pointer taken from Data is
 * therefore stale after a growth.
 */
#include "WriteStream.h"

#include <cstring>
#include <new>

namespace {

// Most significant byte first, whatever the machine's byte order: 0x01020304 becomes 01 02 03 04.
void PutU32(char* out, std::uint32_t value) {
  out[0] = static_cast<char>(value >> 24);
  out[1] = static_cast<char>(value >> 16);
  out[2] = static_cast<char>(value >> 8);
  out[3] = static_cast<char>(value);
}

}  // namespace

CWriteStream::CWriteStream(std::size_t capacity)
    : m_begin(new char[capacity]), m_capacity(capacity) {}

void CWriteStream::WriteU32(std::uint32_t value) {
  if (!Fits(4) && !Grow(4, 1)) return;
  PutU32(m_begin.get() + m_size, value);
  m_size += 4;
}

void CWriteStream::WriteBytes(std::uint32_t count, const void* bytes) {
  WriteU32(count);
  if (!bytes || count == 0) return;
  if (!Fits(count) && !Grow(1, count)) return;
  std::memcpy(m_begin.get() + m_size, bytes, count);
  m_size += count;
}

void CWriteStream::WriteString(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  WriteBytes(static_cast<std::uint32_t>(utf8.size()), utf8.constData());
}

bool CWriteStream::Grow(std::size_t count, std::size_t size) {
  const std::size_t needed = count * size + m_size;
  // Doubling 0 would never end, hence the 1. With capacity 16, 10 bytes used and 30 more wanted,
  // needed is 40 and the capacity goes 16, 32, 64.
  std::size_t capacity = m_capacity == 0 ? 1 : m_capacity;
  while (capacity < needed)
    capacity *= 2;
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[capacity]);
  if (!buffer) return false;
  if (m_size > 0) std::memcpy(buffer.get(), m_begin.get(), m_size);
  m_begin = std::move(buffer);
  m_capacity = capacity;
  return true;
}

bool WriteUtf8String(const QString& text, std::FILE* file) {
  const QByteArray utf8 = text.toUtf8();
  char count[4];
  PutU32(count, static_cast<std::uint32_t>(utf8.size()));
  return std::fwrite(count, 1, 4, file) == 4 &&
         std::fwrite(utf8.constData(), 1, static_cast<std::size_t>(utf8.size()), file) ==
             static_cast<std::size_t>(utf8.size());
}

std::int64_t ReadWholeFile(std::FILE* file, QByteArray& buffer) {
  buffer.clear();
  const long position = std::ftell(file);
  if (position < 0 || std::fseek(file, 0, SEEK_END) != 0) return 0;
  const long size = std::ftell(file);
  if (size < 0 || std::fseek(file, position, SEEK_SET) != 0) return 0;
  if (size <= position) return 0;
  buffer.resize(size - position);
  const std::size_t got =
      std::fread(buffer.data(), 1, static_cast<std::size_t>(buffer.size()), file);
  // A read can deliver less than was measured, so the buffer is cut to what arrived.
  buffer.resize(static_cast<qsizetype>(got));
  return static_cast<std::int64_t>(got);
}
