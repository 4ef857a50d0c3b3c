// A conversation window's activation, calls for attention, the visitor's typing strip and
// location messages: activating reports the conversation's newest stamp read once (215),
// attention is asked only by a window that is not in front and stopped only by the window that
// asked, the typing strip takes the bottom of the view, and a location of exactly four parts
// shows its line with the geocoder link, with or without the map picture.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextDocument>

#include "AppPaths.h"
#include "ChatAttention.h"
#include "ChatDlg.h"
#include "ChatLocations.h"
#include "ChatViewHost.h"
#include "ChatVisitorTyping.h"
#include "ChatWindowsForMainWindow.h"
#include "CombinedChatWnd.h"
#include "FakeWindowAttention.h"
#include "GeneratedSkin.h"
#include "GoogleMapInfo.h"
#include "KnownPeople.h"
#include "ProfileIni.h"
#include "ProxySettings.h"
#include "QueuedRequests.h"
#include "ReadMarks.h"
#include "RichEditCtrlEx.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"

namespace {

class ChatActivationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SendQueue.Clear();
    ASSERT_TRUE(QDir().mkpath(m_data.file(QStringLiteral("conf"))));
  }
  void TearDown() override { SendQueue.Clear(); }

  CChatDlg* Open(std::int32_t peer, bool hidden = false) {
    ChatDlgSetup setup;
    setup.ownId = kAlice;
    setup.peerId = peer;
    setup.isVisitor = peer == kVisitor;
    setup.hidden = hidden;
    return m_windows.Window(m_windows.CreateChatDlg(setup));
  }

  ScopedDataFolder m_data;
  GeneratedSkin m_skin;
  KnownPeople m_people;
  FakeWindowAttention m_attention;
  ChatWindowsForMainWindow m_windows;
};

// The read reports the window queued, each as the list it named.
std::vector<std::vector<std::uint8_t>> SentReadMarks() {
  std::vector<std::vector<std::uint8_t>> lists;
  for (const PacketBytes& packet : TakeQueuedPackets()) {
    const JoinedParts parts = JoinParts({packet});
    EXPECT_EQ(parts.command, CMDG_READ_MARKS);
    lists.push_back(parts.data);
  }
  return lists;
}

using Marks = std::vector<std::vector<std::uint8_t>>;

std::vector<std::uint8_t> ReadMark(std::uint32_t kind, std::uint32_t first, std::uint32_t second,
                                   std::int64_t sid) {
  const MessageBoxReference item{kind, 1, first, second, sid};
  return BuildReadMarks(std::span(&item, 1));
}

TEST_F(ChatActivationTest, TwoActivationsReportTheStampOnceAndANewerStampAgain) {
  m_people.stamps[{1, kBob, 0}] = 0x0000001200000034;
  CChatDlg* window = Open(kBob);
  ASSERT_NE(window, nullptr);
  ShowActive(window);
  EXPECT_EQ(SentReadMarks(), (Marks{ReadMark(1, kBob, 0, 0x0000001200000034)}));
  window->ViewHost().Attention().ReportMessagesRead();
  EXPECT_TRUE(SentReadMarks().empty());
  m_people.stamps[{1, kBob, 0}] = 0x0000001200000035;
  window->ViewHost().Attention().ReportMessagesRead();
  EXPECT_EQ(SentReadMarks(), (Marks{ReadMark(1, kBob, 0, 0x0000001200000035)}));
  EXPECT_TRUE(window->ViewHost().Attention().HasMessageStamp());
}

TEST_F(ChatActivationTest, ConversationsWithoutAStampReportNothingAndSessionsUseTheirOwnKey) {
  CChatDlg* carol = Open(kCarol);
  ASSERT_NE(carol, nullptr);
  carol->ViewHost().Attention().ReportMessagesRead();
  EXPECT_TRUE(SentReadMarks().empty());
  EXPECT_FALSE(carol->ViewHost().Attention().HasMessageStamp());

  m_people.stamps[{2, kBob, 9}] = 77;
  ChatDlgSetup setup;
  setup.ownId = kAlice;
  setup.multiPerson = true;
  setup.creatorId = kBob;
  setup.chatId = 9;
  setup.members = {kBob, 9, kBob, kCarol};
  CChatDlg* session = m_windows.Window(m_windows.CreateChatDlg(setup));
  ASSERT_NE(session, nullptr);
  session->ViewHost().Attention().ReportMessagesRead();
  EXPECT_EQ(SentReadMarks(), (Marks{ReadMark(2, kBob, 9, 77)}));
}

