// The broadcast window offscreen over a fake host: its four modes and their layout, the checks
// before a send and what a send hands over (text, RTF with its formats, receivers), the
// restrictions hiding the action button and the refusal notice, replies stacking their
// quotes, the formatting of a selection keeping each character's colour, the read reports on
// activation, the least size, and screenshots of each mode; the program's windows by handle.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>

#include <optional>

#include "BroadcastHost.h"
#include "BroadcastSending.h"
#include "BroadcastWindowsForMainWindow.h"
#include "Colorref.h"
#include "ContactStore.h"
#include "GeneratedSkin.h"
#include "RadioMsgDlg.h"
#include "RichEditEx.h"
#include "RtfText.h"
#include "SkinFiles.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"
#include "TimeTexts.h"

namespace {

// State 2 is what these tests use for an account that is online; the offline case sets 0 instead.
ContactInfo Person(std::int32_t id, const QString& name) {
  ContactInfo info;
  info.m_nId = id;
  info.m_nType = 2;
  info.m_strName = name;
  info.m_nState = 2;
  return info;
}

// Answers the window from plain fields that a test sets beforehand, and records what the window
// asks for in lists the test reads afterwards. No dialog opens and nothing leaves the process, so
// the records outlive a window that has closed itself.
class FakeBroadcastHost final : public BroadcastHost {
 public:
  std::int64_t Now() override { return now; }
  // Size code and text are joined into one string, so a single comparison checks both, as in "2
  // 请选择接收者后再发送广播消息！".
  void Tell(QWidget*, const QString& text, int sizeCode) override {
    told << QStringLiteral("%1 %2").arg(sizeCode).arg(text);
  }
  ContactInfo Own() override { return own; }
  bool SendingDisabled() override { return disabled; }
  // An unknown id gives a default ContactInfo rather than a failure, so a wrong id in a test shows
  // up as a missing name.
  ContactInfo Contact(std::int32_t id) override {
    for (const ContactInfo& contact : contacts)
      if (contact.m_nId == id) return contact;
    return {};
  }
  QString NameList(const std::vector<std::int32_t>& ids) override {
    QStringList names;
    for (const std::int32_t id : ids)
      names << Contact(id).m_strName;
    return names.join(u';');
  }
  // Splits the receivers by the barred list. With 1003 barred, {1002, 1003} gives allowed {1002},
  // forbidden true and names "carol". One barred receiver is enough to set forbidden, so whether a
  // send is possible at all has to be read from allowed.
  SendPermission Permission(const std::vector<std::int32_t>& receivers) override {
    SendPermission permission;
    QStringList names;
    for (const std::int32_t id : receivers) {
      if (std::find(barred.begin(), barred.end(), id) != barred.end())
        names << Contact(id).m_strName;
      else
        permission.allowed.push_back(id);
    }
    permission.forbidden = !names.isEmpty();
    permission.names = names.join(QStringLiteral("、"));
    return permission;
  }
  // Without a value set by the test this acts like a picker left without a choice. The receivers
  // passed in are ignored, so the result is the complete new list and not an addition.
  std::optional<std::vector<ContactInfo>> PickReceivers(QWidget*,
                                                        const std::vector<ContactInfo>&) override {
    return picked;
  }
  std::optional<QColor> PickColour(QWidget*, const QColor&) override { return colour; }
  std::optional<QFont> PickFont(QWidget*, const QFont&) override { return std::nullopt; }
  // Reports success for every broadcast, which is what lets the window close after a send. The
  // broadcast is copied, so it can still be examined once the window is gone.
  bool Send(const OutgoingBroadcast& broadcast) override {
    sent.push_back(broadcast);
    return true;
  }
  void TellRefused(const QString& notice) override { refused << notice; }
  void ReportRead(std::int64_t stamp) override { reads.push_back(stamp); }
  std::int64_t BroadcastStamp() override { return stamp; }
  void WindowClosed(HWND, const QString& key) override { closed << key; }

