// The friend dialog as a window: each type's look (written to build/screenshots/), the
// verification text typed and sent, the one dialog per friend, the accept button and its
// drop part, the deletion's check box, the keys and the tray pop-up on a clock of the test.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>

#include "ByteOrder.h"
#include "Colorref.h"
#include "CommandNumbers.h"
#include "ContactDirectory.h"
#include "ContactModelCalls.h"
#include "ContactViewsTestSupport.h"
#include "ManualTimeline.h"
#include "PaneTestSupport.h"
#include "QueuedRequests.h"
#include "ReadMarkTestSupport.h"
#include "SkinFiles.h"
#include "SkinTestSupport.h"
#include "contactviews/dialogs/ContactDlg.h"
#include "contactviews/dialogs/PopupClock.h"

namespace {

constexpr std::int32_t kFriend = 1002;

// Ticks and steps the slide when the test says so; the cursor is where the test puts it.
class ManualClock : public PopupClock {
 public:
  // Kept apart from the clock because the dialog owns the clock and destroys it with itself. The
  // test holds the state, passes it by reference and must keep it alive until the pop-up is
  // deleted.
  struct State {
    std::function<void()> tick;
    int period = 0;
    bool running = false;
    // Starts well away from the pop-up, so a test that needs the cursor on it has to move it
    // there.
    QPoint cursor{-1000, -1000};
    ManualTimeline frames;
  };
  explicit ManualClock(State& state) : m_state(state) {}
  void Start(int periodMs, std::function<void()> tick) override {
    // The callback is only stored. No real time passes: the period is recorded for checking, and
    // the test calls tick itself.
    m_state.tick = std::move(tick);
    m_state.period = periodMs;
    m_state.running = true;
  }
  // The callback stays in place after a stop, so tests look at running to learn whether the dialog
  // has stopped its clock.
  void Stop() override { m_state.running = false; }
  QPoint CursorPos() const override { return m_state.cursor; }
  AnimationTimeline& Frames() override { return m_state.frames; }

 private:
  State& m_state;
};

std::vector<QueuedRequest> TakeSent() {
  // Taking empties the queue, so each call returns just the requests queued since the last one.
  return TakeQueuedRequests();
}

QPoint CenterOf(const CExControl& element) {
  return element.ClientRect().center();
}

void Click(QWidget* window, const QPoint& at) {
  PressMouse(window, at);
  ReleaseMouse(window, at);
  // The element's action runs from a posted message, so without this the click would have no
  // effect yet.
  ProcessEvents();
}

void DeleteLater() {
  // Ordinary event processing in a test without a running event loop does not carry out
  // deleteLater, so the deferred deletes are sent explicitly. After this a QPointer to a dialog
  // that closed itself reads null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

int OpenFriendDialogs() {
  int count = 0;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    // Dialogs that are closed but not yet deleted are still top-level widgets; the visibility
    // check leaves them out.
    if (dynamic_cast<CContactDlg*>(widget) && widget->isVisible()) ++count;
  }
  return count;
}

class FriendDialog : public PaneFixture {
 protected:
  FriendDialog() {
    // The quotes and the Chinese characters in the name check that it reaches the dialog's name
    // element unchanged.
    ContactInfo bob = Person(kFriend, QStringLiteral("张三 \"Zhang\""), 2);
    bob.m_strAccount = QStringLiteral("zhangsan@demo.pelquardo");
    bob.m_nAvatar = 3;
    m_store.PutCached(bob);
    ContactDirectory::Register(&m_store);
    // Drops whatever is still queued, so that a test counts its own requests alone.
    TakeSent();
  }
  ~FriendDialog() override {
    // A test that stopped early may leave dialogs open. They are deleted, and the deferred deletes
    // run, before the directory is unregistered, so no dialog outlives the store it looks people
    // up in.
    for (auto& [id, dialog] : AddContactDialogs())
      delete dialog.data();
    AddContactDialogs().clear();
    DeleteLater();
    ContactDirectory::Register(nullptr);
  }
  // A tray pop-up of the type on the test's clock, created and hidden until its first tick,
  // as its opener leaves it.
  CContactDlg* OpenTrayPopup(int type, ManualClock::State& clock) {
    // Nobody owns the pop-up: it deletes itself after closing, which the tests follow through a
    // QPointer.
    auto* popup = new CContactDlg(kFriend, type, 0, CContactDlgModel::kTrayPopup, {}, &m_host);
    // Set before Create, so that the window is created with the test's clock already in place.
    popup->SetPopupClock(std::make_unique<ManualClock>(clock));
    popup->Create();
    popup->hide();
    return popup;
  }
  // A modeless dialog of the type, created and shown.
  QPointer<CContactDlg> Open(int type, const QString& text = {}, std::uint32_t requestId = 0) {
    // The caller gets a QPointer because a dialog that closes deletes itself; a dialog left open
    // has to be deleted by the test.
    auto* dialog =
        new CContactDlg(kFriend, type, requestId, CContactDlgModel::kModeless, text, &m_host);
    dialog->Create();
    ShowActive(dialog);
    return dialog;
  }
};

}  // namespace

