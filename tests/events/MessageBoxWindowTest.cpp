// The message box window offscreen over a store filled from small fixtures: the empty page,
// the tab counts, the names and previews of each kind, the refresh tick that does nothing when
// nothing changed, the splitter, the minimum size, maximising, opening and dismissing rows,
// the request page's delete-all question, and the verification list's answer buttons.

#include <gtest/gtest.h>

#include <QPainter>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>

#include "BoxMessages.h"
#include "Colorref.h"
#include "EntryRowLayout.h"
#include "GeneratedSkin.h"
#include "MessageBoxExDlg.h"
#include "MessageBoxStore.h"
#include "MessageBoxWindowHost.h"
#include "MsgBoxListEx.h"
#include "NoticeLine.h"
#include "RecordingBoxHost.h"
#include "RichEditCtrlEx.h"
#include "RichEditEx.h"
#include "RoleColours.h"
#include "SharedPictures.h"
#include "SignedInAccount.h"
#include "TextColours.h"
#include "WcagContrast.h"
#include "SkinFiles.h"
#include "SkinScrollBar.h"
#include "SkinTestSupport.h"
#include "TimeTexts.h"

namespace {

namespace Layout = MessageBoxExLayout;

constexpr std::int32_t kOwnId = 1000;

class ManualTick final : public RepeatingTick {
 public:
  explicit ManualTick(std::function<void()>*& fire) : m_fire(fire) {}
  void Start(int intervalMs, std::function<void()> tick) override {
    interval = intervalMs;
    m_tick = std::move(tick);
    m_fire = &m_tick;
  }
  void Stop() override { m_fire = nullptr; }
  int interval = 0;

 private:
  std::function<void()>*& m_fire;
  std::function<void()> m_tick;
};

// The window's host over a real store: names "名<id>", requests of its own, and a record of
// what the window asked for.
class RecordingWindowHost final : public MessageBoxWindowHost {
 public:
  explicit RecordingWindowHost(CMessageBoxStore& store) : m_store(store) {}

  CMessageBoxStore& Store() override { return m_store; }
  const std::vector<VerifyMessage>& Requests() override { return requests; }
  MsgBoxNaming Naming() override {
    MsgBoxNaming naming;
    naming.ownId = kOwnId;
    naming.displayName = [](std::int32_t id) { return QStringLiteral("名%1").arg(id); };
    naming.avatarIndex = [](std::int32_t) { return 1; };
    naming.groupName = [](std::int32_t sid) { return QStringLiteral("群%1").arg(sid); };
    naming.conversationTitle = [](std::int32_t creator, std::int32_t) {
      return QStringLiteral("名%1(3人)").arg(creator);
    };
    return naming;
  }
  QString OwnName() override { return QStringLiteral("alice"); }
  QString UserFolder() override { return QStringLiteral("/nonexistent-user"); }
  bool OnlyOnPhone(std::int32_t id) override { return id == onPhone; }
  bool ShownOffline(std::int32_t id) override { return id == offline; }
  bool PublicGroupUsable(std::int32_t sid) override { return sid != goneGroup; }
  void OpenChat(const MsgBoxEntry& entry) override { opened.push_back(entry.id); }
  bool OpenBroadcast(const MsgBoxEntry& entry) override {
    opened.push_back(entry.id);
    return true;
  }
  void RefuseConversation(const MsgBoxEntry& entry) override { refused.push_back(entry.id); }
  void DropConversationKey(const MsgBoxEntry& entry) override { dropped.push_back(entry.id); }
  QString RequestText(const MsgBoxEntry& request) override {
    return QStringLiteral("请求%1").arg(request.type);
  }
  void DismissRequest(const VerifyMessage& request) override {
    std::erase_if(requests, [&](const VerifyMessage& r) { return r.id == request.id; });
  }
  void DeleteAllRequests() override { requests.clear(); }
  void OpenRequest(const VerifyMessage& request) override { reopened.push_back(request.id); }
  int Ask(QWidget*, const QString& text, const QString& title, int buttons) override {
    asked.push_back(text + u'|' + title + u'|' + QString::number(buttons));
    return answer;
  }
  void Closed(int splitter) override {
    closed = true;
    closedSplitter = splitter;
  }

  std::vector<VerifyMessage> requests;
  std::int32_t goneGroup = -1;
  std::int32_t onPhone = -1;
  std::int32_t offline = -1;
  int answer = 1;
  std::vector<std::int32_t> opened, refused, dropped, reopened;
  QStringList asked;
  bool closed = false;
  int closedSplitter = 0;

