// Two whole programs, alice's and bob's, each started as a user starts it, on an X server of
// the test's own, signed in on the stand-in service and driven only through their windows: the
// pointer and the keys go through XTest, what the windows show is read from the screen, and
// what a program keeps from its own files (bob's chat log, read with the sqlcipher tool).
// Where an element lies comes from the layouts the programs place their windows with, for the
// window's size as the X server gives it. The programs and the server are started once for
// the suite; the cases run in order, each from the windows the one before left. A screenshot
// of each state goes to the screenshots folder (TwoProgramsOnX-<nn>-<state>.png).

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <X11/keysym.h>

#include <memory>
#include <optional>

#include "ChatElementIds.h"
#include "ChatLayout.h"
#include "MainPanelElements.h"
#include "MainWindowLayout.h"
#include "ProgramProcess.h"
#include "SkinTestSupport.h"
#include "StandinProcess.h"
#include "TestSupport.h"
#include "XServer.h"
#include "contactviews/dialogs/UserSelDlg.h"

namespace {

constexpr std::int32_t kAlice = 1001;
// A whole sanitized program signs in within seconds; the bound only catches one that hangs.
constexpr int kSignInMs = 60000;
// A window or a change that follows a click or a key.
constexpr int kShownMs = 20000;
// The stand-in keeps the demo organisation's password for every account.
const QString kPassword = QStringLiteral("demo1234");
// The built-in pass phrase that the databases keep without a keyring.
const QString kPassPhrase = QStringLiteral("hvqtn+47519362.");

// The colleagues list (the main window's service tab) shows one row of 46 pixels per colleague
// with small avatars, ordered by account: alice, bob, carol...
constexpr int kColleagueRowHeight = 46;
constexpr int kBobsRow = 1;
constexpr int kAlicesRow = 0;
// The rows of a conversation window's participants tree.
constexpr int kParticipantRowHeight = 20;
// The rows of the participant picker's lists.
constexpr int kPickerRowHeight = 30;

// Where each program's windows are put, so that none hides another; a main window against the
// top edge of the screen would slide up out of view.
const QPoint kAliceMainAt(0, 20);
const QPoint kAliceChatAt(320, 20);
const QPoint kBobMainAt(1290, 20);
const QPoint kBobChatAt(640, 620);
const QPoint kCarolChatAt(0, 620);

// The pixels of the image that differ from its most frequent colour.
int Ink(const QImage& image) {
  QHash<QRgb, int> counts;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      ++counts[image.pixel(x, y)];
  int most = 0;
  for (const int count : counts)
    most = std::max(most, count);
  return image.width() * image.height() - most;
}

// The blinking caret of an input inks up to this many pixels; a typed word many more.
constexpr int kCaretInk = 40;
bool HoldsText(const QImage& input) {
  return Ink(input) > 4 * kCaretInk;
}

// The bands of rows of the image that hold ink (a line of text is one band).
int InkBands(const QImage& image) {
  const QRgb background = image.pixel(0, 0);
  int bands = 0;
  bool inBand = false;
  for (int y = 0; y < image.height(); ++y) {
    bool ink = false;
    for (int x = 0; x < image.width() && !ink; ++x)
      ink = image.pixel(x, y) != background;
    if (ink && !inBand) ++bands;
    inBand = ink;
  }
  return bands;
}

struct Program {
  std::unique_ptr<ProgramProcess> process;
  std::optional<XServer::Window> main;
  bool colleaguesShown = false;
};

struct Desk {
  QTemporaryDir root;
  XServer x;
  std::unique_ptr<StandinProcess> service;
  Program alice;
  Program bob;
  int shots = 0;
};

class TwoProgramsOnX : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_desk = new Desk;
    Desk& d = *s_desk;
    if (!d.x.Started()) return;
    d.service = std::make_unique<StandinProcess>(
        d.root.filePath(QStringLiteral("directory.db")).toStdString());
    if (!d.service->Started()) return;
    // Bob first, so that alice finds him online.
    SignIn(d.bob, "bob", kBobMainAt);
    if (!d.bob.main) return;
    // Bob's log is looked at again whenever his program writes a file of his folder.
    d.x.WatchFolder(d.bob.process->UserFolder());
    SignIn(d.alice, "alice", kAliceMainAt);
  }
  static void TearDownTestSuite() {
    delete s_desk;
    s_desk = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(s_desk->x.Started()) << qPrintable(s_desk->x.Failure());
    ASSERT_TRUE(s_desk->service && s_desk->service->Started()) << "the stand-in did not start";
    ASSERT_TRUE(s_desk->bob.main) << "bob's program showed no main window:\n"
                                  << qPrintable(Output(s_desk->bob));
    ASSERT_TRUE(s_desk->alice.main) << "alice's program showed no main window:\n"
                                    << qPrintable(Output(s_desk->alice));
  }

  static QString Output(const Program& program) {
    return program.process ? program.process->Output() : QString();
  }

  // Starts the program of the account (its name before "@demo.pelquardo") and waits for its
  // main window, which then goes to the place.
  static void SignIn(Program& program, const char* name, QPoint place) {
    Desk& d = *s_desk;
    const QString account = QString::fromLatin1(name) + QStringLiteral("@demo.pelquardo");
    program.process =
        std::make_unique<ProgramProcess>(d.root.filePath(QString::fromLatin1(name)), account,
                                         kPassword, d.x.DisplayName(), d.service->RoutePort());
    if (!program.process->Started()) return;
    // The main window is the program's tall window; the sign-in form is smaller.
    program.main = d.x.WaitForWindow(
        program.process->Pid(),
        [](const XServer::Window& w) { return !w.popup && w.rect.height() >= 600; }, kSignInMs);
    if (program.main && !MoveDrawn(*program.main, place)) program.main.reset();
  }

  // Moves the window to the place and waits until its program has drawn it there.
  static bool MoveDrawn(XServer::Window& window, QPoint place) {
    Desk& d = *s_desk;
    const std::size_t before = d.x.DrawCount();
    d.x.Move(window.id, place);
    window.rect.moveTopLeft(place);
    const int area = window.rect.width() * window.rect.height();
    return d.x.WaitForDrawn(before, window.rect, kShownMs) &&
           d.x.WaitUntil([&] { return Ink(d.x.Grab(window.rect)) > area / 4; }, kShownMs);
  }

  // Saves what the screen shows of the windows' rectangles, side by side.
  static void Shoot(const char* state, std::initializer_list<QRect> rects) {
    Desk& d = *s_desk;
    QRect all;
    for (const QRect& rect : rects)
      all = all.united(rect);
    SaveScreenshot(d.x.Grab(all), QStringLiteral("TwoProgramsOnX-%1-%2")
                                      .arg(++d.shots, 2, 10, QLatin1Char('0'))
                                      .arg(QLatin1String(state)));
  }

  // The row of the colleagues list in the program's main window, on the screen.
  static QRect ColleagueRow(const Program& program, int row) {
    const QRect window = program.main->rect;
    MainLayoutInput input;
    input.width = window.width();
    input.height = window.height();
    const QRect list = LayoutMainWindow(input).staffPane.translated(window.topLeft());
    return QRect(list.left(), list.top() + row * kColleagueRowHeight, list.width(),
                 kColleagueRowHeight);
  }

  // Shows the colleagues list of the program's main window (the first time, until the list
  // has replaced the pane before it) and double-clicks the row; the conversation window that
  // opens with the title, moved to the place.
  static std::optional<XServer::Window> OpenConversation(Program& program, int row,
                                                         const QString& title, QPoint place) {
    Desk& d = *s_desk;
    const QRect window = program.main->rect;
    const QRect rowRect = ColleagueRow(program, row);
    if (!program.colleaguesShown) {
      const QImage before = d.x.Grab(rowRect);
      d.x.Click(
          window.topLeft() +
          LayoutTabRowPlaces(window.width(), false).elements.at(MainElement::kServiceTab).center());
      program.colleaguesShown = d.x.WaitUntil(
          [&] {
            const QImage now = d.x.Grab(rowRect);
            return now != before && Ink(now) > rowRect.width() * rowRect.height() / 20;
          },
          kShownMs);
      if (!program.colleaguesShown) return std::nullopt;
    }
    d.x.Click(rowRect.center(), 2);
    std::optional<XServer::Window> chat = d.x.WaitForWindow(
        program.process->Pid(), [&](const XServer::Window& w) { return w.title == title; },
        kShownMs);
    if (!chat) {
      Shoot("no-conversation", {d.x.Screen()});
      return chat;
    }
    return MoveDrawn(*chat, place) ? chat : std::nullopt;
  }

  // Where the layout puts everything of a conversation window of the kind and its size.
  static ChatLayout::Result Placed(ChatKind kind, const XServer::Window& window) {
    ChatLayout::Input input;
    input.kind = kind;
    input.client = window.rect.size();
    return ChatLayout::Layout(input);
  }
  static QRect OnScreen(const XServer::Window& window, const QRect& rect) {
    return rect.translated(window.rect.topLeft());
  }
  static QRect ElementOf(ChatKind kind, const XServer::Window& window, int element) {
    return OnScreen(window, Placed(kind, window).elements.at(element).rect);
  }

  // The contents of bob's one-to-one log rows from alice, as stored. The tool reads a copy
  // of the database with its journals, taken without a lock: a reader's lock on the file
  // itself would make the program's own writes wait or fail.
  static QStringList BobsRowsFromAlice() {
    const QString copy = s_desk->root.filePath(QStringLiteral("bob-log.db"));
    const QString file = s_desk->bob.process->UserFolder() + QStringLiteral("/kiv_new.db");
    for (const QString& suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal")}) {
      QFile::remove(copy + suffix);
      if (QFile::exists(file + suffix)) QFile::copy(file + suffix, copy + suffix);
    }
    const QString out = RunSqlcipher(
        copy,
        QStringLiteral("PRAGMA key='%1';\nSELECT hex(content) FROM singlelog WHERE sender=%2;\n")
            .arg(kPassPhrase)
            .arg(kAlice));
    QStringList rows;
    for (const QString& line : out.split(u'\n', Qt::SkipEmptyParts))
      rows << QString::fromUtf8(QByteArray::fromHex(line.trimmed().toLatin1()));
    return rows;
  }
  static int CountBobsRowsWith(const QString& text) {
    int count = 0;
    for (const QString& row : BobsRowsFromAlice())
      count += row.contains(text) ? 1 : 0;
    return count;
  }

  struct Places {
    QRect aliceView, aliceInput, bobView;
  };
  static Places ChatPlaces() {
    return {OnScreen(*s_aliceChat, Placed(ChatKind::OneToOne, *s_aliceChat).view),
            OnScreen(*s_aliceChat, Placed(ChatKind::OneToOne, *s_aliceChat).input),
            OnScreen(*s_bobChat, Placed(ChatKind::OneToOne, *s_bobChat).view)};
  }

  // Types the lines into alice's input with the key (and its modifiers) between them; true
  // once the input shows as many lines of text.
  static bool TypeInAlicesInput(const QStringList& lines, unsigned long breakKey,
                                const std::vector<unsigned long>& modifiers) {
    Desk& d = *s_desk;
    const QRect input = ChatPlaces().aliceInput;
    d.x.Focus(s_aliceChat->id);
    d.x.Click(input.center());
    for (int i = 0; i < lines.size(); ++i) {
      if (i > 0) d.x.Key(breakKey, modifiers);
      d.x.Type(lines[i]);
    }
    return d.x.WaitUntil(
        [&] {
          const QImage shown = d.x.Grab(input);
          return HoldsText(shown) && InkBands(shown) == lines.size();
        },
        kShownMs);
  }

  // Sends what alice's input holds with the key and checks that it leaves her input for her
  // view, reaches bob's open window and lies once in bob's log, the lines kept.
  static void ExpectSentToBob(const QString& text, unsigned long key,
                              const std::vector<unsigned long>& modifiers) {
    Desk& d = *s_desk;
    const Places places = ChatPlaces();
    const QImage alicesView = d.x.Grab(places.aliceView);
    const QImage bobsView = d.x.Grab(places.bobView);
    d.x.Key(key, modifiers);
    EXPECT_TRUE(d.x.WaitUntil([&] { return !HoldsText(d.x.Grab(places.aliceInput)); }, kShownMs))
        << "the key did not send alice's text";
    EXPECT_TRUE(d.x.WaitUntil([&] { return d.x.Grab(places.aliceView) != alicesView; }, kShownMs))
        << "alice's view does not show what she sent";
    EXPECT_TRUE(d.x.WaitUntil([&] { return d.x.Grab(places.bobView) != bobsView; }, kShownMs))
        << "bob's open window does not show what alice sent";
    EXPECT_TRUE(d.x.WaitUntil([&] { return CountBobsRowsWith(text) == 1; }, kShownMs))
        << "bob's log rows from alice: " << qPrintable(BobsRowsFromAlice().join(u'|'));
  }

  // Alice makes her conversation with bob a multi-person one with carol: the participants
  // button opens the picker, the search finds carol, a double click chooses her and OK starts
  // the conversation, whose window goes where her one-to-one window was.
  static bool OpenMultiPersonConversation() {
    Desk& d = *s_desk;
    const pid_t alice = d.alice.process->Pid();
    const std::size_t before = d.x.DrawCount();
    d.x.Click(ElementOf(ChatKind::OneToOne, *s_aliceChat, ChatElement::kParticipants).center());
    const std::optional<XServer::Window> picker = d.x.WaitForWindow(
        alice,
        [](const XServer::Window& w) {
          return !w.popup && w.rect.size() == QSize(CUserSelDlg::kWidth, CUserSelDlg::kHeight);
        },
        kShownMs);
    // A step that does not come leaves the screen as it was for the report.
    const auto stopped = [&d](const char* step) {
      Shoot(step, {d.x.Screen()});
      ADD_FAILURE() << step;
      return false;
    };
    if (!picker || !d.x.WaitForDrawn(before, picker->rect, kShownMs)) return stopped("no-picker");
    // The picker's search box, the list of what it found and the list of the chosen people.
    const QPoint at = picker->rect.topLeft();
    const QRect search = QRect(23, 65, 194, 19).translated(at);
    const QRect found = QRect(22, 96, 194, 223).translated(at);
    const QRect chosen = QRect(261, 96, 237, 223).translated(at);
    d.x.Focus(picker->id);
    d.x.Click(search.center());
    const QImage foundBefore = d.x.Grab(found);
    d.x.Type(QStringLiteral("carol"));
    if (!d.x.WaitUntil([&] { return d.x.Grab(found) != foundBefore; }, kShownMs))
      return stopped("picker-found-nobody");
    const QImage chosenBefore = d.x.Grab(chosen);
    // The organisation's row, then carol's.
    d.x.Click(found.topLeft() + QPoint(found.width() / 2, kPickerRowHeight * 3 / 2), 2);
    if (!d.x.WaitUntil([&] { return d.x.Grab(chosen) != chosenBefore; }, kShownMs))
      return stopped("picker-chose-nobody");
    Shoot("picker-carol-chosen", {picker->rect});
    d.x.Click(at + QPoint(CUserSelDlg::kWidth - 178 + 37, CUserSelDlg::kHeight - 42 + 13));
    s_multiChat = d.x.WaitForWindow(
        alice, [](const XServer::Window& w) { return w.title.startsWith(u"多人对话"); }, kShownMs);
    if (!s_multiChat || !MoveDrawn(*s_multiChat, kAliceChatAt))
      return stopped("no-multi-person-window");
    Shoot("multi-person", {d.x.Screen()});
    return true;
  }

  // The participants tree's row of alice's multi-person window, on the screen.
  static QRect ParticipantRow(int row) {
    const QRect tree =
        OnScreen(*s_multiChat, Placed(ChatKind::MultiPerson, *s_multiChat).memberTree);
    return QRect(tree.left(), tree.top() + row * kParticipantRowHeight, tree.width(),
                 kParticipantRowHeight);
  }

  // Alice's program log (UTF-16 text).
  static QString AlicesLog() {
    const QByteArray bytes =
        ReadFileBytes(s_desk->alice.process->UserFolder() + QStringLiteral("/exe_log.txt"));
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()),
                              bytes.size() / 2);
  }

  static Desk* s_desk;
  // The conversation windows the cases share: alice's with bob, bob's with alice.
  static std::optional<XServer::Window> s_aliceChat;
  static std::optional<XServer::Window> s_bobChat;
  // Alice's multi-person conversation with bob and carol.
  static std::optional<XServer::Window> s_multiChat;
};