TEST_F(FriendDialog, EveryTypeShowsItsElementsAtItsSize) {
  // Mixes both kinds of quotes, full-width punctuation and an emoji, which takes two UTF-16 units,
  // to check that the text is shown unaltered and wrapped within its rectangle.
  const QString request = QStringLiteral("我是'小王' \"Wang\" 😀，想加你为好友，一起讨论项目。");
  for (int type : {10, 11, 12, 13, 14, 15, 16, 20, 21, 22, 23, 24, 28, 30, 31, 41, 51}) {
    SCOPED_TRACE(type);
    // The type's own table entry supplies the expected size, title and elements, so this checks
    // the window against the table rather than against numbers repeated here.
    const ContactDlgType& entry = ContactDlgTypeOf(type);
    QPointer<CContactDlg> dialog = Open(type, request, 7);
    EXPECT_EQ(dialog->size(), entry.size);
    EXPECT_EQ(dialog->windowTitle(), entry.title);
    for (int id : {kContactLabel, kContactMessage, kContactFirst, kContactSecond, kContactSettings,
                   kContactCheck, kContactAccept})
      EXPECT_EQ(dialog->ElementAt(id).m_bVisible, entry.Shows(id)) << "element " << id;
    EXPECT_EQ(dialog->ElementAt(kContactName).m_strText, QStringLiteral("张三 \"Zhang\""));
    EXPECT_EQ(dialog->ElementAt(kContactMinimize).m_bVisible, true);
    EXPECT_EQ(dialog->VerificationEdit() != nullptr, type == 10);
    // For type 30 the message element has to show the passed text itself, joined again from its
    // wrapped lines.
    if (type == 30) {
      EXPECT_EQ(ShownText(dialog->ElementAt(kContactMessage)), request);
    }
    const QImage shot = Grab(dialog);
    // The separator under the header, in every type but the deletion (its right part, clear
    // of the friend's name, which the deletion shows at that height).
    const QRect separator(dialog->width() - 80, 93, 55, 1);
    EXPECT_EQ(HasInk(shot, separator, ColorFromRef(g_skinColors.qcolor[8])), type != 51);
    // The message's lines stand above the button bar (its last 55 pixels) and all fit in its
    // rectangle.
    const CExControl& message = dialog->ElementAt(kContactMessage);
    // Limited to types with a left or right button, since the bar's 55 pixels matter only there.
    // In a dialog 200 high the message would have to end at 145 or above.
    if (message.m_bVisible && (entry.Shows(kContactFirst) || entry.Shows(kContactSecond))) {
      EXPECT_LE(message.m_nY + message.m_nHeight, dialog->height() - 55);
      EXPECT_LE(static_cast<int>(message.m_items.size()) * message.m_nLineHeight,
                message.m_nHeight);
    }
    // Visible buttons are drawn inside the window.
    for (int id : {kContactFirst, kContactSecond, kContactAccept}) {
      if (entry.Shows(id)) {
        EXPECT_TRUE(dialog->rect().contains(dialog->ElementAt(id).ClientRect())) << id;
      }
    }
    // The person's picture is round: its square's corners show the dialog's ground.
    const QRect picture = dialog->ElementAt(kContactAvatar).ClientRect();
    // The ground is sampled 3 pixels left of the picture instead of being fixed here, so the check
    // holds for any skin colour.
    const QColor ground = shot.pixelColor(picture.left() - 3, picture.top());
    for (const QPoint corner :
         {picture.topLeft(), picture.topRight(), picture.bottomLeft(), picture.bottomRight()})
      EXPECT_EQ(shot.pixelColor(corner).name().toStdString(), ground.name().toStdString())
          << corner.x() << "," << corner.y();
    // Without this, a picture that was not drawn at all would pass the corner checks.
    EXPECT_NE(shot.pixelColor(picture.center()), ground);
    SaveScreenshot(shot, QStringLiteral("contactviews-friend-dialog-%1").arg(type));
    // Each type's dialog goes before the next one opens, so windows do not pile up during the
    // loop.
    delete dialog.data();
  }
}

