// The friend dialog as a window: each type's look (written to build/screenshots/), the
// verification text typed and sent, the one dialog per friend, the accept button and its
// drop part, the deletion's check box, the keys and the tray pop-up on a clock of the test.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>

#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "ContactDirectory.h"
#include "ContactDlg.h"
#include "ContactModelCalls.h"
#include "ContactViewsTestSupport.h"
#include "PaneTestSupport.h"
#include "SkinFiles.h"
#include "Colorref.h"
#include "PopupClock.h"
#include "QueuedRequests.h"
#include "ReadMarkTestSupport.h"
#include "SkinTestSupport.h"

namespace {

constexpr std::int32_t kFriend = 1002;

// Ticks when the test says so; the cursor is where the test puts it.
class ManualClock : public PopupClock {
 public:
  struct State {
    std::function<void()> tick;
    int period = 0;
    bool running = false;
    QPoint cursor{-1000, -1000};
  };
  explicit ManualClock(State& state) : m_state(state) {}
  void Start(int periodMs, std::function<void()> tick) override {
    m_state.tick = std::move(tick);
    m_state.period = periodMs;
    m_state.running = true;
  }
  void Stop() override { m_state.running = false; }
  QPoint CursorPos() const override { return m_state.cursor; }

 private:
  State& m_state;
};

std::vector<QueuedRequest> TakeSent() {
  return TakeQueuedRequests();
}

QPoint CenterOf(const CExControl& element) {
  return element.ClientRect().center();
}

void Click(QWidget* window, const QPoint& at) {
  PressMouse(window, at);
  ReleaseMouse(window, at);
  ProcessEvents();
}

void DeleteLater() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

int OpenFriendDialogs() {
  int count = 0;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (dynamic_cast<CContactDlg*>(widget) && widget->isVisible()) ++count;
  }
  return count;
}

class FriendDialog : public PaneFixture {
 protected:
  FriendDialog() {
    ContactInfo bob = Person(kFriend, QStringLiteral("张三 \"Zhang\""), 2);
    bob.m_strAccount = QStringLiteral("zhangsan@demo.pelquardo");
    bob.m_nAvatar = 3;
    m_store.PutCached(bob);
    ContactDirectory::Register(&m_store);
    TakeSent();
  }
  ~FriendDialog() override {
    for (auto& [id, dialog] : AddContactDialogs())
      delete dialog.data();
    AddContactDialogs().clear();
    DeleteLater();
    ContactDirectory::Register(nullptr);
  }
  // A modeless dialog of the type, created and shown.
  QPointer<CContactDlg> Open(int type, const QString& text = {}, std::uint32_t requestId = 0) {
    auto* dialog = new CContactDlg(kFriend, type, requestId, CContactDlgModel::kModeless, text,
                                   &m_host);
    dialog->Create();
    ShowActive(dialog);
    return dialog;
  }
};

}  // namespace

TEST_F(FriendDialog, EveryTypeShowsItsElementsAtItsSize) {
  const QString request = QStringLiteral("我是'小王' \"Wang\" 😀，想加你为好友，一起讨论项目。");
  for (int type : {10, 11, 12, 13, 14, 15, 16, 20, 21, 22, 23, 24, 28, 30, 31, 41, 51}) {
    SCOPED_TRACE(type);
    const ContactDlgType& entry = ContactDlgTypeOf(type);
    QPointer<CContactDlg> dialog = Open(type, request, 7);
    EXPECT_EQ(dialog->size(), entry.size);
    EXPECT_EQ(dialog->windowTitle(), entry.title);
    for (int id : {kContactLabel, kContactMessage, kContactFirst, kContactSecond,
                   kContactSettings, kContactCheck, kContactAccept})
      EXPECT_EQ(dialog->ElementAt(id).m_bVisible, entry.Shows(id)) << "element " << id;
    EXPECT_EQ(dialog->ElementAt(kContactName).m_strText, QStringLiteral("张三 \"Zhang\""));
    EXPECT_EQ(dialog->ElementAt(kContactMinimize).m_bVisible, true);
    EXPECT_EQ(dialog->VerificationEdit() != nullptr, type == 10);
    if (type == 30) {
      EXPECT_EQ(ShownText(dialog->ElementAt(kContactMessage)), request);
    }
    const QImage shot = Grab(dialog);
    // The separator under the header, in every type but the deletion (its right part, clear
    // of the friend's name, which the deletion shows at that height).
    const QRect separator(dialog->width() - 80, 93, 55, 1);
    EXPECT_EQ(HasInk(shot, separator, ColorFromRef(g_skinColors.qcolor[8])), type != 51);
    // Visible buttons are drawn inside the window.
    for (int id : {kContactFirst, kContactSecond, kContactAccept}) {
      if (entry.Shows(id)) {
        EXPECT_TRUE(dialog->rect().contains(dialog->ElementAt(id).ClientRect())) << id;
      }
    }
    SaveScreenshot(shot, QStringLiteral("contactviews-friend-dialog-%1").arg(type));
    delete dialog.data();
  }
}

