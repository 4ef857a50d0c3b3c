// The files of a conversation window alone over a plain window: the checks that refuse a send
// before anything goes (the visitor who cannot be answered, WeChat and mobile-site visitors, a
// barred account, signed out, a left session, nobody else in the conversation, the peer or
// every member offline), the paths that ask those checks (drop, paste, drag), and what a drop
// that passes them refuses on its own (empty files and folders), each told in a notice or a
// prompt.

#include <gtest/gtest.h>

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <optional>

#include "ChatConversation.h"
#include "ChatFiles.h"
#include "ChatFont.h"
#include "ChatParticipants.h"
#include "FileControl.h"
#include "KnownPeople.h"
#include "RecordingPrompts.h"
#include "RichEditCtrlEx.h"
#include "SignInValues.h"
#include "Wnd.h"

namespace {

// The files of one conversation over a plain window; the window's answers are the fields.
struct Files {
  // Takes the conversation by value, so each Files works on its own copy: the table test can build
  // one from a const case and still change its state.
  explicit Files(ChatConversation conversation) : chat(std::move(conversation)) {
    window.resize(400, 300);
    window.show();
    // Make has to run before a test reads the page's FileList(), which the drop tests count to see
    // that nothing was added.
    files.FilePage().Make(&input);
  }

  // The order of these members matters. They are built from top to bottom, and files comes last
  // because it is constructed from window, chat and participants, and its callbacks read the
  // fields above it. Destruction runs the other way, so files goes while all of those still exist.
  CWnd window;
  // Declared after the window it is given, so it is destroyed first and the window never outlives
  // its turn to own it.
  CRichEditCtrlEx input{&window};
  ChatConversation chat;
  ChatParticipants participants{chat};
  ChatFont font;
  bool signedIn = true;
  bool replyable = true;
  bool barred = false;
  int barredChecks = 0;
  int focused = 0;
  int invitations = 0;
  // Stays 1 unless the file page chooses another tab, which is how the drop tests see that the
  // page was not brought up.
  int tab = 1;
  QStringList notices;
  ChatFiles files{
      window, chat, participants,
      ChatFiles::WindowCalls{
          [this](const QString& text) { notices << text; },
          [this](const QString& line) {
            // Tips and notice lines land in the same list in the order they come, so a test
            // compares one list whichever callback was used.
            notices << line;
            return true;
          },
          [](const QString&) {}, [] {}, [this] { return signedIn; }, [this] { ++focused; },
          [this] { return replyable; }, [this] { ++invitations; },
          [this] {
            // Counting the calls tells two refusals apart: 0 means an earlier check stopped the
            // send, 1 means the send got as far as this question.
            ++barredChecks;
            return barred;
          },
          []() -> std::optional<QRect> { return std::nullopt; },
          [this]() -> const ChatFont& { return font; },
          ChatFilePage::WindowCalls{[this] { return tab; }, [this](int chosen) { tab = chosen; },
                                    [] {}, [] {}}}};
};

// A negative visitorType, the default, leaves an ordinary peer; 0 or more marks the peer as a
// visitor of that type.
ChatConversation WithPeer(std::int32_t peer, std::int32_t visitorType = -1) {
  ChatConversation chat(ChatKind::OneToOne, kAlice);
  chat.SetPeer(peer);
  if (visitorType >= 0) chat.MarkVisitor(visitorType);
  return chat;
}

// The members are the people besides the user, so an empty list is a session with nobody else in
// it. The other session values are the same for every case.
ChatConversation Session(const std::vector<std::int32_t>& members) {
  ChatConversation chat(ChatKind::MultiPerson, kAlice);
  chat.SetSession(kBob, 77, members);
  return chat;
}

class ChatFilesPartTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
  // The login result is global, and the table test stores 4 in it for one case. Putting back the
  // value read when the fixture was built keeps that from reaching later tests, even when an
  // assertion ends the test early.
  void TearDown() override { LoginResultCode.store(m_loginResult); }
  // A size of 0 makes the empty file that a drop refuses. The file is closed on return, so its
  // bytes are written before the caller uses the path.
  QString MakeFile(const QString& name, int bytes) {
    const QString path = m_dir.path() + u'/' + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(bytes, 'x'));
    return path;
  }

  KnownPeople m_people;  // alice signed in; bob online, erin offline
  // Shared by every Files a test builds, so prompts add up until a test clears them.
  RecordingPrompts m_prompts{true};
  QTemporaryDir m_dir;
  const std::int32_t m_loginResult = LoginResultCode.load();
};