Desk* TwoProgramsOnX::s_desk = nullptr;
std::optional<XServer::Window> TwoProgramsOnX::s_aliceChat;
std::optional<XServer::Window> TwoProgramsOnX::s_bobChat;
std::optional<XServer::Window> TwoProgramsOnX::s_multiChat;

TEST_F(TwoProgramsOnX, AlicesLineReachesBobsOpenWindowAndHisLogOnce) {
  Desk& d = *s_desk;
  s_bobChat = OpenConversation(d.bob, kAlicesRow, QStringLiteral("alice"), kBobChatAt);
  ASSERT_TRUE(s_bobChat) << "bob's double click on alice opened no conversation window";
  s_aliceChat = OpenConversation(d.alice, kBobsRow, QStringLiteral("bob"), kAliceChatAt);
  ASSERT_TRUE(s_aliceChat) << "alice's double click on bob opened no conversation window";
  Shoot("conversations-open", {d.alice.main->rect, s_aliceChat->rect, s_bobChat->rect});
  Shoot("main-windows", {d.alice.main->rect, d.bob.main->rect});

  // A new account sends with Ctrl+Enter.
  const QString line = QStringLiteral("Hello Bob, the build is green 42");
  ASSERT_TRUE(TypeInAlicesInput({line}, XK_Return, {XK_Control_L}));
  Shoot("alice-typed", {s_aliceChat->rect});
  EXPECT_EQ(CountBobsRowsWith(line), 0);
  ExpectSentToBob(line, XK_Return, {XK_Control_L});
  Shoot("line-received", {s_aliceChat->rect, s_bobChat->rect});
}