TEST_F(FriendDialog, TheSettingsLinkOpensTheFriendValidationPageInTheSkinsLinkColour) {
  QPointer<CContactDlg> dialog = Open(31);
  for (int id : {kContactName, kContactSettings}) {
    EXPECT_EQ(dialog->ElementAt(id).m_clrText, g_skinColors.qcolor[17]) << id;
    EXPECT_EQ(dialog->ElementAt(id).m_clrHover, g_skinColors.qcolor[18]) << id;
  }
  Click(dialog, CenterOf(dialog->ElementAt(kContactSettings)));
  // The whole list is compared, so a second call or a different one would fail as well.
  EXPECT_EQ(m_host.calls, QStringList{QStringLiteral("friend validation setup")});
  delete dialog.data();
}

TEST_F(FriendDialog, OpeningReportsTheFirstFriendVerificationStampRead) {
  // All eight bytes differ, so a stamp cut to 32 bits or sent with its bytes swapped would not
  // match.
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
    // Both styles run against the same stamps and expect the same report, so reporting from one
    // dialog must not use the stamps up for the next.
    for (int style : {CContactDlgModel::kModeless, CContactDlgModel::kTrayPopup}) {
      auto* dialog = new CContactDlg(kFriend, 30, 7, style, QStringLiteral("你好"), &m_host);
      dialog->Create();
      // The dialog is never shown by the test: the report has to be out by the time Create
      // returns.
      EXPECT_EQ(ReadItemsSent(), c.sent) << "style " << style;
      delete dialog;
    }
  }
}

TEST_F(FriendDialog, TheVerificationTextIsLimitedKeepsLinesAndIsSentAsTyped) {
  OpenContactDialog(kFriend, 10, 0, {}, CContactDlgModel::kModeless, nullptr, &m_host);
  // An open dialog of this type is found by its friend's id, which is how the second call below
  // can reach it instead of making another.
  ASSERT_EQ(AddContactDialogs().size(), 1u);
  QPointer<CContactDlg> dialog = AddContactDialogs().at(kFriend);
  ASSERT_TRUE(dialog);
  // Adding the same person again raises the open dialog.
  OpenContactDialog(kFriend, 10, 0, {}, CContactDlgModel::kModeless, nullptr, &m_host);
  EXPECT_EQ(OpenFriendDialogs(), 1);
  ShowActive(dialog);

  QPlainTextEdit* edit = dialog->VerificationEdit();
  // The typing below depends on this: Return makes a new line only while the edit has the focus.
  ASSERT_TRUE(edit->hasFocus());
  edit->insertPlainText(QStringLiteral("“引号” 'it''s' \"q\" 你好"));
  PressKey(dialog, Qt::Key_Return);  // a new line in the edit
  // The 70 extra letters push the text past the limit, so the edit has to cut it; the size check
  // then expects exactly the limit, counted in UTF-16 units.
  edit->insertPlainText(QStringLiteral("😀 ") + QString(70, u'x'));
  // Read back after the cut, so the request is compared with what the edit really holds and not
  // with what was typed.
  const QString text = edit->toPlainText();
  EXPECT_EQ(text.size(), kVerificationLimit);
  EXPECT_TRUE(text.contains(u'\n'));
  SaveScreenshot(Grab(dialog), QStringLiteral("contactviews-friend-dialog-10-typed"));

  Click(dialog, CenterOf(dialog->ElementAt(kContactFirst)));
  const auto sent = TakeSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].command, CMDG_FRIEND_REQUEST);
  // The friend's id stands at offset 4 of the body in big-endian order, and the message field at
  // offset 12 carries the text as UTF-8.
  EXPECT_EQ(LoadU32BE(sent[0].body.data() + 4), std::uint32_t{kFriend});
  EXPECT_EQ(MessageField(sent[0], 12), text.toUtf8());
  // The entry leaves the map as soon as the dialog closes, while the object itself lives until the
  // deferred delete below.
  EXPECT_TRUE(AddContactDialogs().empty());
  DeleteLater();
  EXPECT_FALSE(dialog);
}

