// Conversations with several people between alice's own windows (the in-process client) and
// bob and carol as raw sessions of the stand-in service. Alice starts a conversation with bob
// and carol and writes in its window: both get her message; theirs reach her open window and
// her log, and when carol leaves, alice's window says so with carol's name. In the public
// group "All hands" alice's message reaches its members and bob's reaches her window, while
// her message to "Platform team", of which she is no member, reaches nobody. From the window's
// member menu alice makes bob an administrator and then hands him the group: the service
// agrees, and her window shows bob as the owner and her as an administrator.

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

#include "ByteOrder.h"
#include "ChatCommands.h"
#include "ChatDlg.h"
#include "ChatElementIds.h"
#include "ChatMenus.h"
#include "ChatPeople.h"
#include "ChatPublicGroup.h"
#include "CommandNumbers.h"
#include "ContactSettings.h"
#include "ContactStatements.h"
#include "ContactStore.h"
#include "GroupRequests.h"
#include "IncomingExchange.h"
#include "MultiChatRecords.h"
#include "ParticipantRows.h"
#include "PeopleDirectory.h"
#include "PublicGroupCommands.h"
#include "QueuedRequests.h"
#include "RawSession.h"
#include "RecordingPaneDialogs.h"
#include "RecvThread.h"
#include "RichEditCtrlEx.h"
#include "SkinTestSupport.h"
#include "UserSetup.h"
#include "contactviews/panes/PublicGroupList.h"

namespace {

constexpr std::int32_t kAlice = 1001;
constexpr std::int32_t kBob = 1002;
constexpr std::int32_t kCarol = 1003;
constexpr std::uint32_t kAllHands = 10001;
constexpr std::uint32_t kPlatformTeam = 10002;
constexpr int kAnswerMs = 10000;

// The chat body inside a relayed live copy: after the message id (8 bytes) and the time.
constexpr std::size_t kLiveBody = 12;

// What a relayed chat message says: its kind, sender, receivers and text.
struct Relayed {
  std::uint32_t kind = 0;
  std::uint32_t sender = 0;
  std::vector<std::uint32_t> receivers;
  QString text;
};

std::optional<Relayed> ReadRelayed(const InboundPacket& packet) {
  const std::uint8_t* body = packet.Body() + kLiveBody;
  std::size_t size = packet.BodySize();
  if (size < kLiveBody + 12) return std::nullopt;
  size -= kLiveBody;
  Relayed read;
  read.kind = LoadU32BE(body);
  read.sender = LoadU32BE(body + 4);
  const std::uint32_t count = LoadU32BE(body + 8);
  std::size_t at = 12;
  if (count > (size - at) / 4) return std::nullopt;
  for (std::uint32_t i = 0; i < count; ++i, at += 4)
    read.receivers.push_back(LoadU32BE(body + at));
  // The picture count, then the font record with its length, then the text with its length.
  if (size - at < 8) return std::nullopt;
  at += 4;
  const std::uint32_t fontSize = LoadU32BE(body + at);
  at += 4;
  if (fontSize > size - at || size - at - fontSize < 4) return std::nullopt;
  at += fontSize;
  const std::uint32_t textSize = LoadU32BE(body + at);
  at += 4;
  if (textSize > size - at) return std::nullopt;
  read.text =
      QString::fromUtf8(reinterpret_cast<const char*>(body + at), static_cast<qsizetype>(textSize));
  return read;
}

// The next chat message the session receives, read.
std::optional<Relayed> NextChat(RawSession& session) {
  const auto packet = session.Receive(CMDG_CHAT, kAnswerMs);
  return packet ? ReadRelayed(*packet) : std::nullopt;
}

ContactInfo Colleague(std::int32_t id, const QString& name) {
  ContactInfo info;
  info.m_nId = id;
  info.m_nType = 2;
  info.m_strName = name;
  info.m_nState = 2;
  return info;
}

class GroupConversationExchange : public IncomingExchange {
 protected:
  void SetUp() override {
    IncomingExchange::SetUp();
    m_saved = UserSetup::Instance();
    UserSetup::Instance().pop = 0;
    m_host.ownId = kAlice;
    // The windows, the presenter and the pane know bob and carol by the same names.
    m_people.Add(kBob, QStringLiteral("bob"), 2);
    m_people.Add(kCarol, QStringLiteral("carol"), 2);
    m_store.OwnRecord() = Colleague(kAlice, QStringLiteral("alice"));
    m_store.PutCached(Colleague(kBob, QStringLiteral("bob")));
    m_store.PutCached(Colleague(kCarol, QStringLiteral("carol")));
    m_main->window().AcceptRecord(kMsgReceivedMessage);
    m_main->window().AcceptRecord(kMsgMultiChatMemberLeft);
  }
  void TearDown() override {
    UserSetup::Instance() = m_saved;
    IncomingExchange::TearDown();
  }

