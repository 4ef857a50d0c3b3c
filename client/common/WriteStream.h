#pragma once
// A growable memory buffer into which requests are serialised: big-endian 32-bit numbers,
// and byte blocks and UTF-8 texts preceded by their 32-bit byte count. The buffer doubles when
// a write does not fit; a write whose growth fails is skipped.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include <QByteArray>

class CWriteStream {
 public:
  explicit CWriteStream(std::size_t capacity);
  CWriteStream(const CWriteStream&) = delete;
  CWriteStream& operator=(const CWriteStream&) = delete;

  void WriteU32(std::uint32_t value);
  // The count, then the bytes when there are any.
  void WriteBytes(std::uint32_t count, const void* bytes);
  // The text's UTF-8 form as a byte block.
  void WriteString(const QString& text);
  // Makes room for count × size more bytes, doubling the capacity; false when the memory
  // cannot be had (the stream keeps its buffer).
  bool Grow(std::size_t count, std::size_t size);

  const char* Data() const { return m_begin.get(); }
  std::size_t Size() const { return m_size; }
  std::size_t Capacity() const { return m_capacity; }

 private:
  bool Fits(std::size_t count) const { return m_capacity - m_size >= count; }

  std::unique_ptr<char[]> m_begin;
  std::size_t m_size = 0;
  std::size_t m_capacity;
};

// Writes the text's UTF-8 byte count (32-bit big-endian) and bytes; false when the write
// failed.
bool WriteUtf8String(const QString& text, std::FILE* file);
// Reads the file from its current position to its end; returns the number of bytes read.
std::int64_t ReadWholeFile(std::FILE* file, QByteArray& buffer);