// Alice captures bob's conversation window from her own: the capture button freezes the screen
// under the capture window, a click on bob's window selects it, a double click inside finishes,
// and the picture lands in her input; sent, it reaches bob's log and his folder as a picture of
// the selection's size.
TEST_F(TwoProgramsOnX, ACaptureInsertedInAlicesInputArrivesAtBobAsAPicture) {
  ASSERT_TRUE(s_aliceChat && s_bobChat) << "the conversation windows did not open";
  Desk& d = *s_desk;
  const pid_t alice = d.alice.process->Pid();
  const QRect button = ElementOf(ChatKind::OneToOne, *s_aliceChat, ChatElement::kScreenCapture);
  const QImage bobsWindow = d.x.Grab(s_bobChat->rect);
  // The button's left part; its right edge opens the capture menu.
  d.x.Click(QPoint(button.left() + 4, button.center().y()));
  const std::optional<XServer::Window> capture = d.x.WaitForWindow(
      alice, [&](const XServer::Window& w) { return w.rect == d.x.Screen(); }, kShownMs);
  ASSERT_TRUE(capture) << "the capture window did not cover the screen:\n"
                       << qPrintable(Output(d.alice));
  // Bob's window shows dimmed under the capture window until a click selects it, then bright
  // as it was.
  ASSERT_TRUE(d.x.WaitUntil([&] { return d.x.Grab(s_bobChat->rect) != bobsWindow; }, kShownMs));
  const QPoint bobs = s_bobChat->rect.center();
  d.x.Click(bobs);
  ASSERT_TRUE(d.x.WaitUntil([&] { return d.x.Grab(s_bobChat->rect) == bobsWindow; }, kShownMs));
  Shoot("capture-selected", {d.x.Screen()});
  const int rowsBefore = CountBobsRowsWith(QStringLiteral("[PIC]"));
  d.x.Click(bobs, 2);
  ASSERT_TRUE(d.x.WaitForWindowGone(capture->id, kShownMs)) << "the capture did not finish";
  ASSERT_TRUE(d.x.WaitUntil([&] { return Ink(d.x.Grab(ChatPlaces().aliceInput)) > 0; }, kShownMs));
  Shoot("capture-in-input", {s_aliceChat->rect});

  d.x.Focus(s_aliceChat->id);
  d.x.Click(ChatPlaces().aliceInput.bottomRight() - QPoint(5, 5));
  d.x.Key(XK_Return, {XK_Control_L});
  ASSERT_TRUE(d.x.WaitUntil(
      [&] { return CountBobsRowsWith(QStringLiteral("[PIC]")) == rowsBefore + 1; }, kShownMs))
      << "bob's log rows from alice: " << qPrintable(BobsRowsFromAlice().join(u'|'));
  const QStringList rows = BobsRowsFromAlice();
  const auto row = std::find_if(rows.begin(), rows.end(), [](const QString& text) {
    return text.contains(QStringLiteral("[PIC]"));
  });
  ASSERT_NE(row, rows.end());
  const qsizetype start = row->indexOf(QStringLiteral("[PIC]"));
  const qsizetype end = row->indexOf(QStringLiteral("[\\PIC]"), start);
  ASSERT_TRUE(start >= 0 && end > start) << qPrintable(*row);
  const QString path = row->mid(start + 5, end - start - 5);
  QImage received;
  EXPECT_TRUE(d.x.WaitUntil([&] { return received.load(path); }, kShownMs)) << qPrintable(path);
  EXPECT_EQ(received.size(), s_bobChat->rect.size());
  Shoot("capture-received", {s_aliceChat->rect, s_bobChat->rect});
}