  // Types the text into the window's input box and presses its send button.
  static void Write(CChatDlg* window, const QString& text) {
    window->InputBox()->setPlainText(text);
    window->OnControlClick(ChatElement::kSend);
  }
  static QString Shown(CChatDlg* window) {
    return window->History() ? window->History()->document()->toPlainText() : QString();
  }
  // Waits until the client posted the group packets (the answer first, then the number of
  // notices) and hands them to the group routines in that order, as the main window does.
  bool ApplyAnswerAndNotices(std::size_t notices) {
    auto count = [this] {
      std::size_t n = 0;
      for (const RecordedMessage& m : m_main->window().Messages())
        n += m.message == kMsgGroupPacket && m.wParam == CMDG_GROUP_LEVEL_CHANGED ? 1 : 0;
      return n;
    };
    if (!m_main->window().WaitFor(kMsgGroupPacket, CMDG_GROUP_SET_LEVEL_ANSWER, kAnswerMs) ||
        !WaitUntil([&] { return count() >= notices; }, kAnswerMs))
      return false;
    const std::vector<RecordedMessage> posted = m_main->window().Messages();
    m_main->window().Clear();
    for (const WPARAM command :
         {WPARAM{CMDG_GROUP_SET_LEVEL_ANSWER}, WPARAM{CMDG_GROUP_LEVEL_CHANGED}}) {
      for (const RecordedMessage& m : posted)
        if (m.message == kMsgGroupPacket && m.wParam == command)
          HandleGroupPacket(static_cast<std::uint16_t>(command), PacketCopy{m.bytes}, 0);
    }
    return true;
  }
  // Alice's stored public groups, as the service lists them after she signed in.
  bool LoadPublicGroups() {
    m_main->window().Clear();
    RequestPublicGroups({}, 0);
    const auto list = m_main->window().WaitFor(kMsgGroupPacket, CMDG_PUBLIC_GROUPS, kAnswerMs);
    if (!list) return false;
    HandleGroupPacket(CMDG_PUBLIC_GROUPS, PacketCopy{list->bytes}, 0);
    m_main->window().Clear();
    return true;
  }
  // The start of a participant's row as the window shows it, where the level mark sits.
  static QImage RowStart(CChatDlg* window, std::int32_t id) {
    QRect row;
    if (!window->People().MemberList()->GetItemRect(ParticipantItem(window, id), &row, false))
      return {};
    const QImage shot = Grab(window);
    const QPoint at = window->People().MemberList()->mapTo(window, row.topLeft());
    return shot.copy(QRect(at, QSize(48, row.height())));
  }
  CChatDlg* OpenPublicGroup(std::uint32_t sid) {
    return m_chat.Window(
        m_incoming.windows.OpenGroupChat(0, static_cast<std::int32_t>(sid), {}, false));
  }

  UserSetup m_saved;
  PeopleDirectory m_people{kAlice, QStringLiteral("alice")};
  CContactStore m_store;
  RecordingPaneDialogs m_dialogs;
};

}  // namespace

