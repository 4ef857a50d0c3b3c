// The fields of a received message as the message box reads them: the sender, the 64-bit
// server id from its eight little-endian bytes, the automatic-reply mark and the style string
// of the 80-byte font record.

#include <gtest/gtest.h>

#include "ReceivedMessage.h"
#include "ReceivedMessageFields.h"

namespace {

// A font record: the automatic-reply byte, the four flags, the colour, the face and the height.
std::vector<std::uint8_t> FontRecord(std::uint8_t autoReply, bool bold, bool underline,
                                     std::uint32_t colour, const QString& face,
                                     std::uint32_t height) {
  std::vector<std::uint8_t> font(81, 0);
  font[0] = autoReply;
  font[1] = bold ? 1 : 0;
  font[3] = underline ? 1 : 0;
  for (int i = 0; i < 4; ++i) {
    font[8 + i] = static_cast<std::uint8_t>(colour >> (8 * i));
    font[76 + i] = static_cast<std::uint8_t>(height >> (8 * i));
  }
  for (qsizetype i = 0; i < face.size() && i < 31; ++i) {
    font[12 + 2 * i] = static_cast<std::uint8_t>(face[i].unicode());
    font[13 + 2 * i] = static_cast<std::uint8_t>(face[i].unicode() >> 8);
  }
  return font;
}

}  // namespace

TEST(ReceivedMessageFields, TheMessageBoxReadsSenderServerIdAndStyle) {
  ReceivedMessage message;
  message.sender = QStringLiteral("4711");
  const std::uint64_t sid = 0x8877665544332211ULL;
  for (int i = 0; i < 8; ++i)
    message.messageId[i] = static_cast<std::uint8_t>(sid >> (8 * i));
  EXPECT_EQ(SenderIdOf(message), 4711);
  EXPECT_EQ(static_cast<std::uint64_t>(ServerIdOf(message)), sid);

  struct Case {
    std::vector<std::uint8_t> font;
    bool autoReply;
    const char16_t* style;
  };
  const Case cases[] = {
      {{}, false, u"0,0,0,0,200,0,宋体"},  // no font record
      {FontRecord(1, true, false, 0x0000ff, QStringLiteral("微软雅黑"), 180), true,
       u"1,0,0,0,180,255,微软雅黑"},
      {FontRecord(2, false, true, 26367, QStringLiteral("Arial"), 200), false,
       u"0,0,1,0,200,26367,Arial"},
      {std::vector<std::uint8_t>(40, 1), false, u"0,0,0,0,200,0,宋体"},  // cut short
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.style).toStdString());
    message.font = c.font;
    EXPECT_EQ(IsAutoReply(message), c.autoReply);
    EXPECT_EQ(StyleOf(message), QString::fromUtf16(c.style));
  }
}
