/*
 * Walks a received body with one cursor and one count of bytes left, and latches failure in m_ok,
 * so a caller may read several fields and check once at the end.
 */
#include "AppReader.h"

#include "FieldRoutines.h"

AppReader::AppReader(const InboundPacket& answer)
    : m_cursor(answer.Body()), m_remaining(answer.BodySize()) {}

bool AppReader::U32(std::uint32_t& out) {
  out = 0;
  // The && skips ReadU32 after a failure, so the cursor stays put and out stays 0.
  m_ok = m_ok && ReadU32(out, m_remaining, m_cursor);
  return m_ok;
}

bool AppReader::I32(std::int32_t& out) {
  std::uint32_t value = 0;
  U32(value);
  out = static_cast<std::int32_t>(value);
  return m_ok;
}

bool AppReader::Skip(std::size_t count) {
  std::uint32_t ignored = 0;
  for (std::size_t i = 0; i < count && m_ok; ++i)
    U32(ignored);
  return m_ok;
}

bool AppReader::Text(QString& out, bool emptyAllowed) {
  out.clear();
  std::uint32_t count = 0;
  if (!U32(count)) return false;
  if (count == 0) {
    // A refused empty text also fails the later reads.
    m_ok = emptyAllowed;
    return m_ok;
  }
  m_ok = AppChannel::ReadUtf8Field(count, m_cursor, m_remaining, out);
  return m_ok;
}

bool AppChannel::ReadUtf8Field(std::size_t count, const std::uint8_t*& cursor,
                               std::size_t& remaining, QString& out) {
  out.clear();
  if (count == 0 || count > remaining) return false;
  return ::ReadUtf8Field(count, cursor, remaining, out);
}