TEST_F(FriendDialog, TheAcceptButtonAcceptsAndItsDropPartOffersAcceptOrRefuse) {
  QPointer<CContactDlg> dialog = Open(30, QStringLiteral("hi"), 4242);
  const CExControl& accept = dialog->ElementAt(kContactAccept);
  // A point near the left edge hits the main part of the button, which accepts at once without a
  // menu.
  Click(dialog, QPoint(accept.m_nX + 20, accept.m_nY + 10));
  auto sent = TakeSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].command, CMDG_FRIEND_REPLY);
  // The reply repeats the request id the dialog was opened with, so the answer can be matched to
  // its request. The field at offset 16 is the decision: 0 here for accepting, 2 further down for
  // refusing.
  EXPECT_EQ(LoadU32BE(sent[0].body.data() + 8), 4242u);
  EXPECT_EQ(LoadU16BE(sent[0].body.data() + 16), 0);
  DeleteLater();
  EXPECT_FALSE(dialog);

  dialog = Open(30, QStringLiteral("hi"), 4243);
  QPoint menuAt;
  // Stands in for the real menu, which would wait for a user. It notes where the menu would open
  // and returns the refusal as the choice.
  dialog->SetMenuChooser([&menuAt](const QPoint& at) {
    menuAt = at;
    return kRefuse;
  });
  const CExControl& arrow = dialog->ElementAt(kContactAccept);
  // Worked out before the click, because the click closes the dialog and its elements must not be
  // read afterwards. The menu belongs 49 pixels from the button's left edge, directly under it.
  const QPoint expectedAt =
      dialog->mapToGlobal(QPoint(arrow.m_nX + 49, arrow.m_nY + arrow.m_nHeight));
  // Five pixels inside the right edge lies in the drop part.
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
  // Created and shown like a modeless window although its style is modal, so the test keeps
  // control and can click; it also deletes the dialog itself at the end.
  auto* deletion = new CContactDlg(kFriend, 51, 0, CContactDlgModel::kModal, {}, &m_host);
  deletion->Create();
  ShowActive(deletion);
  EXPECT_EQ(deletion->ElementAt(kContactCheck).m_nCheck, 1);
  // The button that deletes says so; the other one cancels.
  EXPECT_EQ(deletion->ElementAt(kContactFirst).m_strText, QStringLiteral("删除"));
  EXPECT_EQ(deletion->ElementAt(kContactSecond).m_strText, QStringLiteral("取消"));
  Click(deletion, CenterOf(deletion->ElementAt(kContactCheck)));
  EXPECT_EQ(deletion->ElementAt(kContactCheck).m_nCheck, 0);
  Click(deletion, CenterOf(deletion->ElementAt(kContactFirst)));
  const auto sent = TakeSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].command, CMDG_FRIEND_DELETE);
  // The box was cleared, and the field carries 1: it is the reverse of the check state, so sending
  // m_nCheck as it stands would fail here.
  EXPECT_EQ(LoadU16BE(sent[0].body.data() + 8), 1);
  delete deletion;

  QPointer<CContactDlg> result = Open(13);
  // Leaves just the two calls made by the clicks below.
  m_host.calls.clear();
  Click(result, CenterOf(result->ElementAt(kContactName)));
  // This second click works only if the click on the name, which shows the card, has left the
  // dialog open.
  Click(result, CenterOf(result->ElementAt(kContactSecond)));
  EXPECT_EQ(m_host.calls, (QStringList{QStringLiteral("card 1002"), QStringLiteral("chat 1002")}));
  EXPECT_TRUE(TakeSent().empty());
}

TEST_F(FriendDialog, EnterDoesNothingOutsideTheEditAndEscapeCloses) {
  QPointer<CContactDlg> dialog = Open(12);
  PressKey(dialog, Qt::Key_Return);
  // Return must not press a button here: the dialog stays open, and the last check confirms that
  // neither key sent a request.
  EXPECT_TRUE(dialog->isVisible());
  PressKey(dialog, Qt::Key_Escape);
  // Escape hides the window at once; the object follows with the deferred delete.
  EXPECT_FALSE(dialog->isVisible());
  DeleteLater();
  EXPECT_FALSE(dialog);
  EXPECT_TRUE(TakeSent().empty());
}

namespace {

// What the screen shows of the work area's bottom-right corner: grey, with the shown part of
// the window drawn where it stands.
QImage CornerOfWorkArea(QWidget* window, const QRect& area) {
  // QRect's right and bottom are inclusive, hence 39 and not 40. With a right edge of 1919 and a
  // window 300 wide, the picture starts at 1580 and is 340 wide, so its last column is 1919.
  const QRect corner(area.right() - window->width() - 39, area.bottom() - window->height() - 39,
                     window->width() + 40, window->height() + 40);
  QImage screen(corner.size(), QImage::Format_RGB32);
  screen.fill(QColor(96, 96, 96));
  // A hidden window leaves plain grey, as the user would see it.
  if (!window->isVisible()) return screen;
  // An empty mask means the window is not clipped, so all of it is shown; during the slide the
  // mask's bounds give the visible part.
  const QRect shown = window->mask().isEmpty() ? window->rect() : window->mask().boundingRect();
  QPainter painter(&screen);
  // The window's screen position is shifted by the corner's origin, and just the visible part is
  // copied.
  painter.drawImage(window->pos() + shown.topLeft() - corner.topLeft(), Grab(window), shown);
  return screen;
}

}  // namespace

