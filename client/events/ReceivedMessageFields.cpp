/*
 * Decodes a received message's raw bytes and texts into plain values without changing the message.
 * The font readers test the record's length before they index into it, so a message with a missing
 * or short record yields false or the plain style. StyleOf relies on U32At for the two four-byte
 * numbers.
 */
#include "ReceivedMessageFields.h"

#include "FontStyle.h"
#include "MessageText.h"
#include "ReceivedIds.h"
#include "ReceivedMessage.h"
#include "SessionPaths.h"

namespace {

// The font record: byte 0 the automatic-reply flag, bytes 1 to 4 the flags, the colour at 8,
// the face name (32 UTF-16 units) at 12, the height at 76; little-endian.
constexpr std::size_t kFontRecordSize = 80;

// Has no bounds check: the caller makes sure that offset + 3 lies inside the record. Bytes 2C 01
// 00 00 give 300.
std::uint32_t U32At(const std::vector<std::uint8_t>& font, std::size_t offset) {
  return static_cast<std::uint32_t>(font[offset]) | (std::uint32_t{font[offset + 1]} << 8) |
         (std::uint32_t{font[offset + 2]} << 16) | (std::uint32_t{font[offset + 3]} << 24);
}

}  // namespace

std::int32_t SenderIdOf(const ReceivedMessage& message) {
  // Text that is not a number gives 0.
  return message.sender.toInt();
}

std::int64_t ServerIdOf(const ReceivedMessage& message) {
  return MessageIdFromBytes(message.messageId.data());
}

bool HasFontRecord(const ReceivedMessage& message) {
  return message.font.size() >= kFontRecordSize;
}

bool IsMarkedAutoReply(const ReceivedMessage& message) {
  return HasFontRecord(message) && message.font[0] != 0;
}

bool IsAutoReply(const ReceivedMessage& message) {
  return message.font.size() >= kFontRecordSize && message.font[0] == 1;
}

QString StyleOf(const ReceivedMessage& message) {
  const std::vector<std::uint8_t>& font = message.font;
  if (font.size() < kFontRecordSize)
    return MakeFontStyleString(false, false, false, false, 200, 0, QStringLiteral("宋体"));
  QString face;
  // Stops at the first zero unit or after 32 units, so a name filling the field needs no
  // terminator. Bytes 8B 5B give U+5B8B.
  for (std::size_t i = 12; i + 1 < 76; i += 2) {
    const char16_t unit = static_cast<char16_t>(font[i] | (font[i + 1] << 8));
    if (unit == 0) break;
    face.append(QChar(unit));
  }
  return MakeFontStyleString(font[1] != 0, font[2] != 0, font[3] != 0, font[4] != 0,
                             static_cast<int>(U32At(font, 76)), U32At(font, 8), face);
}

QString LogTextOf(const QString& text, std::int32_t pictureOwner) {
  return ConvertInsPicTags(SessionPaths::UserFolder() + QStringLiteral("/recvpic"),
                           EscapeTypedPictureTags(text), pictureOwner);
}