TEST_F(FriendDialog, OpeningReportsTheFirstFriendVerificationStampRead) {
  constexpr std::int64_t kStamp = 0x0123456789ABCDEF;
  struct Case {
    const char* what;
    std::vector<std::int64_t> friendStamps;  // kind 11, in the list's order
    ReadItems sent;
  };
  const Case cases[] = {
      {"one stamp", {kStamp}, {{11, kStamp}}},
      {"only the first of several", {kStamp, 77}, {{11, kStamp}}},
      {"a first stamp of 0 reports nothing", {0, 77}, {}},
      {"no stamp of the kind", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Group verification stamps never go with the friend dialog's report.
    StampList stamps({{11, c.friendStamps}, {17, {555}}, {1, {666}}});
    for (int style : {CContactDlgModel::kModeless, CContactDlgModel::kTrayPopup}) {
      auto* dialog = new CContactDlg(kFriend, 30, 7, style, QStringLiteral("你好"), &m_host);
      dialog->Create();
      EXPECT_EQ(ReadItemsSent(), c.sent) << "style " << style;
      delete dialog;
    }
  }
}

TEST_F(FriendDialog, TheVerificationTextIsLimitedKeepsLinesAndIsSentAsTyped) {
  OpenContactDialog(kFriend, 10, 0, {}, CContactDlgModel::kModeless, nullptr, &m_host);
  ASSERT_EQ(AddContactDialogs().size(), 1u);
  QPointer<CContactDlg> dialog = AddContactDialogs().at(kFriend);
  ASSERT_TRUE(dialog);
  // Adding the same person again raises the open dialog.
  OpenContactDialog(kFriend, 10, 0, {}, CContactDlgModel::kModeless, nullptr, &m_host);
  EXPECT_EQ(OpenFriendDialogs(), 1);
  ShowActive(dialog);

  QPlainTextEdit* edit = dialog->VerificationEdit();
  ASSERT_TRUE(edit->hasFocus());
  edit->insertPlainText(QStringLiteral("“引号” 'it''s' \"q\" 你好"));
  PressKey(dialog, Qt::Key_Return);  // a new line in the edit
  edit->insertPlainText(QStringLiteral("😀 ") + QString(70, u'x'));
  const QString text = edit->toPlainText();
  EXPECT_EQ(text.size(), kVerificationLimit);
  EXPECT_TRUE(text.contains(u'\n'));
  SaveScreenshot(Grab(dialog), QStringLiteral("contactviews-friend-dialog-10-typed"));

  Click(dialog, CenterOf(dialog->ElementAt(kContactFirst)));
  const auto sent = TakeSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].command, CMDG_FRIEND_REQUEST);
  EXPECT_EQ(LoadU32BE(sent[0].body.data() + 4), std::uint32_t{kFriend});
  EXPECT_EQ(MessageField(sent[0], 12), text.toUtf8());
  EXPECT_TRUE(AddContactDialogs().empty());
  DeleteLater();
  EXPECT_FALSE(dialog);
}