TEST_F(TwoProgramsOnX, TheSendKeyMenuSwitchesBetweenEnterAndCtrlEnter) {
  ASSERT_TRUE(s_aliceChat && s_bobChat) << "the conversation windows did not open";
  Desk& d = *s_desk;
  const struct {
    const char* state;
    int entry;  // of the menu: 1 "按Enter键发送", 2 "按Ctrl+Enter键发送"
    unsigned long breakKey;
    std::vector<unsigned long> breakModifiers;
    std::vector<unsigned long> sendModifiers;
  } keys[] = {
      {"enter-sends", 1, XK_Return, {XK_Control_L}, {}},
      {"ctrl-enter-sends", 2, XK_Return, {}, {XK_Control_L}},
  };
  for (const auto& key : keys) {
    SCOPED_TRACE(key.state);
    const QRect arrow = ElementOf(ChatKind::OneToOne, *s_aliceChat, ChatElement::kSendKey);
    const std::size_t before = d.x.DrawCount();
    d.x.Click(arrow.center());
    const std::optional<XServer::Window> menu = d.x.WaitForWindow(
        d.alice.process->Pid(), [](const XServer::Window& w) { return w.popup; }, kShownMs);
    ASSERT_TRUE(menu) << "the send-key arrow opened no menu";
    ASSERT_TRUE(d.x.WaitForDrawn(before, menu->rect, kShownMs));
    Shoot((QByteArray("send-key-menu-") + key.state).constData(), {s_aliceChat->rect, menu->rect});
    for (int i = 0; i < key.entry; ++i)
      d.x.Key(XK_Down);
    d.x.Key(XK_Return);
    ASSERT_TRUE(d.x.WaitForWindowGone(menu->id, kShownMs));

    // The other key breaks the line: two lines wait in the input, and nothing was sent.
    const QImage alicesView = d.x.Grab(ChatPlaces().aliceView);
    const QStringList lines = {QStringLiteral("first line %1").arg(key.entry),
                               QStringLiteral("second line %1").arg(key.entry)};
    ASSERT_TRUE(TypeInAlicesInput(lines, key.breakKey, key.breakModifiers))
        << "the key did not break the line in alice's input";
    Shoot((QByteArray("two-lines-") + key.state).constData(), {s_aliceChat->rect});
    EXPECT_EQ(d.x.Grab(ChatPlaces().aliceView), alicesView);
    EXPECT_EQ(CountBobsRowsWith(lines[0]), 0);
    // The chosen key sends both lines as one message.
    ExpectSentToBob(lines[0], XK_Return, key.sendModifiers);
    EXPECT_EQ(CountBobsRowsWith(lines[1]), 1);
    Shoot((QByteArray("sent-") + key.state).constData(), {s_aliceChat->rect, s_bobChat->rect});
  }
  EXPECT_EQ(CountBobsRowsWith(QStringLiteral("Hello Bob, the build is green 42")), 1);
}