  // A fixed clock makes the time shown in a compose window predictable.
  std::int64_t now = 1'400'000'000;
  // Must be declared before contacts, whose initializer copies it: members are initialized in
  // declaration order. The entry in contacts is a separate copy, so changing the state of own
  // later leaves that entry as it was.
  ContactInfo own = Person(1001, QStringLiteral("alice"));
  bool disabled = false;
  std::vector<ContactInfo> contacts{own, Person(1002, QStringLiteral("bob")),
                                    Person(1003, QStringLiteral("carol"))};
  std::vector<std::int32_t> barred;
  std::optional<std::vector<ContactInfo>> picked;
  std::optional<QColor> colour;
  std::int64_t stamp = 0;
  QStringList told, refused, closed;
  std::vector<OutgoingBroadcast> sent;
  std::vector<std::int64_t> reads;
};

// The window with its sizing handler in reach.
class SizedRadioMsgDlg : public CRadioMsgDlg {
 public:
  using CRadioMsgDlg::CRadioMsgDlg;
  using CRadioMsgDlg::OnSizing;
};

// Holds one window at a time. The window is deleted in TearDown, before the members are destroyed,
// so the skin and the host it was given are still there while it goes. References returned by the
// helpers are valid only until that window closes or is deleted.
class BroadcastWindow : public ::testing::Test {
 protected:
  void TearDown() override {
    // The pointer is already null when the window closed itself, and deleting null does nothing.
    delete m_window.data();
    ProcessEvents();
  }

  // Prepares a window for writing, sent by alice. Ids and contacts are filled side by side, so the
  // entries at one index describe the same receiver.
  SizedRadioMsgDlg& Compose(std::vector<std::int32_t> ids) {
    auto* window = new SizedRadioMsgDlg(m_host);
    window->m_nSenderId = 1001;
    window->m_strSender = QStringLiteral("alice");
    for (const std::int32_t id : ids) {
      window->m_vecRecvIds.push_back(id);
      window->m_vecRecvContacts.push_back(m_host.Contact(id));
    }
    return Open(window);
  }
  // Prepares a window showing a received broadcast. The receivers' names are fixed to
  // "alice;carol", which replies later quote, and 77 is the stamp that activation reports as read.
  // The message time lies 10,000 seconds before the host's clock.
  SizedRadioMsgDlg& Received(std::int32_t sender, const QString& text, const QString& rtf) {
    auto* window = new SizedRadioMsgDlg(m_host);
    window->m_bShowRecv = true;
    window->m_nSenderId = sender;
    window->m_strSender = m_host.Contact(sender).m_strName;
    window->m_strRecvNames = QStringLiteral("alice;carol");
    window->m_strText = text;
    window->m_strRtf = rtf;
    window->m_tMsgTime = 1'399'990'000;
    window->m_nMsgSid = 77;
    return Open(window);
  }
  // The fields have to be filled before this call, because Create builds the controls from them.
  // Showing the window also activates it, which already triggers a read report. A test opening
  // several windows deletes each one first, since m_window follows only the latest.
  SizedRadioMsgDlg& Open(SizedRadioMsgDlg* window) {
    m_window = window;
    window->Create();
    ShowActive(window);
    return *window;
  }
  // The buttons are elements with a rectangle inside the window, found by id, so the mouse events
  // go to the window itself at the element's centre. Running the events afterwards may destroy the
  // window, so callers ask Closed() before touching it again if the click could close it.
  void Click(CRadioMsgDlg& window, int id) {
    const QRect place = window.ElementAt(id).ClientRect();
    PressMouse(&window, place.center());
    ReleaseMouse(&window, place.center());
    ProcessEvents();
  }
  // Keys go to the widget with the focus, so typing waits until the editor has it. A failed ASSERT
  // here leaves only this helper, and the test itself carries on.
  void Type(CRadioMsgDlg& window, const QString& text) {
    window.Editor()->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return window.Editor()->hasFocus(); }));
    TypeText(text);
  }
  // Events run first because a closing window may be destroyed only from the event loop; the
  // QPointer turns null once that has happened.
  bool Closed() {
    ProcessEvents();
    return m_window.isNull();
  }

  // Declared first, so the skin is in place before the other members and outlives them.
  GeneratedSkin m_skin;
  FakeBroadcastHost m_host;
  QPointer<SizedRadioMsgDlg> m_window;
};

}  // namespace