 private:
  CMessageBoxStore& m_store;
};

class MessageBoxWindowTest : public ::testing::Test {
 protected:
  void Open(int splitter = 300) {
    m_window =
        std::make_unique<CMessageBoxExDlg>(m_host, splitter, std::make_unique<ManualTick>(m_fire));
    m_window->Open();
    ProcessEvents();
  }
  void Tick() {
    ASSERT_NE(m_fire, nullptr) << "the window's tick is not running";
    (*m_fire)();
    ProcessEvents();
  }
  void Store(int kind, std::int32_t sender, const QString& receivers, const QString& content,
             std::uint32_t time, const QString& body = {}) {
    m_store.StoreMessageInBox(BoxMessage(kind, sender, receivers, content, time), body, false);
  }
  // Three waiting conversations: bob (42) twice, a multi-person one, carol (43).
  void FillThree() {
    Store(1, 42, QStringLiteral("1000"), QStringLiteral("第一条"), 1700000100);
    Store(1, 42, QStringLiteral("1000"), QStringLiteral("第二条"), 1700000200);
    Store(2, 44, QStringLiteral("44,55,1000"), QStringLiteral("大家好"), 1700000150);
    Store(1, 43, QStringLiteral("1000"), QStringLiteral("在吗"), 1700000050);
  }
  const MsgBoxEntry& RowEntry(int row) {
    return std::get<MsgBoxEntry>(m_window->RecentList().Model().Row(row));
  }
  VerifyMessage Request(std::int32_t id, std::int32_t type, std::int32_t partner,
                        std::int32_t time) {
    VerifyMessage request;
    request.id = id;
    request.type = type;
    request.partner = partner;
    request.logtime = time;
    request.remark = QStringLiteral("附言%1").arg(id);
    return request;
  }

  SignedInAccount m_account;
  GeneratedSkin m_skin;
  RecordingBoxHost m_boxHost;
  CMessageBoxStore m_store{m_boxHost};
  RecordingWindowHost m_host{m_store};
  std::function<void()>* m_fire = nullptr;
  std::unique_ptr<CMessageBoxExDlg> m_window;
};

// The text's first character position in the document, -1 when missing.
int Find(const QTextDocument& document, const QString& text) {
  return static_cast<int>(document.toPlainText().indexOf(text));
}

QColor ColourAt(const QTextDocument& document, int position) {
  QTextCursor cursor(const_cast<QTextDocument*>(&document));
  cursor.setPosition(position + 1);
  return cursor.charFormat().foreground().color();
}

}  // namespace

// A clicked row is marked in the one selection colour of every list (the contact trees'), not
// in the paler colour of the row under the mouse; each row's picture is round, and grey for a
// person offline.
TEST_F(MessageBoxWindowTest, AClickedRowTakesTheListsOneSelectionColourAndPicturesAreRound) {
  ASSERT_TRUE(m_account.Ready());
  FillThree();
  m_host.offline = 43;
  Open();
  CMsgBoxListEx& list = m_window->RecentList();
  ASSERT_EQ(list.Model().Count(), 3);
  const QRect first = list.visualRect(list.Model().index(0));
  PressMouse(list.viewport(), first.center());
  ReleaseMouse(list.viewport(), first.center());
  MoveMouse(list.viewport(), QPoint(first.center().x(), 1000));
  ProcessEvents();
  const QImage shot = list.viewport()->grab().toImage();
  const QColor selected = ColorFromRef(SelectedRowColour());
  ASSERT_NE(selected, ColorFromRef(HotRowColour()));
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    const QRect rect = list.visualRect(list.Model().index(row));
    const QColor fill = shot.pixelColor(rect.left() + 2, rect.top() + 2);
    EXPECT_EQ(fill, row == 0 ? selected : ColorFromRef(list.m_background));
    const QFontMetrics metrics(list.m_font);
    const MsgBoxEntry& entry = RowEntry(row);
    const QRect icon =
        LayOutEntryRow(rect, metrics, entry.name, FormatMessageTime(0, entry.lastTime), entry.count)
            .icon;
    // The corners show the row, the middle the picture.
    EXPECT_EQ(shot.pixelColor(icon.topLeft()), fill);
    EXPECT_EQ(shot.pixelColor(icon.bottomRight()), fill);
    EXPECT_NE(shot.pixelColor(icon.center()), fill);
    // Only carol's picture (offline) is grey: no pixel of it has a colour.
    bool coloured = false;
    for (int y = icon.top() + 4; y <= icon.bottom() - 4; ++y)
      for (int x = icon.left() + 4; x <= icon.right() - 4; ++x)
        coloured = coloured || shot.pixelColor(x, y).hsvSaturation() > 40;
    EXPECT_EQ(coloured, entry.peerId != 43) << entry.peerId;
  }
}