TEST_F(TwoProgramsOnX, ClearScreenEmptiesAlicesView) {
  ASSERT_TRUE(s_aliceChat && s_bobChat) << "the conversation windows did not open";
  Desk& d = *s_desk;
  const QRect view = ChatPlaces().aliceView;
  ASSERT_GT(Ink(d.x.Grab(view)), 0) << "alice's view shows nothing to clear";
  const QImage bobsView = d.x.Grab(ChatPlaces().bobView);
  d.x.Click(ElementOf(ChatKind::OneToOne, *s_aliceChat, ChatElement::kClearScreen).center());
  EXPECT_TRUE(d.x.WaitUntil([&] { return Ink(d.x.Grab(view)) == 0; }, kShownMs))
      << "alice's view still shows the conversation";
  Shoot("alice-cleared", {s_aliceChat->rect, s_bobChat->rect});
  // Bob's window and log keep what was said.
  EXPECT_EQ(d.x.Grab(ChatPlaces().bobView), bobsView);
  EXPECT_EQ(CountBobsRowsWith(QStringLiteral("Hello Bob, the build is green 42")), 1);
}

TEST_F(TwoProgramsOnX, AParticipantsDoubleClickOpensThatPersonsConversation) {
  ASSERT_TRUE(s_aliceChat && s_bobChat) << "the conversation windows did not open";
  ASSERT_TRUE(OpenMultiPersonConversation()) << "no multi-person conversation opened";
  Desk& d = *s_desk;
  // The participants by presence: bob and alice online, carol offline last.
  d.x.Click(ParticipantRow(2).center(), 2);
  const std::optional<XServer::Window> carols = d.x.WaitForWindow(
      d.alice.process->Pid(), [](const XServer::Window& w) { return w.title == u"carol"; },
      kShownMs);
  Shoot("participant-double-clicked", {d.x.Screen()});
  ASSERT_TRUE(carols) << "a double click on carol among the participants opened no "
                         "conversation with her";
  // Her window goes where it hides none of the others.
  XServer::Window window = *carols;
  EXPECT_TRUE(MoveDrawn(window, kCarolChatAt));
  Shoot("carols-conversation", {window.rect});
}