TEST_F(BroadcastWindow, ComposeLaysOutItsControlsAndSendsFormattedText) {
  CRadioMsgDlg& window = Compose({1002, 1003});
  EXPECT_EQ(window.size(), QSize(540, 445));
  struct Place {
    int id;
    QRect rect;
  };
  // The right edges line up: the add button ends at 455 + 65 = 520 and the action button at 446 +
  // 74 = 520, both 20 pixels inside the 540 wide window, while the title's close button reaches
  // the edge at 500 + 40.
  for (const Place& place : {Place{CRadioMsgDlg::kCloseTitle, {500, 0, 40, 40}},
                             Place{CRadioMsgDlg::kMinimize, {420, 0, 40, 40}},
                             Place{CRadioMsgDlg::kAdd, {455, 94, 65, 25}},
                             Place{CRadioMsgDlg::kColour, {130, 144, 25, 25}},
                             Place{CRadioMsgDlg::kClose, {362, 403, 74, 27}},
                             Place{CRadioMsgDlg::kAction, {446, 403, 74, 27}}})
    EXPECT_EQ(window.ElementAt(place.id).ClientRect(), place.rect) << place.id;
  // The editor leaves 22 pixels on both sides: 540 - 22 - 496 = 22.
  EXPECT_EQ(window.Editor()->geometry(), QRect(22, 177, 496, 198));
  EXPECT_EQ(window.ReceiversEdit()->text(), QStringLiteral("bob;carol"));
  EXPECT_EQ(window.SenderEdit()->text(), QStringLiteral("alice"));
  EXPECT_EQ(window.TimeEdit()->text(), FormatMessageTime(0, m_host.now));
  EXPECT_TRUE(window.ElementAt(CRadioMsgDlg::kAction).m_bVisible);

  // Bold, then red, then an emoticon.
  Click(window, CRadioMsgDlg::kBold);
  // The space is typed while bold is still on, so it belongs to the first run, "Hi ".
  Type(window, QStringLiteral("Hi "));
  // With nothing selected, the second click ends bold for the text typed next and leaves "Hi " as
  // it is.
  Click(window, CRadioMsgDlg::kBold);
  m_host.colour = QColor(255, 0, 0);
  Click(window, CRadioMsgDlg::kColour);
  Type(window, QStringLiteral("red"));
  // Inserted directly rather than through key events; it takes the format at the cursor.
  window.Editor()->insertPlainText(QStringLiteral(" 😀"));
  Click(window, CRadioMsgDlg::kAction);

  ASSERT_EQ(m_host.sent.size(), 1u);
  const OutgoingBroadcast& sent = m_host.sent[0];
  EXPECT_EQ(sent.senderId, 1001);
  EXPECT_EQ(sent.receiverIds, (std::vector<std::int32_t>{1002, 1003}));
  EXPECT_EQ(sent.idsText, QStringLiteral("1002,1003"));
  EXPECT_EQ(sent.plain, QStringLiteral("Hi red 😀"));
  const std::vector<RtfRun> runs = ReadRtf(sent.rtf);
  // The number of runs is left open, because the emoticon may share a run with the red text or
  // have its own. That is also why the last run is checked by its ending.
  ASSERT_GE(runs.size(), 2u);
  EXPECT_EQ(runs[0].text, QStringLiteral("Hi "));
  EXPECT_TRUE(runs[0].format.bold);
  EXPECT_FALSE(runs[1].format.bold);
  EXPECT_EQ(runs[1].format.colour, QColor(255, 0, 0));
  EXPECT_TRUE(runs.back().text.endsWith(QStringLiteral("😀")));
  EXPECT_TRUE(m_host.refused.isEmpty());
  EXPECT_TRUE(Closed());
}