TEST_F(ChatFilesPartTest, TheChecksRefuseASendWithTheirNoticeOrPrompt) {
  // The fields up to left, apart from what, set up the case; allowed and those after it are what
  // CanSendFiles must answer and cause.
  struct Case {
    const char* what;
    ChatConversation chat;
    bool replyable;
    std::int32_t loginResult;
    bool signedOut;
    bool left;
    bool allowed;
    QStringList notices;
    QStringList prompts;
    int invitations;
  };
  const QString offline = QStringLiteral("对方不在线，不能发送！");
  const QString roomEmpty = QStringLiteral("聊天室中没有其他在线成员，不能发送！");
  // Apart from its conversation, a row changes at most one condition, so a refusal points at one
  // check. Not every refusal is told: the visitor who cannot be answered and the session the user
  // left give neither notice nor prompt, and the user alone gets an invitation instead. One online
  // member is enough, as kErin with kBob passes.
  const Case cases[] = {
      {"an online peer", WithPeer(kBob), true, 0, false, false, true, {}, {}, 0},
      {"a visitor who cannot be answered",
       WithPeer(kVisitor, 3),
       false,
       0,
       false,
       false,
       false,
       {},
       {},
       0},
      {"a WeChat visitor",
       WithPeer(kVisitor, 1),
       true,
       0,
       false,
       false,
       false,
       {QStringLiteral("不支持向微信用户、移动网站用户发文件！\r\n")},
       {},
       0},
      {"a mobile-site visitor",
       WithPeer(kVisitor, 2),
       true,
       0,
       false,
       false,
       false,
       {QStringLiteral("不支持向微信用户、移动网站用户发文件！\r\n")},
       {},
       0},
      {"an app visitor", WithPeer(kVisitor, 3), true, 0, false, false, true, {}, {}, 0},
      {"an account barred from sending",
       WithPeer(kBob),
       true,
       4,
       false,
       false,
       false,
       {QStringLiteral("您的帐号发送功能被禁用，如有疑问，请联系管理员！\r\n")},
       {},
       0},
      {"signed out",
       WithPeer(kBob),
       true,
       0,
       true,
       false,
       false,
       {},
       {QStringLiteral("您还未登录！")},
       0},
      {"a session the user left", Session({kBob}), true, 0, false, true, false, {}, {}, 0},
      {"a session of the user alone", Session({}), true, 0, false, false, false, {}, {}, 1},
      {"an offline peer", WithPeer(kErin), true, 0, false, false, false, {}, {offline}, 0},
      {"a session of offline members",
       Session({kErin}),
       true,
       0,
       false,
       false,
       false,
       {},
       {roomEmpty},
       0},
      {"a session with one member online",
       Session({kErin, kBob}),
       true,
       0,
       false,
       false,
       true,
       {},
       {},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_prompts.shown.clear();
    LoginResultCode.store(c.loginResult);
    Files part(c.chat);
    part.signedIn = !c.signedOut;
    part.replyable = c.replyable;
    // Set on the part's own chat, the one its files were built over.
    part.chat.State().left = c.left;
    EXPECT_EQ(part.files.CanSendFiles(), c.allowed);
    EXPECT_EQ(part.notices, c.notices);
    EXPECT_EQ(m_prompts.shown, c.prompts);
    EXPECT_EQ(part.invitations, c.invitations);
  }
}

TEST_F(ChatFilesPartTest, ARefusedDropOrPasteSendsNothingAndFocusesTheInput) {
  const QString file = MakeFile(QStringLiteral("a.txt"), 10);
  // Refused by the checks: the send right is not asked.
  Files offline(WithPeer(kErin));
  offline.files.OnDropFiles({file});
  EXPECT_EQ(offline.barredChecks, 0);
  EXPECT_EQ(offline.focused, 1);
  // 0 although nothing was sent: a paste that went to the checks gives 0 even when they refuse it.
  EXPECT_EQ(offline.files.OnPasteFiles({file}), 0);
  EXPECT_EQ(offline.focused, 2);
  // Every receiver barred: nothing goes.
  Files barred(WithPeer(kBob));
  barred.barred = true;
  // kBob is online, so the drop passes the checks and is stopped only by the barred answer, asked
  // once.
  barred.files.OnDropFiles({file});
  EXPECT_EQ(barred.barredChecks, 1);
  EXPECT_EQ(barred.focused, 1);
  EXPECT_EQ(barred.files.FilePage().FileList()->GetCount(), 0);
  EXPECT_EQ(barred.tab, 1);
  const QString peerOffline = QStringLiteral("对方不在线，不能发送！");
  // One prompt for the offline drop and one for the offline paste; the barred drop adds none.
  EXPECT_EQ(m_prompts.shown, (QStringList{peerOffline, peerOffline}));

  // A WeChat or mobile-site visitor's window ignores a paste (1) before any check; an app
  // visitor's goes through them.
  struct Case {
    std::int32_t visitorType;
    int result;
    int checks;
  };
  const Case cases[] = {{1, 1, 0}, {2, 1, 0}, {3, 0, 1}, {4, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.visitorType);
    Files visitor(WithPeer(kVisitor, c.visitorType));
    // Barred, so that types 3 and 4 send nothing either, while the count still shows that their
    // paste got through the checks.
    visitor.barred = true;
    EXPECT_EQ(visitor.files.OnPasteFiles({file}), c.result);
    EXPECT_EQ(visitor.barredChecks, c.checks);
    // For types 1 and 2 CanSendFiles gives a notice, but an ignored paste stays silent.
    EXPECT_TRUE(visitor.notices.isEmpty());
  }
}

TEST_F(ChatFilesPartTest, ADragOfLocalFilesIsTakenAndItsDropAsksTheChecks) {
  Files part(WithPeer(kBob));
  // Stops the local drop at the barred question, so the count can prove it got there without a
  // transfer starting.
  part.barred = true;
  const auto drag = [&](QMimeData& data) {
    QDragEnterEvent event(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Events start out accepted, so without this the text drag would look taken even if
    // OnDragEnter did nothing.
    event.setAccepted(false);
    part.files.OnDragEnter(&event);
    return event.isAccepted();
  };
  QMimeData text;
  text.setText(QStringLiteral("words"));
  EXPECT_FALSE(drag(text));
  QMimeData local;
  local.setUrls({QUrl::fromLocalFile(MakeFile(QStringLiteral("a.txt"), 10))});
  EXPECT_TRUE(drag(local));

  // Only local files reach the checks.
  QMimeData remote;
  remote.setUrls({QUrl(QStringLiteral("https://example.com/a.txt"))});
  const auto drop = [&](QMimeData& data) {
    QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    part.files.OnDrop(&event);
  };
  drop(remote);
  EXPECT_EQ(part.barredChecks, 0);
  drop(local);
  EXPECT_EQ(part.barredChecks, 1);
  // The total over both drops: the remote one did not move the focus either.
  EXPECT_EQ(part.focused, 1);
}

TEST_F(ChatFilesPartTest, ADropRefusesEmptyFilesAndFoldersByName) {
  const QString empty = MakeFile(QStringLiteral("empty.txt"), 0);
  // The folder holds only another folder, so this also shows that subfolders without files count
  // as empty.
  ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("docs/inner")));
  Files part(WithPeer(kBob));
  part.files.OnDropFiles({empty, m_dir.path() + QStringLiteral("/docs")});
  // One notice for each path, in the order dropped, with the bare name and not the full path.
  EXPECT_EQ(part.notices, (QStringList{QStringLiteral("“empty.txt”文件为空，无法发送\r\n"),
                                       QStringLiteral("“docs”文件夹为空，无法发送\r\n")}));
  // Nothing was sent, so the page stays where it was.
  EXPECT_EQ(part.files.FilePage().FileList()->GetCount(), 0);
  EXPECT_FALSE(part.files.FilePage().Marked());
  EXPECT_EQ(part.tab, 1);
}

}  // namespace