TEST_F(MessageBoxWindowTest, AnEmptyBoxSaysSoAndDisablesTheFourButtons) {
  ASSERT_TRUE(m_account.Ready());
  Open();
  EXPECT_EQ(m_window->size(), QSize(800, 510));
  EXPECT_EQ(m_window->windowTitle(), QStringLiteral("alice - 消息盒子"));
  EXPECT_EQ(m_window->Element(Layout::kRecentTab).GetText(), QStringLiteral("最近"));
  EXPECT_EQ(m_window->Element(Layout::kRequestTab).GetText(), QStringLiteral("请求"));
  for (int id = Layout::kFirstAction; id <= Layout::kFourthAction; ++id)
    EXPECT_FALSE(m_window->Element(id).m_bEnabled) << id;
  EXPECT_FALSE(m_window->RecentList().isVisible());
  EXPECT_FALSE(m_window->ChatPreview().isVisible());
  const QImage picture = Grab(m_window.get());
  SaveScreenshot(picture, QStringLiteral("MessageBoxWindow-empty"));
  const Layout::Geometry& g = m_window->Geometry();
  // The two empty-state lines are written in the secondary grey, at 4.5:1 or more.
  const QColor grey = ColorFromRef(kSecondaryTextColor);
  for (const QRect& line : {g.emptyListText, g.emptyPreviewText}) {
    EXPECT_TRUE(HasInk(picture, line, grey, picture.pixelColor(line.topLeft())));
    const TextColours text = MeasureText(picture, line);
    EXPECT_GE(text.Contrast(), 4.5) << qPrintable(text.ink.name()) << " on "
                                    << qPrintable(text.paper.name());
  }
  // The caption band is drawn from the skin's background picture, not left blank.
  EXPECT_NE(picture.pixelColor(300, 10), picture.pixelColor(300, 300));
}

TEST_F(MessageBoxWindowTest, ThreeEntriesAreCountedWithinOneTickNewestFirst) {
  ASSERT_TRUE(m_account.Ready());
  Open();
  FillThree();
  EXPECT_EQ(m_window->Element(Layout::kRecentTab).GetText(), QStringLiteral("最近"));
  Tick();
  EXPECT_EQ(m_window->Element(Layout::kRecentTab).GetText(), QStringLiteral("最近(3)"));
  ASSERT_EQ(m_window->RecentList().Model().Count(), 3);
  EXPECT_EQ(RowEntry(0).name, QStringLiteral("名42"));
  EXPECT_EQ(RowEntry(0).count, 2);
  EXPECT_EQ(RowEntry(1).name, QStringLiteral("名44(3人)"));  // the multi-person conversation
  EXPECT_EQ(RowEntry(2).name, QStringLiteral("名43"));
  EXPECT_TRUE(m_window->RecentList().isVisible());
  for (int id : {Layout::kFirstAction, Layout::kSecondAction})
    EXPECT_TRUE(m_window->Element(id).m_bEnabled) << id;
  // A requests' count shows on its tab too.
  m_host.requests = {Request(7, 13, 42, 100), Request(8, 13, 43, 200)};
  Tick();
  EXPECT_EQ(m_window->Element(Layout::kRequestTab).GetText(), QStringLiteral("请求(2)"));
}

TEST_F(MessageBoxWindowTest, TheChatPreviewShowsTheCurrentConversationInOrder) {
  ASSERT_TRUE(m_account.Ready());
  FillThree();
  Open();
  m_window->RecentList().SetCurrentRow(0);
  Tick();
  const QTextDocument& document = *m_window->ChatPreview().document();
  const int first = Find(document, QStringLiteral("第一条"));
  const int second = Find(document, QStringLiteral("第二条"));
  ASSERT_GE(first, 0);
  EXPECT_GT(second, first);
  const int heading = Find(document, QStringLiteral("名42  "));
  ASSERT_GE(heading, 0);
  EXPECT_LT(heading, first);
  EXPECT_EQ(ColourAt(document, heading), ColorFromRef(0xFC6E00));
  EXPECT_TRUE(m_window->ChatPreview().isVisible());
  EXPECT_FALSE(m_window->PlainPreview().isVisible());
  SaveScreenshot(Grab(m_window.get()), QStringLiteral("MessageBoxWindow-chat-preview"));
}

TEST_F(MessageBoxWindowTest, NothingChangedMeansNoWorkAndANewMessageRebuildsThePreview) {
  ASSERT_TRUE(m_account.Ready());
  FillThree();
  Open();
  m_window->RecentList().SetCurrentRow(0);
  Tick();
  const int refreshes = m_window->RowRefreshes();
  const int builds = m_window->PreviewBuilds();
  for (int i = 0; i < 5; ++i)
    Tick();
  EXPECT_EQ(m_window->RowRefreshes(), refreshes);
  EXPECT_EQ(m_window->PreviewBuilds(), builds);
  // A new message for the previewed conversation: rebuilt at the next tick, with it.
  Store(1, 42, QStringLiteral("1000"), QStringLiteral("第三条"), 1700000300);
  Tick();
  EXPECT_EQ(m_window->PreviewBuilds(), builds + 1);
  EXPECT_GE(Find(*m_window->ChatPreview().document(), QStringLiteral("第三条")), 0);
  // A message for another conversation refreshes the rows, not the preview.
  Store(1, 43, QStringLiteral("1000"), QStringLiteral("还在吗"), 1700000010);
  Tick();
  EXPECT_EQ(m_window->PreviewBuilds(), builds + 1);
  EXPECT_EQ(RowEntry(2).count, 2);
}