TEST_F(BroadcastWindow, ChecksBeforeASendStopItWithTheirMessage) {
  struct Case {
    const char* what;
    std::vector<std::int32_t> receivers;
    QString text;
    bool online;
    bool disabled;
    QString told;
  };
  // Each case breaks one condition and meets the others, so the expected message can come from
  // that check alone. The digit in front of the text is the size code recorded by the fake host.
  const Case cases[] = {
      {"offline", {1002}, QStringLiteral("x"), false, false, QStringLiteral("1 您还未登录！")},
      {"no receiver",
       {},
       QStringLiteral("x"),
       true,
       false,
       QStringLiteral("2 请选择接收者后再发送广播消息！")},
      {"no text", {1002}, QString(), true, false, QStringLiteral("1 请填写广播内容！")},
      {"sending disabled",
       {1002},
       QStringLiteral("x"),
       true,
       true,
       QStringLiteral("3 您的帐号发送功能被禁用，如有疑问，请联系管理员！")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_host.told.clear();
    // The account's state and the disabled flag are set before the window is created, since the
    // visibility of its buttons depends on them.
    m_host.own.m_nState = c.online ? 2 : 0;
    m_host.disabled = c.disabled;
    CRadioMsgDlg& window = Compose(c.receivers);
    if (!c.text.isEmpty()) Type(window, c.text);
    // Called directly because the action button is hidden in the disabled case and a click could
    // not reach the check.
    window.SendBroadcast();
    EXPECT_EQ(m_host.told, QStringList{c.told});
    EXPECT_TRUE(m_host.sent.empty());
    EXPECT_FALSE(Closed());
    if (c.disabled) {
      // Neither the action nor the add button shows, and Ctrl+Enter sends nothing.
      EXPECT_FALSE(window.ElementAt(CRadioMsgDlg::kAction).m_bVisible);
      EXPECT_FALSE(window.ElementAt(CRadioMsgDlg::kAdd).m_bVisible);
      PressKey(&window, Qt::Key_Return, Qt::ControlModifier);
      // The count stays at the one message from the direct call: the shortcut neither sends nor
      // tells again.
      EXPECT_EQ(m_host.told.size(), 1);
    }
    // These windows stay open after a refused send, so each is removed before the next one takes
    // over m_window.
    delete m_window.data();
  }
}

// The button depends on whether at least one receiver is allowed, not on whether one is barred.
// Carol alone hides it; bob and carol together show it, and the barred name is dealt with after
// the send.
TEST_F(BroadcastWindow, TheRestrictionsHideTheButtonOrNameTheBarredAfterTheSend) {
  m_host.barred = {1003};
  CRadioMsgDlg& alone = Compose({1003});
  EXPECT_FALSE(alone.ElementAt(CRadioMsgDlg::kAction).m_bVisible);
  EXPECT_FALSE(alone.m_bCanSend);
  Type(alone, QStringLiteral("x"));
  // The shortcut could bypass a hidden button, so it has to respect m_bCanSend as well.
  PressKey(alone.Editor(), Qt::Key_Return, Qt::ControlModifier);
  EXPECT_TRUE(m_host.sent.empty());
  EXPECT_FALSE(Closed());
  // Picking bob as well shows the button again.
  m_host.picked = std::vector<ContactInfo>{m_host.Contact(1002), m_host.Contact(1003)};
  // The picked list replaces the receivers. Adding to them would give "carol;bob;carol" in the
  // check below.
  Click(alone, CRadioMsgDlg::kAdd);
  EXPECT_TRUE(alone.ElementAt(CRadioMsgDlg::kAction).m_bVisible);
  EXPECT_EQ(alone.ReceiversEdit()->text(), QStringLiteral("bob;carol"));
  // The broadcast goes to both; the refusal notice names carol and quotes the text.
  PressKey(alone.Editor(), Qt::Key_Return, Qt::ControlModifier);
  ASSERT_EQ(m_host.sent.size(), 1u);
  // The barred id stays in the broadcast: the window does not filter the receivers and reports the
  // refusal separately.
  EXPECT_EQ(m_host.sent[0].receiverIds, (std::vector<std::int32_t>{1002, 1003}));
  ASSERT_EQ(m_host.refused.size(), 1);
  EXPECT_TRUE(m_host.refused[0].startsWith(QStringLiteral("您被禁止发送信息给carol，")));
  // The quote in the notice names both receivers, although its opening sentence names carol alone.
  EXPECT_TRUE(m_host.refused[0].contains(QStringLiteral("发送者：alice  接收者：bob;carol")));
  EXPECT_TRUE(Closed());
}

TEST_F(BroadcastWindow, AReplyQuotesTheReceivedTextAndStacksEarlierQuotesBelow) {
  const QString earlier = QStringLiteral(
      "thanks\r\n\r\n----- 原始消息 -----\r\n发送者：alice  接收者：bob  时间：t\r\n\r\n"
      "hello\r\n----------\r\n");
  // The received text already contains a quote, so the reply has to split "thanks" from it and put
  // the new quote's header above the older one.
  CRadioMsgDlg& window = Received(1002, earlier, QString());
  EXPECT_EQ(window.ElementAt(CRadioMsgDlg::kAction).m_strText, QStringLiteral("回复(&R)"));
  EXPECT_FALSE(window.ElementAt(CRadioMsgDlg::kAdd).m_bVisible);
  EXPECT_TRUE(window.Editor()->isReadOnly());
  // The first click turns this same window into a reply: sender and receiver change places, the
  // editor becomes writable and the button's caption changes. Nothing is sent until the second
  // click.
  Click(window, CRadioMsgDlg::kAction);
  EXPECT_TRUE(m_host.sent.empty());
  EXPECT_FALSE(Closed());
  EXPECT_EQ(window.ElementAt(CRadioMsgDlg::kAction).m_strText, QStringLiteral("发送(&S)"));
  EXPECT_EQ(window.ReceiversEdit()->text(), QStringLiteral("bob"));
  EXPECT_EQ(window.SenderEdit()->text(), QStringLiteral("alice"));
  // The reply goes to the sender alone; carol, who also received the broadcast, appears in the
  // quote but is not addressed.
  EXPECT_EQ(window.m_vecRecvIds, std::vector<std::int32_t>{1002});
  EXPECT_FALSE(window.Editor()->isReadOnly());
  const QString text = window.Editor()->toPlainText();
  // This header is built from the received window's own sender and receiver names, the next one
  // comes from the earlier text. Searching for sender and receivers together keeps the two apart.
  const qsizetype newest = text.indexOf(QStringLiteral("发送者：bob  接收者：alice;carol"));
  const qsizetype oldest = text.indexOf(QStringLiteral("发送者：alice  接收者：bob"));
  ASSERT_GE(newest, 0);
  EXPECT_GT(oldest, newest);
  EXPECT_EQ(text.count(QStringLiteral("hello")), 1);

  // Writing above the quote and sending replies to bob.
  Type(window, QStringLiteral("ok"));
  Click(window, CRadioMsgDlg::kAction);
  ASSERT_EQ(m_host.sent.size(), 1u);
  EXPECT_EQ(m_host.sent[0].receiverIds, std::vector<std::int32_t>{1002});
  // The sent text has CR LF line ends, while the editor's toPlainText gives bare line feeds, so
  // the send has to convert them.
  EXPECT_TRUE(m_host.sent[0].plain.startsWith(QStringLiteral("ok\r\n\r\n----- 原始消息 -----")));
}

TEST_F(BroadcastWindow, ReceivedRtfShowsItsFormatsAndOwnOrSystemBroadcastsOfferNoReply) {
  // In these formats the third value is the colour and the fourth is bold; an invalid QColor
  // leaves the colour unset.
  const QString rtf = WriteRtf({{QStringLiteral("bold"), {{}, 0, QColor(), true}},
                                {QStringLiteral(" blue"), {{}, 0, QColor(0, 0, 255)}}});
  CRadioMsgDlg& window = Received(1002, QStringLiteral("bold blue"), rtf);
  EXPECT_TRUE(window.ElementAt(CRadioMsgDlg::kAction).m_bVisible);
  const std::vector<RtfRun> shown = window.Editor()->Runs();
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, QStringLiteral("bold"));
  EXPECT_TRUE(shown[0].format.bold);
  EXPECT_EQ(shown[1].format.colour, QColor(0, 0, 255));
  delete m_window.data();

  // The sender's id equals the host's own account, 1001, so there is nobody to reply to.
  CRadioMsgDlg& own = Received(1001, QStringLiteral("mine"), QString());
  EXPECT_FALSE(own.ElementAt(CRadioMsgDlg::kAction).m_bVisible);
  delete m_window.data();

  struct Notice {
    QString text;
    QString orange, grey;
  };
  // The first line is expected in orange and the text after it in grey. A notice of one line
  // therefore leaves the grey text empty.
  for (const Notice& notice : {Notice{QStringLiteral("第一行\r\n第二行"), QStringLiteral("第一行"),
                                      QStringLiteral("第二行")},
                               Notice{QStringLiteral("一行"), QStringLiteral("一行"), QString()}}) {
    auto* system = new SizedRadioMsgDlg(m_host);
    system->m_bShowRecv = true;
    system->m_bSystemNotice = true;
    system->m_strSender = QStringLiteral("系统");
    system->m_strText = notice.text;
    CRadioMsgDlg& shownNotice = Open(system);
    EXPECT_FALSE(shownNotice.ElementAt(CRadioMsgDlg::kAction).m_bVisible);
    QString orange, grey;
    // A block is one paragraph and its fragments are stretches of equal format. Gathering the text
    // by colour ignores how the lines are divided, and text in any third colour would be missing
    // from both strings.
    for (QTextBlock block = shownNotice.Editor()->document()->begin(); block.isValid();
         block = block.next())
      for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QColor colour = it.fragment().charFormat().foreground().color();
        if (colour == QColor(255, 102, 0)) orange += it.fragment().text();
        if (colour == QColor(128, 128, 128)) grey += it.fragment().text();
      }
    EXPECT_EQ(orange, notice.orange);
    EXPECT_EQ(grey, notice.grey);
    delete m_window.data();
  }
}