TEST_F(GroupConversationExchange, AlicesConversationWithBobAndCarolCarriesEveryonesMessages) {
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  RawSession bob(m_service->LoginPort(), "bob@demo.pelquardo");
  RawSession carol(m_service->LoginPort(), "carol@demo.pelquardo");
  ASSERT_TRUE(bob.SignedIn());
  ASSERT_TRUE(carol.SignedIn());

  // Alice starts the conversation with both and writes first: the service learns it from her
  // message, and each of them gets it.
  CChatDlg* window = m_chat.Window(m_incoming.windows.StartMultiChat(false, {kBob, kCarol}));
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->Conversation().State().created);
  const std::int32_t chatId = window->Conversation().ChatId();
  Write(window, QStringLiteral("下午三点开会"));
  EXPECT_TRUE(window->InputBox()->toPlainText().isEmpty());
  for (RawSession* peer : {&bob, &carol}) {
    const auto got = NextChat(*peer);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->kind, 2u);
    EXPECT_EQ(got->sender, static_cast<std::uint32_t>(kAlice));
    ASSERT_GE(got->receivers.size(), 2u);
    EXPECT_EQ(got->receivers[0], static_cast<std::uint32_t>(kAlice));
    EXPECT_EQ(got->receivers[1], static_cast<std::uint32_t>(chatId));
    EXPECT_EQ(got->text, QStringLiteral("下午三点开会"));
  }

  // Bob and carol answer into the same conversation: each answer reaches the other of them,
  // alice's open window shows both in order, and her log keeps the three messages.
  const std::uint32_t conversation[] = {kAlice, static_cast<std::uint32_t>(chatId)};
  struct Answer {
    RawSession* from;
    std::int32_t sender;
    RawSession* to;
    std::int32_t other;
    const char* text;
  };
  const Answer answers[] = {{&bob, kBob, &carol, kCarol, "收到"},
                            {&carol, kCarol, &bob, kBob, "我晚十分钟"}};
  for (const Answer& answer : answers) {
    SCOPED_TRACE(answer.text);
    answer.from->Send(CMDG_CHAT, ChatBody(2, static_cast<std::uint32_t>(answer.sender),
                                          {conversation[0], conversation[1], kAlice,
                                           static_cast<std::uint32_t>(answer.other)},
                                          QString::fromUtf8(answer.text)));
    ASSERT_TRUE(RouteReceived());
    const auto relayed = NextChat(*answer.to);
    ASSERT_TRUE(relayed);
    EXPECT_EQ(relayed->sender, static_cast<std::uint32_t>(answer.sender));
    EXPECT_EQ(relayed->text, QString::fromUtf8(answer.text));
  }
  const QString shown = Shown(window);
  const qsizetype first = shown.indexOf(QStringLiteral("下午三点开会"));
  const qsizetype second = shown.indexOf(QStringLiteral("收到"));
  const qsizetype third = shown.indexOf(QStringLiteral("我晚十分钟"));
  EXPECT_GE(first, 0) << shown.toStdString();
  EXPECT_GT(second, first) << shown.toStdString();
  EXPECT_GT(third, second) << shown.toStdString();
  const QString logged =
      QStringLiteral(
          "select count(*) from multilogatt a join multilog m on a.multilog_id=m.id "
          "where m.create_id=1001 and m.chat_id=%1")
          .arg(chatId);
  EXPECT_EQ(Count(logged), 3);
  EXPECT_EQ(Count(QStringLiteral("select count(*) from multilog where create_id=1001")), 1);

  // Carol leaves: alice's window names her and lists bob alone.
  carol.Send(CMDG_MULTICHAT_LEAVE, BigEndian({conversation[0], conversation[1], 1, kCarol}));
  ASSERT_TRUE(RouteRecord(kMsgMultiChatMemberLeft));
  const QTextDocument* document = window->History()->document();
  EXPECT_EQ(document->lastBlock().text().trimmed(), QStringLiteral("carol 退出了本次会话"))
      << Shown(window).toStdString();
  EXPECT_EQ(window->Conversation().Members(), std::vector<std::int32_t>{kBob});
  // The line is painted in its notice colour.
  ShowActive(window);
  QTextCursor notice(document->lastBlock());
  notice.movePosition(QTextCursor::NextCharacter);
  const QColor ink = notice.charFormat().foreground().color();
  EXPECT_NE(ink, QColor(Qt::black));
  const QImage shot = Grab(window);
  SaveScreenshot(shot, QStringLiteral("ChatDlg-multi-person-carol-left"));
  const QWidget* view = window->History()->viewport();
  EXPECT_TRUE(HasInk(shot, QRect(view->mapTo(window, QPoint(0, 0)), view->size()), ink));
  const auto told = bob.Receive(CMDG_MULTICHAT_LEAVE, kAnswerMs);
  ASSERT_TRUE(told);
  ASSERT_GE(told->BodySize(), 24u);
  EXPECT_EQ(LoadU32BE(told->Body() + 20), static_cast<std::uint32_t>(kCarol));
  // Her next message goes to bob alone.
  Write(window, QStringLiteral("那就三点十分"));
  const auto next = NextChat(bob);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->text, QStringLiteral("那就三点十分"));
  EXPECT_EQ(std::count(next->receivers.begin(), next->receivers.end(),
                       static_cast<std::uint32_t>(kCarol)),
            0);
}