TEST_F(MessageBoxWindowTest, NoticesAboutTheOwnSendingAreNamedAndPreviewedInTwoColours) {
  ASSERT_TRUE(m_account.Ready());
  Store(3, kOwnId, QStringLiteral("42"), QStringLiteral("广播未送达\r\n收件人：名42"), 1700000100,
        QStringLiteral("{\\rtf1\\ansi 通知正文}"));
  Store(3, kOwnId, QStringLiteral("42"), QStringLiteral("发送失败\r\n您已被禁止发送消息"),
        1700000200);
  Open();
  ASSERT_EQ(m_window->RecentList().Model().Count(), 2);
  EXPECT_EQ(RowEntry(0).name, QStringLiteral("系统提示：禁止发送消息！"));
  EXPECT_EQ(RowEntry(1).name, QStringLiteral("系统提示：广播消息发送失败！"));

  m_window->RecentList().SetCurrentRow(0);
  Tick();
  EXPECT_TRUE(m_window->PlainPreview().isVisible());
  EXPECT_FALSE(m_window->ChatPreview().isVisible());
  const QTextDocument& plain = *m_window->PlainPreview().document();
  EXPECT_EQ(ColourAt(plain, Find(plain, QStringLiteral("发送失败"))), ColorFromRef(kNoticeColour));
  EXPECT_EQ(ColourAt(plain, Find(plain, QStringLiteral("您已被禁止"))), ColorFromRef(0x808080));
  SaveScreenshot(Grab(m_window.get()), QStringLiteral("MessageBoxWindow-own-notice-preview"));

  // The one with a body shows the body, read as RTF.
  m_window->RecentList().SetCurrentRow(1);
  Tick();
  const QString text = m_window->PlainPreview().toPlainText();
  EXPECT_TRUE(text.startsWith(QStringLiteral("通知正文"))) << text.toStdString();
  EXPECT_FALSE(text.contains(u"rtf"));
  SaveScreenshot(Grab(m_window.get()), QStringLiteral("MessageBoxWindow-broadcast-preview"));
}

// The picture of a text drawn alone in rect over paper, as the list draws a row's texts.
QImage TextAlone(QSize size, const QColor& paper, const QFont& font, const QRect& rect,
                 const QString& text) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(paper);
  QPainter painter(&image);
  painter.setFont(font);
  painter.setPen(ColorFromRef(0x333333));
  painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
  return image;
}

bool SamePixels(const QImage& a, const QImage& b, const QRect& area) {
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) return false;
  return true;
}