TEST_F(FriendDialog, ATrayPopupSlidesIntoTheCornerAndClosesOnceTheCursorLeavesAfterTenSeconds) {
  ManualClock::State clock;
  CContactDlg* popup = OpenTrayPopup(22, clock);
  QPointer<CContactDlg> watched = popup;
  ASSERT_TRUE(clock.running);
  // The clock already ticks every half second while the pop-up is still hidden; the first tick is
  // what brings it up.
  EXPECT_EQ(clock.period, 500);
  EXPECT_FALSE(popup->isVisible());

  // The first tick starts a one-second slide upwards into the work area's corner.
  clock.tick();
  ASSERT_TRUE(clock.frames.Running());
  EXPECT_EQ(clock.frames.Duration(), 1000);
  // Starting the slide does not show the window yet: it appears with the first frame, already
  // clipped, and so never flashes at full size.
  EXPECT_FALSE(popup->isVisible());
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  const int height = popup->height();
  struct Moment {
    int ms;
    int shownRows;  // the window's top rows, standing on the work area's bottom edge
  };
  for (const Moment moment :
       {Moment{250, height / 4}, Moment{500, height / 2}, Moment{750, height * 3 / 4}}) {
    SCOPED_TRACE(moment.ms);
    // The time is counted from the start of the slide, not from the previous step: 500 of 1000 ms
    // gives half the height.
    clock.frames.Step(moment.ms);
    ASSERT_TRUE(popup->isVisible());
    // One row of tolerance covers rounding: a quarter of 201 rows is 50.25, while the integer
    // division above gives 50.
    EXPECT_NEAR(popup->mask().boundingRect().height(), moment.shownRows, 1);
    EXPECT_EQ(popup->mask().boundingRect().topLeft(), QPoint(0, 0));
    EXPECT_EQ(popup->x() + popup->width() - 1, area.right());
    // The visible rows end on the work area's last row: with a bottom of 1039 and 50 rows shown,
    // the window stands at y 990. The rest would hang below the work area, and the mask hides it.
    EXPECT_EQ(popup->y() + popup->mask().boundingRect().height() - 1, area.bottom());
    if (moment.ms == 500) {
      SaveScreenshot(CornerOfWorkArea(popup, area),
                     QStringLiteral("contactviews-friend-dialog-22-popup-sliding"));
    }
  }
  clock.frames.Finish();
  EXPECT_TRUE(popup->isVisible());
  // The mask has to be removed at the end, not just grown to full size.
  EXPECT_TRUE(popup->mask().isEmpty());
  EXPECT_EQ(popup->frameGeometry().bottomRight(), area.bottomRight());
  SaveScreenshot(CornerOfWorkArea(popup, area),
                 QStringLiteral("contactviews-friend-dialog-22-popup"));

  clock.cursor = popup->geometry().center();
  // With the first tick above this makes 24 ticks of 500 ms, or 12 seconds, so the ten seconds
  // have passed and only the cursor keeps the pop-up open.
  for (int tick = 2; tick <= 24; ++tick)
    clock.tick();
  EXPECT_TRUE(popup->isVisible());  // the cursor rests on it
  // The opposite corner of the work area is clear of the pop-up, so the very next tick must close
  // it and stop the clock.
  clock.cursor = QPoint(area.left(), area.top());
  clock.tick();
  EXPECT_FALSE(clock.running);
  DeleteLater();
  EXPECT_FALSE(watched);
}

TEST_F(FriendDialog, ATrayPopupClosedDuringItsSlideStaysClosed) {
  ManualClock::State clock;
  CContactDlg* popup = OpenTrayPopup(13, clock);
  QPointer<CContactDlg> watched = popup;
  clock.tick();
  // At 300 of 1000 ms the window is partly shown, so closing it has to end a slide that is still
  // under way.
  clock.frames.Step(300);
  ASSERT_TRUE(popup->isVisible());
  PressKey(popup, Qt::Key_Escape);
  EXPECT_FALSE(clock.frames.Running());  // no later frame shows it again
  EXPECT_FALSE(popup->isVisible());
  // The pop-up is deleted while the test's clock state still exists, which its clock refers to.
  DeleteLater();
  EXPECT_FALSE(watched);
}
