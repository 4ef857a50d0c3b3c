// The caption of each kind of conversation and the rewriting of notice lines.

#include <gtest/gtest.h>

#include "ChatTexts.h"

namespace {

// Phone state and signature default to 0 and empty, so a case spells them out only where they
// affect the caption. The texts are decoded from UTF-8 because some cases use Chinese names.
ContactInfo Person(std::int32_t id, const char* name, int state, int phone = 0,
                   const char* signature = "") {
  ContactInfo c;
  c.m_nId = id;
  c.m_nType = 2;
  c.m_strName = QString::fromUtf8(name);
  c.m_strDescription = QString::fromUtf8(signature);
  c.m_nState = state;
  c.m_nPhoneState = phone;
  return c;
}

// For a single peer, state 2 reads as online, 1 as away, and 0 as offline unless the phone state
// is 2. A peer missing from the people, such as 9, is captioned by its id. A visitor's signature
// goes in front with the name in brackets, and the status stays empty. For the public group a
// count of 22 gives 21 in the title, while the window text is the bare name.
TEST(ChatTexts, CaptionOfEachKind) {
  const ContactInfo own = Person(1, "alice", 2);
  struct Case {
    ChatCaptionFacts facts;
    const char* windowText;
    const char* title;
    const char* status;
  } cases[] = {
      {{ChatKind::OneToOne, 5, {Person(5, "bob", 2), own}}, "bob", "bob", "[在线]"},
      {{ChatKind::OneToOne, 5, {Person(5, "bob", 1), own}}, "bob", "bob", "[离开]"},
      {{ChatKind::OneToOne, 5, {Person(5, "bob", 0, 2), own}}, "bob", "bob", "[手机在线]"},
      {{ChatKind::OneToOne, 5, {Person(5, "bob", 0), own}}, "bob", "bob", "[离线]"},
      {{ChatKind::OneToOne, 5, {Person(5, "bob", -1), own}}, "bob", "bob", "[离线]"},
      {{ChatKind::OneToOne, 9, {own}}, "9", "9", "[离线]"},
      {{ChatKind::Visitor, 5, {Person(5, "访客1", 2, 0, "上海"), own}},
       "上海(访客1)",
       "上海(访客1)",
       ""},
      {{ChatKind::Visitor, 5, {Person(5, "访客1", 2), own}}, "访客1", "访客1", ""},
      {{ChatKind::Visitor, 9, {own}}, "9", "9", ""},
      // Two members online, one away, and the user online: the own record counts; a phone
      // online counts as online unless the person is away.
      {{ChatKind::MultiPerson,
        0,
        {Person(2, "b", 2), Person(3, "c", 0, 2), Person(4, "d", 1, 2), own}},
       "多人对话(4人)",
       "多人对话(4人)",
       "[在线:3 离开:1 离线:0]"},
      {{ChatKind::MultiPerson, 0, {Person(2, "b", 0), Person(3, "c", -1), own}},
       "多人对话(3人)",
       "多人对话(3人)",
       "[在线:1 离开:0 离线:2]"},
      {{ChatKind::PublicGroup, 0, {}, QStringLiteral("研发部"), 22, 1234567},
       "研发部",
       "研发部(21人)",
       "群号：1234567"},
  };
  for (const Case& c : cases) {
    const ChatCaption caption = MakeChatCaption(c.facts);
    EXPECT_EQ(caption.windowText, QString::fromUtf8(c.windowText));
    EXPECT_EQ(caption.title, QString::fromUtf8(c.title));
    EXPECT_EQ(caption.status, QString::fromUtf8(c.status));
  }
}

// Line ends are converted only if the text holds no \r\n yet. The request to open the window is
// cut only when a line end follows it: the invitation then keeps a full stop, the meeting room
// notice does not, and the same invitation without a line end passes unchanged.
TEST(ChatTexts, NoticeTextsAreRewritten) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"a\nb\n", "a\r\nb\r\n"},
      {"a\r\nb\n", "a\r\nb\n"},  // a text with a \r\n keeps its other line ends
      {"对方向您发送语音邀请，请打开会话窗口进行操作。\n", "对方向您发送语音邀请。\r\n"},
      {"对方向您发送语音邀请，请打开会话窗口进行操作。",
       "对方向您发送语音邀请，请打开会话窗口进行操作。"},
      {"bob创建了语音会议室，请打开会话窗口进行操作。\r\n", "bob创建了语音会议室\r\n"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NormalizeNoticeText(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
  }
}

}  // namespace