TEST_F(MessageBoxWindowTest, ARowShowsItsNameWholeOrCutWithAnEllipsisAndItsTipGivesItWhole) {
  ASSERT_TRUE(m_account.Ready());
  constexpr std::uint32_t kTime = 1700000100;
  Store(3, kOwnId, QStringLiteral("42"), QStringLiteral("广播未送达"), kTime,
        QStringLiteral("{\\rtf1\\ansi 通知正文}"));
  Store(3, kOwnId, QStringLiteral("42"), QStringLiteral("发送失败"), kTime + 20);
  struct Case {
    int splitter;
    bool timeShown;  // false: the list is too narrow for four characters beside the time
    const char* screenshot;
  };
  for (const Case c : {Case{300, true, "MessageBoxWindow-names-default"},
                       Case{240, false, "MessageBoxWindow-names-narrow"}}) {
    SCOPED_TRACE(c.splitter);
    Open(c.splitter);
    CMsgBoxListEx& list = m_window->RecentList();
    list.SetCurrentRow(-1);
    list.viewport()->update();
    ProcessEvents();
    ASSERT_EQ(list.Model().Count(), 2);
    const QImage shot =
        list.viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QFontMetrics metrics(list.m_font);
    for (int row = 0; row < 2; ++row) {
      const MsgBoxEntry& entry = RowEntry(row);
      SCOPED_TRACE(entry.name.toStdString());
      const QRect rowRect = list.visualRect(list.Model().index(row));
      const EntryRowLayout layout = LayOutEntryRow(
          rowRect, metrics, entry.name, FormatMessageTime(0, entry.lastTime), entry.count);
      // The name keeps at least four characters, the time giving way where it must.
      EXPECT_EQ(layout.timeShown, c.timeShown);
      EXPECT_GE(layout.name.width(),
                std::min(metrics.horizontalAdvance(entry.name),
                         metrics.horizontalAdvance(QStringLiteral("名名名名"))));
      // What the row shows from the name's left edge up to its time is the name alone: the
      // whole name, or where it is cut, the name up to "…" within its room.
      const QString expected =
          layout.nameCut ? metrics.elidedText(entry.name, Qt::ElideRight, layout.name.width())
                         : entry.name;
      EXPECT_EQ(expected.endsWith(u'…'), layout.nameCut);
      EXPECT_EQ(layout.nameText, expected);
      const QRect area(layout.name.left(), rowRect.top(), layout.time.left() - layout.name.left(),
                       rowRect.height() - 1);
      const QColor paper = shot.pixelColor(area.right(), area.top());
      const QImage alone =
          TextAlone(shot.size(), paper, list.m_font,
                    QRect(area.left(), rowRect.top(), 1000, rowRect.height()), expected);
      EXPECT_TRUE(SamePixels(shot, alone, area));
      // The whole name and the full time are in the row's tip.
      EXPECT_EQ(list.Model().data(list.Model().index(row), Qt::ToolTipRole).toString(),
                entry.name + u'\n' + FormatMessageTime(0, entry.lastTime));
    }
    // The divider runs in the gap between the list and the preview, clear of the preview's
    // buttons: a darker column right after the list, then bare band up to "打开".
    const QImage face = Grab(m_window.get());
    const int open = m_window->Element(Layout::kThirdAction).ClientRect().left();
    const int band = m_window->Element(Layout::kThirdAction).ClientRect().center().y();
    const QColor paper = face.pixelColor(open - 1, band);
    EXPECT_LT(face.pixelColor(c.splitter + 3, band).lightness(), paper.lightness());
    for (int x = c.splitter + 5; x < open; ++x)
      EXPECT_EQ(face.pixelColor(x, band).name().toStdString(), paper.name().toStdString()) << x;
    SaveScreenshot(face, QString::fromLatin1(c.screenshot));
    m_window.reset();
  }
}

TEST_F(MessageBoxWindowTest, TheSplitterStopsAt240And255AndAClickAloneChangesNothing) {
  ASSERT_TRUE(m_account.Ready());
  FillThree();
  Open();
  const int y = 300;
  const auto drag = [&](int from, int to) {
    PressMouse(m_window.get(), QPoint(from, y));
    MoveMouse(m_window.get(), QPoint((from + to) / 2, y));
    MoveMouse(m_window.get(), QPoint(to, y));
    const bool shown = m_window->DragLineShown();
    ReleaseMouse(m_window.get(), QPoint(to, y));
    ProcessEvents();
    return shown;
  };
  ASSERT_EQ(m_window->Splitter(), 300);
  // A press in the strip without movement changes nothing.
  PressMouse(m_window.get(), QPoint(306, y));
  ReleaseMouse(m_window.get(), QPoint(306, y));
  EXPECT_EQ(m_window->Splitter(), 300);
  // Far left: the list keeps 240 pixels.
  EXPECT_TRUE(drag(306, 20));
  EXPECT_EQ(m_window->Splitter(), 240);
  EXPECT_EQ(m_window->RecentList().width(), 240);
  EXPECT_FALSE(m_window->DragLineShown());
  // Far right: the preview keeps 255 pixels.
  EXPECT_TRUE(drag(246, 790));
  EXPECT_EQ(m_window->Splitter() + 2, 799 - 255);
  // The action buttons of the right side follow the splitter.
  EXPECT_EQ(m_window->Element(Layout::kThirdAction).ClientRect().left(), m_window->Splitter() + 12);
}

TEST_F(MessageBoxWindowTest, TheWindowKeeps800By510AndACaptionDoubleClickMaximises) {
  ASSERT_TRUE(m_account.Ready());
  FillThree();
  Open();
  m_window->resize(500, 300);
  ProcessEvents();
  EXPECT_GE(m_window->width(), 800);
  EXPECT_GE(m_window->height(), 510);
  const QRect before = m_window->geometry();
  DoubleClickMouse(m_window.get(), QPoint(200, 10));
  ProcessEvents();
  const QRect work = m_window->screen()->availableGeometry();
  EXPECT_EQ(m_window->geometry(), work);
  EXPECT_EQ(m_window->RecentList().height(), work.height() - 124);
  m_window->RecentList().SetCurrentRow(0);
  Tick();
  SaveScreenshot(Grab(m_window.get()), QStringLiteral("MessageBoxWindow-maximised"));
  DoubleClickMouse(m_window.get(), QPoint(200, 10));
  ProcessEvents();
  EXPECT_EQ(m_window->geometry(), before);
  // A double click on the caption buttons' side does not.
  DoubleClickMouse(m_window.get(), QPoint(m_window->width() - 100, 10));
  ProcessEvents();
  EXPECT_EQ(m_window->geometry(), before);
}