TEST_F(BroadcastWindow, AFailedBroadcastIsSentAgainToItsReceiversAndTakesNoFormatting) {
  auto* window = new SizedRadioMsgDlg(m_host);
  window->m_bShowRecv = true;
  window->m_bResend = true;
  window->m_nSenderId = 1001;
  window->m_strSender = QStringLiteral("alice");
  window->m_strText = QStringLiteral("lost");
  // A failed broadcast gets its receivers from this text, not from m_vecRecvIds. The window has to
  // turn it into ids for the send and look up the names for display.
  window->m_strResendIds = QStringLiteral("1002,1003");
  window->m_tMsgTime = 1'399'990'000;
  CRadioMsgDlg& failed = Open(window);
  EXPECT_EQ(failed.windowTitle(), QStringLiteral("广播消息发送失败"));
  EXPECT_EQ(failed.ElementAt(CRadioMsgDlg::kAction).m_strText, QStringLiteral("重新发送(&S)"));
  // Wider than the normal action button, 80 instead of 74, but with the same right edge: 440 + 80
  // = 520.
  EXPECT_EQ(failed.ElementAt(CRadioMsgDlg::kAction).ClientRect(), QRect(440, 403, 80, 27));
  EXPECT_FALSE(failed.ElementAt(CRadioMsgDlg::kAdd).m_bVisible);
  EXPECT_EQ(failed.ReceiversEdit()->text(), QStringLiteral("bob;carol"));
  EXPECT_TRUE(
      failed.Editor()->toPlainText().contains(QStringLiteral("系统提示：广播消息发送失败！")));
  failed.Editor()->selectAll();
  // The whole text is selected, so a working bold button would visibly change it. Both the
  // button's state and the text's weight must stay as they were.
  Click(failed, CRadioMsgDlg::kBold);
  EXPECT_FALSE(failed.m_bBold);
  EXPECT_TRUE(failed.Editor()->textCursor().charFormat().fontWeight() < QFont::Bold);
  Click(failed, CRadioMsgDlg::kAction);
  ASSERT_EQ(m_host.sent.size(), 1u);
  EXPECT_EQ(m_host.sent[0].idsText, QStringLiteral("1002,1003"));
  EXPECT_EQ(m_host.sent[0].receiverIds, (std::vector<std::int32_t>{1002, 1003}));
  // The failure notice shown in the editor is not part of the message: only the original text goes
  // out again.
  EXPECT_EQ(m_host.sent[0].plain, QStringLiteral("lost"));
  EXPECT_TRUE(Closed());
}