TEST_F(TwoProgramsOnX, SendingWithoutReceiversAsksToInviteAndOpensTheInvitation) {
  ASSERT_TRUE(s_multiChat) << "no multi-person conversation opened";
  Desk& d = *s_desk;
  const pid_t alice = d.alice.process->Pid();
  // Alice removes every participant but herself through each one's menu ("删除参与人", its
  // last entry); the caption counts the people left.
  for (const int left : {2, 1}) {
    SCOPED_TRACE(left);
    d.x.Focus(s_multiChat->id);
    const std::size_t before = d.x.DrawCount();
    // Whoever is first of the others: bob, then carol below alice.
    d.x.Click(ParticipantRow(left == 2 ? 0 : 1).center(), 1, 3);
    const std::optional<XServer::Window> menu = d.x.WaitForWindow(
        alice, [](const XServer::Window& w) { return w.popup && w.rect.height() > 60; }, kShownMs);
    ASSERT_TRUE(menu && d.x.WaitForDrawn(before, menu->rect, kShownMs))
        << "a right click on a participant opened no menu";
    d.x.Key(XK_Up);
    Shoot("participant-menu", {s_multiChat->rect, menu->rect});
    d.x.Key(XK_Return);
    const QString title = QStringLiteral("多人对话(%1人)").arg(left);
    EXPECT_TRUE(d.x.WaitForWindow(
        alice,
        [&](const XServer::Window& w) { return w.id == s_multiChat->id && w.title == title; },
        kShownMs))
        << "the conversation's caption does not count " << left << " people";
  }
  Shoot("participants-removed", {s_multiChat->rect});

  const ChatLayout::Result placed = Placed(ChatKind::MultiPerson, *s_multiChat);
  d.x.Focus(s_multiChat->id);
  d.x.Click(OnScreen(*s_multiChat, placed.input).center());
  d.x.Type(QStringLiteral("anyone there"));
  const std::size_t before = d.x.DrawCount();
  d.x.Click(OnScreen(*s_multiChat, placed.elements.at(ChatElement::kSend).rect).center());
  // The question "当前无接收者，是否邀请会话人？" in the program's message box.
  const std::optional<XServer::Window> question = d.x.WaitForWindow(
      alice, [](const XServer::Window& w) { return !w.popup && w.title == u"提示"; }, kShownMs);
  ASSERT_TRUE(question && d.x.WaitForDrawn(before, question->rect, kShownMs))
      << "sending with nobody to receive asked nothing";
  Shoot("invitation-question", {s_multiChat->rect, question->rect});
  // Yes (the box's first button, its default) opens the invitation's picker.
  d.x.Focus(question->id);
  const std::size_t answered = d.x.DrawCount();
  d.x.Key(XK_Return);
  const std::optional<XServer::Window> picker = d.x.WaitForWindow(
      alice,
      [](const XServer::Window& w) {
        return !w.popup && w.rect.size() == QSize(CUserSelDlg::kWidth, CUserSelDlg::kHeight);
      },
      kShownMs);
  // Drawn, the picker shows its two lists white inside, where alice's main window beneath it
  // shows its light list.
  const auto listsShown = [&] {
    const QImage shown = d.x.Grab(picker->rect);
    return shown.pixel(27, 296) == qRgb(255, 255, 255) &&
           shown.pixel(266, 296) == qRgb(255, 255, 255);
  };
  const bool shown = picker && d.x.WaitForDrawn(answered, picker->rect, kShownMs) &&
                     d.x.WaitUntil(listsShown, kShownMs);
  Shoot("invitation-answered", {d.x.Screen()});
  EXPECT_TRUE(shown) << "answering yes to the question opened no invitation; alice's log "
                     << (AlicesLog().contains(u"invite people into the conversation")
                             ? "records the invitation instead"
                             : "says nothing of it");
}

}  // namespace