// The two lists and the three previews scroll with the skin's scroll bars; a list longer than
// the window shows its bar drawn from the skin's picture.
TEST_F(MessageBoxWindowTest, ListsAndPreviewsScrollWithTheSkinsBars) {
  ASSERT_TRUE(m_account.Ready());
  for (std::int32_t peer = 100; peer < 130; ++peer)
    Store(1, peer, QStringLiteral("1000"), QStringLiteral("你好"), 1700000000 + peer);
  Open();
  Tick();
  const std::pair<const char*, QAbstractScrollArea*> views[] = {
      {"recent list", &m_window->RecentList()},         {"chat preview", &m_window->ChatPreview()},
      {"plain preview", &m_window->PlainPreview()},     {"request list", &m_window->RequestList()},
      {"request preview", &m_window->RequestPreview()},
  };
  for (const auto& [name, view] : views)
    EXPECT_NE(dynamic_cast<CSkinScrollBar*>(view->verticalScrollBar()), nullptr) << name;
  auto* bar = static_cast<CSkinScrollBar*>(m_window->RecentList().verticalScrollBar());
  ASSERT_TRUE(bar->isVisible());
  const QImage sprite =
      LoadImageFromPack(QStringLiteral("kiv_scrollbar.gif"), g_strSkinIndexPath, g_strSkinDataPath);
  const ScrollBarLayout l = bar->Layout();
  const QImage shot = Grab(m_window.get());
  const QPoint thumb = bar->mapTo(m_window.get(), QPoint(8, l.thumbStart() + l.thumb / 2));
  EXPECT_EQ(shot.pixel(thumb), sprite.pixel(2 * 16 + 8, 8));
  SaveScreenshot(shot, QStringLiteral("MessageBoxWindow-scrolling"));
}

TEST_F(MessageBoxWindowTest, OpeningTheOnlyRowClosesTheWindowUnlessARequestWaits) {
  ASSERT_TRUE(m_account.Ready());
  for (bool requestWaits : {false, true}) {
    SCOPED_TRACE(requestWaits);
    m_host.opened.clear();
    m_host.closed = false;
    if (requestWaits) m_host.requests = {Request(7, 13, 42, 100)};
    Store(1, 42, QStringLiteral("1000"), QStringLiteral("你好"), 1700000100);
    Open();
    ASSERT_EQ(m_window->RecentList().Model().Count(), 1);
    const std::int32_t id = RowEntry(0).id;
    Tick();
    m_window->OnControlClick(Layout::kThirdAction);
    ProcessEvents();
    EXPECT_EQ(m_host.opened, std::vector<std::int32_t>{id});
    // The opened conversation no longer waits, in memory and in msgbox.db.
    EXPECT_TRUE(m_store.Entries().empty());
    EXPECT_EQ(SignedInAccount::QueryInt(UserFolders::MsgboxDbPath(),
                                        QStringLiteral("select count(*) from msgboxmain")),
              0);
    EXPECT_EQ(m_host.closed, !requestWaits);
    EXPECT_EQ(m_window->isVisible(), requestWaits);
    m_window.reset();
  }
}

// carol (43) writes in a public group and in a multi-person conversation: the group's row
// reads the group's name, the conversation's its title, neither her name; the two rows are
// drawn with different names.
TEST_F(MessageBoxWindowTest, GroupAndConversationRowsAreNamedByTheGroupAndTheTitle) {
  ASSERT_TRUE(m_account.Ready());
  Store(2, 43, QStringLiteral("300"), QStringLiteral("群里说"), 1700000200);
  Store(2, 43, QStringLiteral("44,55,43,1000"), QStringLiteral("会话里说"), 1700000100);
  Open();
  ASSERT_EQ(m_window->RecentList().Model().Count(), 2);
  EXPECT_EQ(RowEntry(0).name, QStringLiteral("群300"));
  EXPECT_EQ(RowEntry(1).name, QStringLiteral("名44(3人)"));
  CMsgBoxListEx& list = m_window->RecentList();
  const QImage shot = Grab(&list);
  const QRect first = list.visualRect(list.model()->index(0, 0));
  const QRect second = list.visualRect(list.model()->index(1, 0));
  ASSERT_TRUE(first.isValid() && second.isValid());
  // The name's room: right of the icon, left of the time.
  const QRect names(40, 0, first.width() - 40 - 185, first.height() - 1);
  EXPECT_NE(shot.copy(names.translated(first.topLeft())),
            shot.copy(names.translated(second.topLeft())));
  SaveScreenshot(Grab(m_window.get()), QStringLiteral("MessageBoxExDlg-group-and-conversation"));
}