// Bold must be merged into the existing formats. Applying one complete format to the selection
// would give both halves the same colour and join them into a single run.
TEST_F(BroadcastWindow, BoldOverASelectionKeepsEachCharactersColour) {
  CRadioMsgDlg& window = Compose({1002});
  window.Editor()->SetRtf(WriteRtf({{QStringLiteral("ab"), {{}, 0, QColor(255, 0, 0)}},
                                    {QStringLiteral("cd"), {{}, 0, QColor(0, 128, 0)}}}));
  window.Editor()->selectAll();
  window.ToggleBold();
  const std::vector<RtfRun> runs = window.Editor()->Runs();
  ASSERT_EQ(runs.size(), 2u);
  for (const RtfRun& run : runs)
    EXPECT_TRUE(run.format.bold) << run.text.toStdString();
  EXPECT_EQ(runs[0].format.colour, QColor(255, 0, 0));
  EXPECT_EQ(runs[1].format.colour, QColor(0, 128, 0));
  // The flag follows the change, so the next toggle takes bold off again.
  EXPECT_TRUE(window.m_bBold);
}

TEST_F(BroadcastWindow, ActivationReportsTheBroadcastRead) {
  CRadioMsgDlg& received = Received(1002, QStringLiteral("x"), QString());
  // Opening the window has already activated it once. Showing it again repeats the report, so a
  // received broadcast's stamp is not held back as already reported.
  ASSERT_EQ(m_host.reads, std::vector<std::int64_t>{77});
  received.hide();
  ShowActive(&received);
  EXPECT_EQ(m_host.reads, (std::vector<std::int64_t>{77, 77}));
  delete m_window.data();

  // A compose window reports the kind-8 stamp only when it has grown.
  m_host.reads.clear();
  // Set before Compose, because opening the window already makes the first comparison.
  m_host.stamp = 5;
  CRadioMsgDlg& compose = Compose({1002});
  compose.hide();
  // The stamp is still 5 here, so this activation adds nothing. Reporting on every activation
  // would give 5, 5, 6 instead of 5, 6.
  ShowActive(&compose);
  m_host.stamp = 6;
  compose.hide();
  ShowActive(&compose);
  EXPECT_EQ(m_host.reads, (std::vector<std::int64_t>{5, 6}));
}