TEST_F(ChatActivationTest, OnlyAWindowBehindOthersAsksForAttentionAndOnlyItsOwnRequestStops) {
  CChatDlg* hidden = Open(kCarol, true);
  ASSERT_NE(hidden, nullptr);
  hidden->ViewHost().Attention().FlashForMessage(1);  // never shown: nothing
  EXPECT_TRUE(m_attention.calls.empty());

  CChatDlg* bob = Open(kBob);
  ASSERT_NE(bob, nullptr);
  ShowActive(bob);
  bob->ViewHost().Attention().FlashForMessage(1);  // in front: nothing
  EXPECT_TRUE(m_attention.calls.empty());

  CChatDlg* dave = Open(kDave);
  ASSERT_NE(dave, nullptr);
  ShowActive(dave);
  ASSERT_FALSE(bob->isActiveWindow());
  bob->ViewHost().Attention().FlashForMessage(0);  // no request of its own: nothing to stop
  EXPECT_TRUE(m_attention.calls.empty());
  bob->ViewHost().Attention().FlashForMessage(1);
  EXPECT_TRUE(bob->ViewHost().Attention().FlashFlag());
  bob->ViewHost().Attention().FlashForMessage(2);
  EXPECT_FALSE(bob->ViewHost().Attention().FlashFlag());
  using Call = FakeWindowAttention::Call;
  EXPECT_EQ(m_attention.calls, (std::vector<Call>{{bob, true}, {bob, false}}));

  // A message through the main window's call asks too; activating the window clears the mark.
  m_windows.FlashForMessage(bob->GetSafeHwnd());
  EXPECT_TRUE(bob->ViewHost().Attention().FlashFlag());
  ShowActive(bob);
  EXPECT_FALSE(bob->ViewHost().Attention().FlashFlag());

  // A tab of a container leaves it to the container: with gathering on, erin's window joins
  // bob's in one; a message for bob's hidden tab makes the tab flash and the container (not in
  // front) ask for attention, and the window's own mark stays clear.
  CCombinedChatWnd::GatherEnabled() = true;
  CChatDlg* erin = Open(kErin);
  CCombinedChatWnd::GatherEnabled() = false;
  ASSERT_NE(erin, nullptr);
  CCombinedChatWnd* container = CCombinedChatWnd::ContainerOf(erin);
  ASSERT_NE(container, nullptr);
  ASSERT_EQ(container->TabWindow(0), bob);
  ShowActive(dave);
  bob->ViewHost().Attention().FlashForMessage(1);
  EXPECT_FALSE(bob->ViewHost().Attention().FlashFlag());
  EXPECT_TRUE(container->TabFlashing(0));
  ASSERT_EQ(m_attention.calls.size(), 4u);
  EXPECT_EQ(m_attention.calls.back(), (Call{container, true}));
  container->CloseAll();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(ChatActivationTest, TheTypingStripTakesTheBottomOfTheViewUntilABlankNotice) {
  CChatDlg* window = Open(kVisitor);
  ASSERT_NE(window, nullptr);
  ShowActive(window);
  const QRect full = window->History()->geometry();
  m_windows.ShowVisitorTyping(window->GetSafeHwnd(), QStringLiteral("请问这个怎么卖"));
  EXPECT_TRUE(window->ViewHost().VisitorTyping().Shown());
  EXPECT_EQ(window->History()->geometry(), full.adjusted(0, 0, 0, -52));
  ProcessEvents();
  SaveScreenshot(Grab(window), QStringLiteral("ChatDlg-visitor-typing"));
  window->ViewHost().VisitorTyping().Show(QStringLiteral("   "));
  EXPECT_FALSE(window->ViewHost().VisitorTyping().Shown());
  EXPECT_EQ(window->History()->geometry(), full);
}

TEST_F(ChatActivationTest, LocationTextsOfFourPartsWithNumericCoordinatesAreLocations) {
  struct Case {
    const char* text;
    bool location;
  };
  const Case cases[] = {
      {"116.397128,39.916527,15,北京市东城区", true},
      {"-0.1276,51.5072,12,London", true},
      {"116.397128,39.916527,15", false},
      {"116.397128,39.916527,15,北京,东城区", false},
      {"116.397128,39.9x,15,北京", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseLocationText(QString::fromUtf8(c.text)).has_value(), c.location);
  }
  const LocationText at = *ParseLocationText(QStringLiteral("116.397128,39.916527,15,故宫"));
  EXPECT_EQ(LocationLine(at), QStringLiteral("我在这里(故宫)，点击查看："));
  ProfileIni::WriteString(ServerSettingsFile(), QStringLiteral("map"),
                          QStringLiteral("GeocoderHost"), QStringLiteral("maps.example"));
  EXPECT_EQ(LocationLine(at),
            QStringLiteral("我在这里(故宫)，点击查看：http://maps.example:80/uri/v1/geocoder?"
                           "coord=39.916527,116.397128"));
}

TEST_F(ChatActivationTest, ALocationShowsItsLineWithOrWithoutTheMapPicture) {
  ProfileIni::WriteString(ServerSettingsFile(), QStringLiteral("map"),
                          QStringLiteral("GeocoderHost"), QStringLiteral("maps.example"));
  CChatDlg* window = Open(kBob);
  ASSERT_NE(window, nullptr);
  ShowActive(window);
  QTextDocument* view = window->History()->document();

  // Three or five parts: nothing is asked for and nothing written.
  RequestLocationMap(QStringLiteral("116.39,39.91,15"), window->GetSafeHwnd());
  RequestLocationMap(QStringLiteral("116.39,39.91,15,a,b"), window->GetSafeHwnd());
  ProcessEvents();
  EXPECT_TRUE(view->isEmpty());

  // No map service configured: the fetch fails at once and the picture of no map stands
  // above the line: a header band apart from its body, and a mark in the middle.
  RequestLocationMap(QStringLiteral("116.39,39.91,15,北京"), window->GetSafeHwnd());
  ASSERT_TRUE(WaitUntil([&] { return !view->isEmpty(); }));
  EXPECT_EQ(view->toPlainText(), QString(QChar::ObjectReplacementCharacter) +
                                     QStringLiteral("\n我在这里(北京)，点击查看："
                                                    "http://maps.example:80/uri/v1/geocoder?"
                                                    "coord=39.91,116.39"));
  ASSERT_EQ(window->History()->m_items.size(), 1u);
  const QImage noMap(window->History()->m_items.begin()->second.path);
  ASSERT_FALSE(noMap.isNull());
  EXPECT_GE(noMap.width(), 200);
  EXPECT_NE(noMap.pixelColor(noMap.width() / 2, 12), noMap.pixelColor(noMap.width() / 2, 40));
  EXPECT_NE(noMap.pixelColor(noMap.width() / 2, 40),
            noMap.pixelColor(noMap.width() / 2, 26 + (noMap.height() - 26) / 2));
  ProcessEvents();
  SaveScreenshot(Grab(window), QStringLiteral("ChatDlg-location-offline"));

  // A picture that arrived stands above its line.
  const QString picture = QDir(AppPaths::DataFolder()).filePath(QStringLiteral("map.png"));
  QImage map(300, 200, QImage::Format_RGB32);
  map.fill(QColor(0xE9, 0xE5, 0xDC));
  ASSERT_TRUE(map.save(picture));
  auto record = std::make_unique<MapPictureRequest>();
  record->tag = QStringLiteral("上海");
  record->coord1 = QStringLiteral("121.47");
  record->coord2 = QStringLiteral("31.23");
  record->zoom = QStringLiteral("15");
  record->picturePath = picture;
  ASSERT_TRUE(PostMessage(window->GetSafeHwnd(), kMapPictureMessage, 0, std::move(record)));
  ASSERT_TRUE(WaitUntil([&] { return window->History()->m_items.size() == 2; }));
  const QStringList lines = view->toPlainText().split(u'\n');
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(lines[2], QString(QChar::ObjectReplacementCharacter));
  EXPECT_TRUE(lines[3].startsWith(QStringLiteral("我在这里(上海)")));
  ProcessEvents();
  SaveScreenshot(Grab(window), QStringLiteral("ChatDlg-location"));
}

// A location that came while the window was never shown waits with its header and shows its
// line when the window first opens.
TEST_F(ChatActivationTest, ALocationKeptForANeverShownWindowShowsWhenItOpens) {
  ProfileIni::WriteString(ServerSettingsFile(), QStringLiteral("map"),
                          QStringLiteral("GeocoderHost"), QStringLiteral("maps.example"));
  CChatDlg* window = Open(kBob, true);
  ASSERT_NE(window, nullptr);
  const HWND handle = window->GetSafeHwnd();
  m_windows.QueueReceivedItem(
      handle, {0, 0, QStringLiteral("bob  10:00:00\r\n"), {}, RGB(0, 0, 255), 1'800'000'000});
  m_windows.QueueReceivedItem(
      handle, {2, 2, QStringLiteral("116.39,39.91,15,北京\r\n"),
               QStringLiteral("0,0,0,0,200,0,宋体"), RGB(0, 0, 255), 1'800'000'000});
  EXPECT_EQ(window->History(), nullptr);
  m_windows.ShowAndActivate(handle);
  ASSERT_NE(window->History(), nullptr);
  QTextDocument* view = window->History()->document();
  ASSERT_TRUE(WaitUntil([&] { return view->toPlainText().contains(QStringLiteral("我在这里")); }));
  // The map could not be fetched: the picture of no map stands between the header and the
  // line.
  EXPECT_EQ(view->toPlainText(), QStringLiteral("bob  10:00:00\n") +
                                     QString(QChar::ObjectReplacementCharacter) +
                                     QStringLiteral("\n我在这里(北京)，点击查看："
                                                    "http://maps.example:80/uri/v1/geocoder?"
                                                    "coord=39.91,116.39"));
  ProcessEvents();
  SaveScreenshot(Grab(window), QStringLiteral("ChatDlg-location-kept"));
}

}  // namespace