TEST_F(MessageBoxWindowTest, AGonePublicGroupIsNamedGoneAndItsRowDismissed) {
  ASSERT_TRUE(m_account.Ready());
  Store(2, 9, QStringLiteral("300"), QStringLiteral("群消息"), 1700000100);
  Store(1, 42, QStringLiteral("1000"), QStringLiteral("你好"), 1700000050);
  m_host.goneGroup = 300;
  Open();
  ASSERT_EQ(RowEntry(0).name, QStringLiteral("群300"));
  m_window->RecentList().SetCurrentRow(0);
  m_window->OnControlClick(Layout::kThirdAction);
  ProcessEvents();
  EXPECT_EQ(m_host.asked, QStringList{QStringLiteral("该群已解散或您已退出！|提示|0")});
  EXPECT_TRUE(m_host.opened.empty());
  ASSERT_EQ(m_host.refused.size(), 1u);
  EXPECT_EQ(m_store.Entries().size(), 1u);
  EXPECT_EQ(m_store.Entries()[0].peerId, 42);
  EXPECT_FALSE(m_host.closed);
  // "打开全部" skips such a group without a word and empties the box.
  Store(2, 9, QStringLiteral("300"), QStringLiteral("又一条"), 1700000200);
  Tick();
  m_window->OnControlClick(Layout::kFirstAction);
  EXPECT_EQ(m_host.asked.size(), 1);
  EXPECT_EQ(m_host.opened.size(), 1u);
  EXPECT_TRUE(m_store.Entries().empty());
  EXPECT_TRUE(m_host.closed);
}

TEST_F(MessageBoxWindowTest, DismissingAllRefusesEveryConversationAndEmptiesTheBox) {
  ASSERT_TRUE(m_account.Ready());
  FillThree();
  Open();
  m_window->OnControlClick(Layout::kSecondAction);
  EXPECT_EQ(m_host.refused.size(), 3u);
  EXPECT_EQ(m_host.dropped.size(), 3u);
  EXPECT_TRUE(m_host.opened.empty());
  EXPECT_TRUE(m_store.Entries().empty());
  EXPECT_TRUE(m_store.Items().empty());
  for (const char* table : {"msgboxmain", "msgboxsingle", "msgboxmulti"})
    EXPECT_EQ(SignedInAccount::QueryInt(UserFolders::MsgboxDbPath(),
                                        QStringLiteral("select count(*) from %1").arg(table)),
              0)
        << table;
  EXPECT_TRUE(m_host.closed);
  EXPECT_EQ(m_host.closedSplitter, 300);
}

TEST_F(MessageBoxWindowTest, CancellingTheDeleteAllQuestionKeepsEveryRequest) {
  ASSERT_TRUE(m_account.Ready());
  m_host.requests = {Request(7, 13, 42, 100), Request(8, 13, 43, 200)};
  Open();
  m_window->OnControlClick(Layout::kRequestTab);
  Tick();
  EXPECT_EQ(m_window->CurrentPage(), CMessageBoxExDlg::kRequestPage);
  ASSERT_EQ(m_window->RequestList().Model().Count(), 2);
  EXPECT_TRUE(m_window->RequestList().isVisible());
  EXPECT_TRUE(m_window->RequestPreview().toPlainText().contains(QStringLiteral("附加信息：附言8")));
  SaveScreenshot(Grab(m_window.get()), QStringLiteral("MessageBoxWindow-requests"));
  m_host.answer = 2;
  m_window->OnControlClick(Layout::kSecondAction);
  EXPECT_EQ(m_host.asked,
            QStringList{QStringLiteral("您确定删除所有未处理的好友验证请求消息吗？|提示|1")});
  EXPECT_EQ(m_host.requests.size(), 2u);
  EXPECT_FALSE(m_host.closed);
  // Confirmed: every request goes and, with no conversation waiting, the window closes.
  m_host.answer = 1;
  m_window->OnControlClick(Layout::kSecondAction);
  EXPECT_TRUE(m_host.requests.empty());
  EXPECT_TRUE(m_host.closed);
}