TEST_F(BroadcastWindow, DraggingAnEdgeKeepsTheLeastSizeAndTheOppositeEdge) {
  SizedRadioMsgDlg& window = Compose({1002});
  // The proposed 400 is below the least width of 540. The right edge stays at 300 + 400 - 1 = 699,
  // so the left edge moves to 160; keeping the left edge instead would push the window away while
  // it is dragged.
  const QRect narrower = window.OnSizing(Qt::LeftEdge, QRect(300, 100, 400, 445));
  EXPECT_EQ(narrower.size(), QSize(540, 445));
  EXPECT_EQ(narrower.right(), QRect(300, 100, 400, 445).right());
  // Here the top edge stays at 100 and the height rises from 300 to 445. The width of 600 is above
  // the least width and is kept.
  const QRect lower = window.OnSizing(Qt::BottomEdge, QRect(100, 100, 600, 300));
  EXPECT_EQ(lower, QRect(100, 100, 600, 445));
}

TEST_F(BroadcastWindow, Screenshots) {
  // Checks and saves one window, then deletes it, so the reference passed in must not be used
  // after the call.
  const auto shoot = [&](CRadioMsgDlg& window, const QString& name) {
    const QImage shot = Grab(&window);
    SaveScreenshot(shot, name);
    // The title in the skin's title colour over the title band, and the editor's text.
    EXPECT_TRUE(HasInk(shot, window.ElementAt(CRadioMsgDlg::kTitle).ClientRect(),
                       ColorFromRef(g_skinColors.qcolor[5]), shot.pixelColor(10, 22)))
        << name.toStdString();
    // Cutting 150 pixels from the bottom leaves the top 48 of the editor's 198, where the text
    // begins. Orange is accepted besides black because the first line of a system notice is drawn
    // in it.
    EXPECT_TRUE(
        HasInk(shot, window.Editor()->geometry().adjusted(0, 0, 0, -150), Qt::black) ||
        HasInk(shot, window.Editor()->geometry().adjusted(0, 0, 0, -150), QColor(255, 102, 0)))
        << name.toStdString();
    delete m_window.data();
  };
  CRadioMsgDlg& compose = Compose({1002, 1003});
  // An empty editor would have no ink for the check to find.
  Type(compose, QStringLiteral("大家好"));
  shoot(compose, QStringLiteral("BroadcastWindow-compose"));
  shoot(Received(1002, QStringLiteral("bold blue"),
                 WriteRtf({{QStringLiteral("bold"), {{}, 0, QColor(), true}},
                           {QStringLiteral(" blue"), {{}, 0, QColor(0, 0, 255)}}})),
        QStringLiteral("BroadcastWindow-received"));
  auto* system = new SizedRadioMsgDlg(m_host);
  system->m_bShowRecv = true;
  system->m_bSystemNotice = true;
  system->m_strSender = QStringLiteral("系统");
  system->m_strRecvNames = QStringLiteral("alice");
  // The line break makes the picture show both notice colours, orange above grey.
  system->m_strText = QStringLiteral("您被禁止发送信息给carol，详情请咨询管理员！\r\n原始消息");
  shoot(Open(system), QStringLiteral("BroadcastWindow-notice"));
  auto* failed = new SizedRadioMsgDlg(m_host);
  failed->m_bShowRecv = true;
  failed->m_bResend = true;
  failed->m_nSenderId = 1001;
  failed->m_strSender = QStringLiteral("alice");
  failed->m_strText = QStringLiteral("lost");
  failed->m_strResendIds = QStringLiteral("1002");
  shoot(Open(failed), QStringLiteral("BroadcastWindow-failed"));
}