TEST_F(GroupConversationExchange, AllHandsCarriesMessagesBothWaysAndPlatformTeamRefusesAlice) {
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  RawSession bob(m_service->LoginPort(), "bob@demo.pelquardo");
  RawSession carol(m_service->LoginPort(), "carol@demo.pelquardo");
  ASSERT_TRUE(bob.SignedIn());
  ASSERT_TRUE(carol.SignedIn());
  ASSERT_TRUE(LoadPublicGroups());
  m_incoming.groups.insert(kAllHands);
  UserSetup::Instance().voiceOn = 1;
  UserSetup::Instance().msgOpen = 1;
  UserSetup::Instance().msgPath = QStringLiteral("/sounds/msg.wav");

  CChatDlg* allHands = OpenPublicGroup(kAllHands);
  ASSERT_NE(allHands, nullptr);
  ASSERT_TRUE(allHands->Conversation().State().created);
  Write(allHands, QStringLiteral("全员大会改到周五"));
  for (RawSession* member : {&bob, &carol}) {
    const auto got = NextChat(*member);
    ASSERT_TRUE(got);
    // Addressed as the window addresses every conversation of several people: kind 2, the
    // creator (0 for a public group) and the group's number first.
    EXPECT_EQ(got->kind, 2u);
    ASSERT_GE(got->receivers.size(), 2u);
    EXPECT_EQ(got->receivers[0], 0u);
    EXPECT_EQ(got->receivers[1], kAllHands);
    EXPECT_EQ(got->text, QStringLiteral("全员大会改到周五"));
  }

  // Bob's client addresses the group the same way.
  bob.Send(CMDG_CHAT,
           ChatBody(2, kBob, {0, kAllHands, kAlice, kCarol}, QStringLiteral("周五可以")));
  ASSERT_TRUE(RouteReceived());
  const auto toCarol = NextChat(carol);
  ASSERT_TRUE(toCarol);
  EXPECT_EQ(toCarol->text, QStringLiteral("周五可以"));
  const QString shown = Shown(allHands);
  EXPECT_GT(shown.indexOf(QStringLiteral("周五可以")),
            shown.indexOf(QStringLiteral("全员大会改到周五")))
      << shown.toStdString();
  EXPECT_EQ(Count(QStringLiteral("select count(*) from multilogatt a join multilog m on "
                                 "a.multilog_id=m.id where m.create_id=0 and m.chat_id=10001")),
            2);
  // Taken as the group's message: the group's recent row, the message sound; once the group is
  // muted, no sound.
  ASSERT_FALSE(m_incoming.recent.empty());
  EXPECT_EQ(m_incoming.recent.back().type, 2);
  const std::size_t sounds = m_sound.played.size();
  EXPECT_EQ(sounds, 1u);
  NoHintList(1).push_back(kAllHands);
  bob.Send(CMDG_CHAT, ChatBody(2, kBob, {0, kAllHands, kAlice, kCarol}, QStringLiteral("静音后")));
  ASSERT_TRUE(RouteReceived());
  NoHintList(1).clear();
  ASSERT_TRUE(NextChat(carol));
  EXPECT_EQ(m_sound.played.size(), sounds);
  EXPECT_TRUE(Shown(allHands).contains(QStringLiteral("静音后")));

  // Alice manages "Platform team" but is none of its members: her message there reaches
  // neither bob nor carol, who are. Her next message to "All hands" is the next each gets.
  CChatDlg* platform = OpenPublicGroup(kPlatformTeam);
  ASSERT_NE(platform, nullptr);
  Write(platform, QStringLiteral("越权消息"));
  Write(allHands, QStringLiteral("会议室 301"));
  for (RawSession* member : {&bob, &carol}) {
    const auto got = NextChat(*member);
    ASSERT_TRUE(got);
    ASSERT_GE(got->receivers.size(), 2u);
    EXPECT_EQ(got->receivers[1], kAllHands);
    EXPECT_EQ(got->text, QStringLiteral("会议室 301"));
  }
}