TEST(MsgBoxListVerifyMode, TheAnswerButtonsAnswerAndTheRightOneOfAnInvitationIgnores) {
  GeneratedSkin skin;
  CMsgBoxListEx list;
  list.SetMode(CMsgBoxListEx::kVerifyMode);
  list.resize(600, 300);
  std::vector<std::pair<std::int32_t, int>> answers;
  list.m_answer = [&](const VerifyMessage& record, int answer) {
    answers.emplace_back(record.reqid, answer);
  };
  list.m_setHandled = [&](std::int32_t id, std::int32_t type) {
    std::vector<MsgBoxListRow> rows;
    for (int i = 0; i < list.Model().Count(); ++i) {
      VerifyMessage record = std::get<VerifyMessage>(list.Model().Row(i));
      if (record.id == id) record.type = type;
      rows.emplace_back(record);
    }
    list.Model().SetRows(std::move(rows));
  };
  VerifyMessage invitation;
  invitation.id = 1;
  invitation.type = 31;
  invitation.reqid = 501;
  invitation.opname = QStringLiteral("名42");
  invitation.groupname = QStringLiteral("项目群");
  VerifyMessage application = invitation;
  application.id = 2;
  application.type = 32;
  application.reqid = 502;
  std::vector<MsgBoxListRow> rows;
  rows.emplace_back(invitation);
  rows.emplace_back(application);
  list.Model().SetRows(std::move(rows));
  list.show();
  ProcessEvents();
  const auto press = [&](int row, bool right) {
    const QRect rect = list.visualRect(list.Model().index(row));
    const QRect button = right ? CMsgBoxListEx::RightButton(rect) : CMsgBoxListEx::LeftButton(rect);
    PressMouse(list.viewport(), button.center());
    ReleaseMouse(list.viewport(), button.center());
    ProcessEvents();
  };
  const QRect invitationRow = list.visualRect(list.Model().index(0));
  const QImage before = list.viewport()->grab().toImage();
  press(0, false);
  press(1, false);
  press(1, true);
  EXPECT_EQ(answers, (std::vector<std::pair<std::int32_t, int>>{{501, 0}, {502, 0}, {502, 1}}));
  // The invitation's right button ignores it: no answer, the status instead of the buttons.
  press(0, true);
  EXPECT_EQ(answers.size(), 3u);
  EXPECT_EQ(std::get<VerifyMessage>(list.Model().Row(0)).type, 35);
  const QImage after = list.viewport()->grab().toImage();
  SaveScreenshot(after, QStringLiteral("MsgBoxList-verify-mode"));
  const QRect buttons = CMsgBoxListEx::LeftButton(invitationRow);
  EXPECT_NE(before.copy(buttons), after.copy(buttons));
  // The status text stands right of x 450 on the invitation's row.
  EXPECT_TRUE(HasInk(after, QRect(450, invitationRow.top() + 35, 130, 40), ColorFromRef(0x333333),
                     ColorFromRef(list.m_background)));
}

TEST_F(MessageBoxWindowTest, AContactOnlyOnAPhoneCarriesThePhoneMark) {
  ASSERT_TRUE(m_account.Ready());
  std::vector<QImage>& marks = g_sharedPictures.smallTerminalIcons;
  const std::vector<QImage> saved = marks;
  QImage mark(16, 16, QImage::Format_ARGB32);
  mark.fill(QColor(255, 0, 0));
  marks = {mark};
  m_host.onPhone = 43;
  FillThree();
  Open();
  m_window->RecentList().SetCurrentRow(1);  // the multi-person row keeps the others plain
  Tick();
  const QImage picture = m_window->RecentList().viewport()->grab().toImage();
  // Rows 0 (bob) and 2 (carol) show the same avatar; only carol's carries the mark.
  const auto markArea = [&](int row) {
    const QRect rect = m_window->RecentList().visualRect(m_window->RecentList().Model().index(row));
    return picture.copy(QRect(rect.left() + 17, rect.top() + 11, 16, 16));
  };
  EXPECT_EQ(markArea(2).pixelColor(8, 8), QColor(255, 0, 0));
  EXPECT_NE(markArea(0).pixelColor(8, 8), QColor(255, 0, 0));
  marks = saved;
}

TEST_F(MessageBoxWindowTest, ARequestIsOpenedOrDismissedAndTheLastOneClosesAnEmptyBox) {
  ASSERT_TRUE(m_account.Ready());
  m_host.requests = {Request(7, 13, 42, 100), Request(8, 31, 43, 200), Request(9, 13, 44, 50)};
  Open();
  m_window->OnControlClick(Layout::kRequestTab);
  Tick();
  ASSERT_EQ(m_window->RequestList().Model().Count(), 3);
  // The newest first: opening it hands it to the verification handling again and drops it.
  EXPECT_EQ(m_window->RequestList().CurrentRow(), 0);
  m_window->OnControlClick(Layout::kThirdAction);
  EXPECT_EQ(m_host.reopened, std::vector<std::int32_t>{8});
  ASSERT_EQ(m_host.requests.size(), 2u);
  EXPECT_EQ(m_window->RequestList().Model().Count(), 2);
  // The current one is dismissed without being presented again.
  m_window->RequestList().SetCurrentRow(1);
  m_window->OnControlClick(Layout::kFourthAction);
  EXPECT_EQ(m_host.reopened.size(), 1u);
  ASSERT_EQ(m_host.requests.size(), 1u);
  EXPECT_EQ(m_host.requests.front().id, 7);
  EXPECT_FALSE(m_host.closed);
  // The last one goes with the first action button; nothing else waits, so the window closes.
  m_window->RequestList().SetCurrentRow(0);
  m_window->OnControlClick(Layout::kFirstAction);
  EXPECT_TRUE(m_host.requests.empty());
  EXPECT_TRUE(m_host.closed);
}