// The windows as the main window and the incoming events reach them: a received broadcast kept
// hidden until it is opened by its handle, a compose window in front, and a hidden window
// closed when it is no longer wanted.
TEST(BroadcastWindowsOfTheProgram, HiddenBroadcastsOpenByTheirHandleAndComposeWindowsShowAtOnce) {
  GeneratedSkin skin;
  CContactStore store;
  BroadcastWindowsForMainWindow windows(store);
  // Constructing the object is enough to make it the current one, so code that knows just the
  // interface reaches it. The cast compares pointers of the same base type.
  ASSERT_EQ(&BroadcastWindowCalls::Current(), static_cast<BroadcastWindowCalls*>(&windows));
  BroadcastShown shown;
  shown.senderId = 1002;
  shown.senderName = QStringLiteral("bob");
  shown.body = QStringLiteral("hello");
  shown.time = 1'399'990'000;
  // The false keeps the window hidden. A handle is returned all the same, and it is what later
  // opens or destroys the window.
  const HWND hidden = BroadcastWindowCalls::Current().CreateBroadcastShown(shown, false);
  ASSERT_NE(hidden, HWND{});
  QPointer<CRadioMsgDlg> window = windows.Find(hidden);
  ASSERT_TRUE(window);
  // The object exists but Create has not run yet, so its controls must not be used before
  // OpenWindow.
  EXPECT_FALSE(window->m_bCreated);
  EXPECT_FALSE(window->isVisible());
  BroadcastWindowCalls::Current().OpenWindow(hidden);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->Editor()->toPlainText().trimmed(), QStringLiteral("hello"));
  EXPECT_EQ(window->ElementAt(CRadioMsgDlg::kAction).m_strText, QStringLiteral("回复(&R)"));

  BroadcastWindowCalls::Current().DestroyBroadcastShown(hidden);
  // Destruction may wait for the event loop, so the test waits for the pointer to clear before it
  // looks the handle up.
  ASSERT_TRUE(WaitUntil([&] { return window.isNull(); }));
  // A handle whose window is gone gives null rather than a stale pointer.
  EXPECT_EQ(windows.Find(hidden), nullptr);

  BroadcastWindowCalls::Current().CreateBroadcastWindow(QStringLiteral("alice"), 1001,
                                                        {Person(1002, QStringLiteral("bob"))});
  CRadioMsgDlg* compose = nullptr;
  // The call is used without a returned handle, so the window is found among the visible top-level
  // widgets. The hidden broadcast was destroyed before, which leaves the compose window as the one
  // to match.
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* dialog = dynamic_cast<CRadioMsgDlg*>(top); dialog && dialog->isVisible())
      compose = dialog;
  ASSERT_NE(compose, nullptr);
  EXPECT_EQ(compose->ReceiversEdit()->text(), QStringLiteral("bob"));
  EXPECT_EQ(compose->m_vecRecvIds, std::vector<std::int32_t>{1002});
  EXPECT_EQ(compose->ElementAt(CRadioMsgDlg::kAction).m_strText, QStringLiteral("发送(&S)"));
}
