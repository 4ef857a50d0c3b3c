/*
 * Appends fields to one growing byte vector and returns the body itself, so that calls chain.
 */
#include "AppBody.h"

#include "ByteOrder.h"

AppBody& AppBody::U32(std::uint32_t value) {
  std::uint8_t bytes[4];
  StoreU32BE(bytes, value);
  m_bytes.insert(m_bytes.end(), bytes, bytes + 4);
  return *this;
}

AppBody& AppBody::Text(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  // The count includes the NUL: "hi" gives 3, and the field takes 4 + 3 = 7 bytes.
  U32(static_cast<std::uint32_t>(utf8.size() + 1));
  m_bytes.insert(m_bytes.end(), utf8.begin(), utf8.end());
  m_bytes.push_back(0);
  return *this;
}

std::vector<std::uint8_t> AppBody::Numbers(std::initializer_list<std::uint32_t> values) {
  AppBody body;
  for (const std::uint32_t value : values)
    body.U32(value);
  return body.m_bytes;
}
