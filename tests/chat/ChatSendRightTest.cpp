// The send right of a conversation window alone: a barred receiver of a one-to-one or
// multi-person conversation is named in the notice written to the view (a message's or files'
// wording, the failed work named where one is), the send is barred only when nobody is left,
// the receivers still allowed are kept, and a public group is never barred here.

#include <gtest/gtest.h>

#include <set>

#include "ChatConversation.h"
#include "ChatSendRight.h"
#include "KnownPeople.h"
#include "RestrictionState.h"

namespace {

using namespace RestrictionState;

class ChatSendRightTest : public ::testing::Test {
 protected:
  ~ChatSendRightTest() override { Clear(); }
  static void Clear() {
    for (int kind = 1; kind <= 4; ++kind)
      ReplaceSet(kind, {});
  }
  KnownPeople m_people;
};

TEST_F(ChatSendRightTest, BarredReceiversAreToldAndTheSendGoesOnlyWhileOneIsLeft) {
  struct Case {
    const char* what;
    ChatKind kind;
    int restriction;
    std::set<std::uint32_t> barred;
    bool forFiles;
    QString failedWork;
    bool sendBarred;
    std::vector<std::int32_t> allowed;
    QStringList lines;
  };
  const Case cases[] = {
      {"nobody barred", ChatKind::OneToOne, kMessagePersons, {}, false, {}, false, {kBob}, {}},
      {"the peer barred",
       ChatKind::OneToOne,
       kMessagePersons,
       {kBob},
       false,
       {},
       true,
       {},
       {QStringLiteral("您被禁止发送信息给bob，详情请咨询管理员！\r\n")}},
      {"the peer barred for a call",
       ChatKind::OneToOne,
       kMessagePersons,
       {kBob},
       false,
       QStringLiteral("语音操作失败"),
       true,
       {},
       {QStringLiteral("您被禁止发送信息给bob，语音操作失败，详情请咨询管理员！\r\n")}},
      {"the peer barred from files",
       ChatKind::OneToOne,
       kFilePersons,
       {kBob},
       true,
       {},
       true,
       {},
       {QStringLiteral("您被禁止发送文件给bob，详情请咨询管理员！\r\n")}},
      {"files barred, a message sent",
       ChatKind::OneToOne,
       kFilePersons,
       {kBob},
       false,
       {},
       false,
       {kBob},
       {}},
      {"one member barred",
       ChatKind::MultiPerson,
       kMessagePersons,
       {kBob},
       false,
       {},
       false,
       {kCarol},
       {QStringLiteral("您被禁止发送信息给bob，详情请咨询管理员！\r\n")}},
      {"a public group", ChatKind::PublicGroup, kMessagePersons, {0}, false, {}, false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Clear();
    ReplaceSet(c.restriction, c.barred);
    ChatConversation chat(c.kind, kAlice);
    chat.SetPeer(kBob);
    chat.SetMemberIds({kBob, 77, kBob, kCarol});
    QStringList lines;
    ChatSendRight right(chat, [&](const QString& line) { lines << line; });
    EXPECT_EQ(right.Barred(c.forFiles, c.failedWork), c.sendBarred);
    EXPECT_EQ(right.Allowed(), c.allowed);
    EXPECT_EQ(lines, c.lines);
    // The notice kept is the plain one.
    if (!c.lines.isEmpty()) {
      EXPECT_TRUE(right.Notice().startsWith(QStringLiteral("您被禁止发送")));
    }
  }
}

}  // namespace
