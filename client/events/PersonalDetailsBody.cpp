/*
 * Serialises the user's own details into one growing byte vector. BuildPersonalDetailsBody appends
 * the fields in a fixed order through PutU32 and PutText; as no field carries a tag, a reader can
 * tell them apart by position only.
 */
#include "PersonalDetailsBody.h"

#include "ByteOrder.h"
#include "ContactInfo.h"

namespace {

void PutU32(std::vector<std::uint8_t>& body, std::uint32_t value) {
  const std::size_t at = body.size();
  body.resize(at + 4);
  // data() is taken after the resize, which may move the buffer.
  StoreU32BE(body.data() + at, value);
}

void PutText(std::vector<std::uint8_t>& body, const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  // Counts bytes, not characters: "é" is written as 00 00 00 02 C3 A9, and an empty text as four
  // zero bytes.
  PutU32(body, static_cast<std::uint32_t>(utf8.size()));
  body.insert(body.end(), utf8.begin(), utf8.end());
}

}  // namespace

std::vector<std::uint8_t> BuildPersonalDetailsBody(std::uint32_t transactionId,
                                                   const ContactInfo& own,
                                                   const QString& signature) {
  std::vector<std::uint8_t> body;
  PutU32(body, transactionId);
  PutU32(body, static_cast<std::uint32_t>(own.m_nId));
  PutText(body, own.m_strName);
  PutText(body, own.m_strRealName);
  PutText(body, signature);
  PutU32(body, static_cast<std::uint32_t>(own.m_nAvatar));
  const auto sex = static_cast<std::uint16_t>(own.m_nSex);
  // High byte first: 1 becomes 00 01.
  body.push_back(static_cast<std::uint8_t>(sex >> 8));
  body.push_back(static_cast<std::uint8_t>(sex));
  PutText(body, own.m_strEmail);
  PutText(body, own.m_strMobile);
  PutText(body, own.m_strTel);
  return body;
}