TEST_F(GroupConversationExchange, AliceHandsAllHandsToBobAndStaysAnAdministrator) {
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  RawSession bob(m_service->LoginPort(), "bob@demo.pelquardo");
  ASSERT_TRUE(bob.SignedIn());
  ASSERT_TRUE(LoadPublicGroups());
  CPublicGroupList pane(m_store, m_dialogs);
  pane.Build();
  CChatDlg* window = OpenPublicGroup(kAllHands);
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(ParticipantLevels(window)[kAlice], 1);
  ASSERT_EQ(ParticipantLevels(window)[kBob], 3);
  ShowActive(window);
  const QImage ownerRow = RowStart(window, kAlice);
  ASSERT_FALSE(ownerRow.isNull());

  // From the member menu on bob: first an administrator, then the owner. Each goes to the
  // service, whose answer and notices come back to alice's client.
  struct Step {
    const char* what;
    UINT command;
    std::size_t notices;
    int aliceLevel;
    int bobLevel;
    std::uint16_t bobToldLevel;
  };
  const Step steps[] = {
      {"bob an administrator", 40093, 1, 1, 2, 2},
      {"bob the owner", 40091, 2, 2, 1, 1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    m_main->window().Clear();
    const HTREEITEM item = ParticipantItem(window, kBob);
    ASSERT_NE(item, HTREEITEM{});
    window->People().MemberList()->SelectItem(item);
    EXPECT_TRUE(window->Commands().OnCommand(step.command));
    ASSERT_TRUE(ApplyAnswerAndNotices(step.notices));
    EXPECT_TRUE(pane.Records().IsIdle(window->Conversation().GroupFields().localId));
    EXPECT_EQ(ParticipantLevels(window)[kAlice], step.aliceLevel);
    EXPECT_EQ(ParticipantLevels(window)[kBob], step.bobLevel);
    const auto told = bob.Receive(CMDG_GROUP_LEVEL_CHANGED, kAnswerMs);
    ASSERT_TRUE(told);
    EXPECT_EQ(LoadU32BE(told->Data() + 20), static_cast<std::uint32_t>(kBob));
    EXPECT_EQ(LoadU16BE(told->Data() + 24), step.bobToldLevel);
  }
  // The service counts alice an administrator now, and her window agrees: the owner is bob,
  // and her group-settings button stays enabled.
  const auto aliceTold = bob.Receive(CMDG_GROUP_LEVEL_CHANGED, kAnswerMs);
  ASSERT_TRUE(aliceTold);
  EXPECT_EQ(LoadU32BE(aliceTold->Data() + 20), static_cast<std::uint32_t>(kAlice));
  EXPECT_EQ(LoadU16BE(aliceTold->Data() + 24), 2);
  EXPECT_EQ(window->Conversation().GroupFields().master, kBob);
  EXPECT_EQ(window->People().PublicGroup().OwnGroupLevel(), ChatMenus::kAdministrator);
  EXPECT_TRUE(window->Element(ChatElement::kGroupSettings)->m_bEnabled);
  // Her row wears the administrator's mark in place of the owner's.
  window->People().MemberList()->SelectItem(ParticipantItem(window, kCarol));
  const QImage adminRow = RowStart(window, kAlice);
  EXPECT_EQ(adminRow.size(), ownerRow.size());
  EXPECT_NE(adminRow, ownerRow);
  SaveScreenshot(Grab(window), QStringLiteral("ChatDlg-group-handed-over"));
  PublicGroupInfo stored;
  ASSERT_TRUE(GetPublicGroupBySid(static_cast<std::int32_t>(kAllHands), stored));
  EXPECT_EQ(stored.master, static_cast<std::uint32_t>(kBob));
  EXPECT_NE(stored.update_time, 0u);
}