TEST_F(FriendDialog, TheAcceptButtonAcceptsAndItsDropPartOffersAcceptOrRefuse) {
  QPointer<CContactDlg> dialog = Open(30, QStringLiteral("hi"), 4242);
  const CExControl& accept = dialog->ElementAt(kContactAccept);
  Click(dialog, QPoint(accept.m_nX + 20, accept.m_nY + 10));
  auto sent = TakeSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].command, CMDG_FRIEND_REPLY);
  EXPECT_EQ(LoadU32BE(sent[0].body.data() + 8), 4242u);
  EXPECT_EQ(LoadU16BE(sent[0].body.data() + 16), 0);
  DeleteLater();
  EXPECT_FALSE(dialog);

  dialog = Open(30, QStringLiteral("hi"), 4243);
  QPoint menuAt;
  dialog->SetMenuChooser([&menuAt](const QPoint& at) {
    menuAt = at;
    return kRefuse;
  });
  const CExControl& arrow = dialog->ElementAt(kContactAccept);
  const QPoint expectedAt = dialog->mapToGlobal(QPoint(arrow.m_nX + 49, arrow.m_nY + arrow.m_nHeight));
  Click(dialog, QPoint(arrow.m_nX + arrow.m_nWidth - 5, arrow.m_nY + 10));
  EXPECT_EQ(menuAt, expectedAt);
  sent = TakeSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(LoadU32BE(sent[0].body.data() + 8), 4243u);
  EXPECT_EQ(LoadU16BE(sent[0].body.data() + 16), 2);

  // "忽略" closes without an answer.
  dialog = Open(30, QStringLiteral("hi"), 4244);
  Click(dialog, CenterOf(dialog->ElementAt(kContactSecond)));
  EXPECT_TRUE(TakeSent().empty());
  DeleteLater();
  EXPECT_FALSE(dialog);
}

TEST_F(FriendDialog, TheDeletionCarriesTheCheckBoxAndResultsOpenTheConversation) {
  auto* deletion = new CContactDlg(kFriend, 51, 0, CContactDlgModel::kModal, {}, &m_host);
  deletion->Create();
  ShowActive(deletion);
  EXPECT_EQ(deletion->ElementAt(kContactCheck).m_nCheck, 1);
  Click(deletion, CenterOf(deletion->ElementAt(kContactCheck)));
  EXPECT_EQ(deletion->ElementAt(kContactCheck).m_nCheck, 0);
  Click(deletion, CenterOf(deletion->ElementAt(kContactFirst)));
  const auto sent = TakeSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].command, CMDG_FRIEND_DELETE);
  EXPECT_EQ(LoadU16BE(sent[0].body.data() + 8), 1);
  delete deletion;

  QPointer<CContactDlg> result = Open(13);
  m_host.calls.clear();
  Click(result, CenterOf(result->ElementAt(kContactName)));
  Click(result, CenterOf(result->ElementAt(kContactSecond)));
  EXPECT_EQ(m_host.calls, (QStringList{QStringLiteral("card 1002"), QStringLiteral("chat 1002")}));
  EXPECT_TRUE(TakeSent().empty());
}

TEST_F(FriendDialog, EnterDoesNothingOutsideTheEditAndEscapeCloses) {
  QPointer<CContactDlg> dialog = Open(12);
  PressKey(dialog, Qt::Key_Return);
  EXPECT_TRUE(dialog->isVisible());
  PressKey(dialog, Qt::Key_Escape);
  EXPECT_FALSE(dialog->isVisible());
  DeleteLater();
  EXPECT_FALSE(dialog);
  EXPECT_TRUE(TakeSent().empty());
}

TEST_F(FriendDialog, ATrayPopupSlidesIntoTheCornerAndClosesOnceTheCursorLeavesAfterTenSeconds) {
  ManualClock::State clock;
  auto* popup = new CContactDlg(kFriend, 22, 0, CContactDlgModel::kTrayPopup, {}, &m_host);
  popup->SetPopupClock(std::make_unique<ManualClock>(clock));
  QPointer<CContactDlg> watched = popup;
  popup->Create();
  popup->hide();
  ASSERT_TRUE(clock.running);
  EXPECT_EQ(clock.period, 500);
  EXPECT_FALSE(popup->isVisible());

  clock.tick();
  ASSERT_TRUE(popup->isVisible());
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_EQ(popup->frameGeometry().bottomRight(), area.bottomRight());
  SaveScreenshot(Grab(popup), QStringLiteral("contactviews-friend-dialog-22-popup"));
  clock.cursor = popup->geometry().center();
  for (int tick = 2; tick <= 24; ++tick)
    clock.tick();
  EXPECT_TRUE(popup->isVisible());  // the cursor rests on it
  clock.cursor = QPoint(area.left(), area.top());
  clock.tick();
  EXPECT_FALSE(clock.running);
  DeleteLater();
  EXPECT_FALSE(watched);
}
