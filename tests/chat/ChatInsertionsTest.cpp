// What a conversation window lets the user send and puts into its input box: the toolbar of a
// stranger, the check that a visitor can still be answered, the 640-pixel thumbnails of
// pictures for visitors, the refusal of a peer who takes no messages from strangers, the
// visitor's transfer button, quick replies and saved drawings.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTextDocument>

#include "AppPaths.h"
#include "ChatComposer.h"
#include "ChatDlg.h"
#include "ChatDlgMessages.h"
#include "ChatElementIds.h"
#include "ChatInputBox.h"
#include "ChatPanel.h"
#include "ChatPeople.h"
#include "ChatVisitorReplies.h"
#include "ChatWindowsForMainWindow.h"
#include "CompressThread.h"
#include "ContactViewWindowCalls.h"
#include "GeneratedSkin.h"
#include "KnownPeople.h"
#include "RecordingPrompts.h"
#include "RichEditCtrlEx.h"
#include "SessionPaths.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"
#include "WindowClicks.h"

namespace {

using namespace ChatElement;

class ChatInsertionsTest : public ::testing::Test {
 protected:
  CChatDlg* Open(std::int32_t peer) {
    ChatDlgSetup setup;
    setup.ownId = kAlice;
    setup.peerId = peer;
    setup.isVisitor = peer == kVisitor;
    return m_windows.Window(m_windows.CreateChatDlg(setup));
  }
  QString Picture(const QString& name, int width, int height) const {
    const QString path = m_data.file(name);
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    EXPECT_TRUE(picture.save(path));
    return path;
  }

  ScopedDataFolder m_data;
  GeneratedSkin m_skin;
  KnownPeople m_people;
  RecordingPrompts m_prompts{true};
  ChatWindowsForMainWindow m_windows;
};

TEST_F(ChatInsertionsTest, OnlyPicturesWiderThan640SentToAVisitorAreScaled) {
  CChatDlg* visitor = Open(kVisitor);
  CChatDlg* bob = Open(kBob);
  ASSERT_TRUE(visitor && bob);
  struct Case {
    const char* what;
    CChatDlg* window;
    int width, height;
    QSize sent;  // empty: the original is sent
  };
  const Case cases[] = {
      {"1280 x 720 to a visitor", visitor, 1280, 720, QSize(640, 360)},
      {"641 x 100 to a visitor", visitor, 641, 100, QSize(640, 99)},
      {"exactly 640 wide", visitor, 640, 480, {}},
      {"narrow and tall", visitor, 500, 3000, {}},
      {"to a person", bob, 1280, 720, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString original = Picture(QStringLiteral("shot.jpg"), c.width, c.height);
    const QString sent = c.window->Panel().VisitorReplies().Thumbnail(original);
    if (c.sent.isEmpty()) {
      EXPECT_EQ(sent, original);
      continue;
    }
    EXPECT_EQ(QFileInfo(sent).dir().absolutePath(),
              QDir(AppPaths::DataPath(QStringLiteral("screenpicture"))).absolutePath());
    EXPECT_TRUE(QFileInfo(sent).fileName().startsWith(QStringLiteral("缩略640_shot")));
    QImageReader reader(sent);
    EXPECT_EQ(reader.format(), "png");
    EXPECT_EQ(reader.size(), c.sent);
  }
  // Two pictures of one name get thumbnails of their own.
  const QString first =
      visitor->Panel().VisitorReplies().Thumbnail(Picture(QStringLiteral("a.png"), 800, 800));
  const QString second =
      visitor->Panel().VisitorReplies().Thumbnail(Picture(QStringLiteral("a.png"), 900, 450));
  EXPECT_NE(first, second);
  EXPECT_EQ(QImage(first).size(), QSize(640, 640));
  EXPECT_EQ(QImage(second).size(), QSize(640, 320));
  // A picture that cannot be read, or a thumbnail that cannot be written, sends the original.
  EXPECT_EQ(visitor->Panel().VisitorReplies().Thumbnail(m_data.file(QStringLiteral("missing.png"))),
            m_data.file(QStringLiteral("missing.png")));
  const QString big = Picture(QStringLiteral("big.png"), 1000, 500);
  QDir(AppPaths::DataPath(QStringLiteral("screenpicture"))).removeRecursively();
  ASSERT_TRUE(WriteFileBytes(AppPaths::DataPath(QStringLiteral("screenpicture")), "a file"));
  EXPECT_EQ(visitor->Panel().VisitorReplies().Thumbnail(big), big);
}

TEST_F(ChatInsertionsTest, AStrangersToolbarOffersAddFriendAndAFriendsOffersAddTo) {
  CChatDlg* window = Open(kBob);
  ASSERT_NE(window, nullptr);
  const auto shown = [&](int id) { return window->Element(id)->m_bVisible; };
  window->People().SetStrangerState(1);
  EXPECT_TRUE(window->Conversation().State().stranger);
  EXPECT_TRUE(shown(kAddFriend));
  EXPECT_FALSE(shown(kVideo));
  EXPECT_TRUE(shown(kVoice));
  // In the participants button's place, clear of the voice button.
  EXPECT_EQ(window->Element(kAddFriend)->ClientRect().topLeft(), QPoint(150, 44));
  window->People().SetStrangerState(7);  // no state: nothing changes
  EXPECT_TRUE(window->Conversation().State().stranger);
  window->People().SetStrangerState(0);
  EXPECT_FALSE(shown(kAddFriend));
  EXPECT_TRUE(shown(kVoice));
}

TEST_F(ChatInsertionsTest, AVisitorWhoLeftCannotBeAnswered) {
  CChatDlg* window = Open(kVisitor);
  ASSERT_NE(window, nullptr);
  m_people.Person(kVisitor).m_bVisitorReplied = 1;
  EXPECT_TRUE(window->Panel().VisitorReplies().Replyable());
  EXPECT_TRUE(window->History()->document()->isEmpty());
  m_people.Person(kVisitor).m_bVisitorReplied = 0;
  EXPECT_FALSE(window->Panel().VisitorReplies().Replyable());
  EXPECT_EQ(window->History()->document()->toPlainText(),
            QStringLiteral("访客已离线或者已被转移，不可回复！"));
  CChatDlg* bob = Open(kBob);
  ASSERT_NE(bob, nullptr);
  EXPECT_TRUE(bob->Panel().VisitorReplies().Replyable());
}

TEST_F(ChatInsertionsTest, ARefusedTemporaryConversationIsToldInTheWindow) {
  CChatDlg* window = Open(kBob);
  ASSERT_NE(window, nullptr);
  window->Conversation().State().pendingVoice = true;
  m_windows.OnTempSessionRefused(window->GetSafeHwnd());
  EXPECT_EQ(window->History()->document()->toPlainText(),
            QStringLiteral("发送失败，对方设置不接收临时会话消息，请先添加为好友！"));
  EXPECT_FALSE(window->Conversation().State().pendingVoice);
}

TEST_F(ChatInsertionsTest, TheVisitorsTransferButtonFollowsTheReplyTools) {
  CChatDlg* window = Open(kVisitor);
  ASSERT_NE(window, nullptr);
  CExControl* transfer = window->Element(kTransferVisitor);
  ASSERT_TRUE(transfer->m_bVisible);
  m_windows.SetReplyTools(window->GetSafeHwnd(), false);
  EXPECT_FALSE(transfer->m_bEnabled);
  m_windows.SetReplyTools(window->GetSafeHwnd(), true);
  EXPECT_TRUE(transfer->m_bEnabled);
}

// The hand-over of a visitor as the contact views run it: the visitor and the window the
// colleague chooser is shown over.
class RecordingHandOver : public ContactViewWindowCalls {
 public:
  RecordingHandOver() { ContactViewWindowCalls::Register(this); }
  ~RecordingHandOver() override { ContactViewWindowCalls::Register(nullptr); }
  void TransferVisitor(std::int32_t visitorId, QWidget* parent) override {
    handed.emplace_back(visitorId, parent);
  }
  std::vector<std::pair<std::int32_t, QWidget*>> handed;
};

// "客服转换" hands the visitor over with the chooser over the conversation window; while the
// visitor cannot be answered the button is off and its click does nothing.
TEST_F(ChatInsertionsTest, TheTransferButtonHandsTheVisitorToAColleague) {
  RecordingHandOver handOver;
  CChatDlg* window = Open(kVisitor);
  ASSERT_NE(window, nullptr);
  ShowActive(window);
  ClickElement(window, kTransferVisitor);
  const std::vector<std::pair<std::int32_t, QWidget*>> once = {{kVisitor, window}};
  EXPECT_EQ(handOver.handed, once);
  m_windows.SetReplyTools(window->GetSafeHwnd(), false);
  ClickElement(window, kTransferVisitor);
  EXPECT_EQ(handOver.handed, once);
}

TEST_F(ChatInsertionsTest, AQuickReplyPhraseIsCutToTheRoomLeftInTheInput) {
  CChatDlg* window = Open(kVisitor);  // visitors' inputs take 600 characters
  ASSERT_NE(window, nullptr);
  CRichEditCtrlEx* input = window->InputBox();
  input->setPlainText(QString(590, u'x'));
  input->moveCursor(QTextCursor::End);
  const auto post = [&](const QString& phrase) {
    auto choice = std::make_unique<QuickReplyChoice>();
    choice->phrase = phrase;
    ASSERT_TRUE(PostMessage(window->GetSafeHwnd(), kMsgQuickReplyItem, kQuickReplyPhrase,
                            std::move(choice)));
    ProcessEvents();
  };
  post(QStringLiteral("您好，欢迎光临本店，请问有什么可以帮您？"));
  EXPECT_EQ(input->toPlainText(), QString(590, u'x') + QStringLiteral("您好，欢迎光临本店，"));
  post(QStringLiteral("再见"));
  EXPECT_EQ(input->toPlainText().size(), 600);
}

TEST_F(ChatInsertionsTest, PublicFilesForVisitorsAreCheckedInOrder) {
  SessionPaths::SetAccount(QStringLiteral("alice@demo.pelquardo"));
  const QString folder = SessionPaths::UserFolder() + QStringLiteral("/public/");
  ASSERT_TRUE(QDir().mkpath(folder));
  CChatDlg* window = Open(kVisitor);  // a visitor of the mobile web site
  ASSERT_NE(window, nullptr);
  m_people.Person(kVisitor).m_bVisitorReplied = 1;
  const auto post = [&](std::int32_t type, const QString& name) {
    auto choice = std::make_unique<QuickReplyChoice>();
    choice->file.type = type;
    choice->file.fileid = 31;
    choice->file.filename = name;
    EXPECT_TRUE(
        PostMessage(window->GetSafeHwnd(), kMsgQuickReplyItem, kQuickReplyFile, std::move(choice)));
    ProcessEvents();
  };
  post(1, QStringLiteral("price.png"));
  post(0, QStringLiteral("price.pdf"));
  // A name with folders in it names no file of the public folder.
  ASSERT_TRUE(WriteFileBytes(m_data.file(QStringLiteral("secret.pdf")), "secret"));
  post(0, QStringLiteral("../../../secret.pdf"));
  // A file that is there is refused to a mobile-web-site visitor before the offline-file
  // server (not reachable here) is looked at.
  ASSERT_TRUE(WriteFileBytes(folder + QStringLiteral("31_price.pdf"), "%PDF"));
  post(0, QStringLiteral("price.pdf"));
  EXPECT_EQ(
      m_prompts.shown,
      (QStringList{QStringLiteral("图片不存在！"), QStringLiteral("文件不存在！"),
                   QStringLiteral("文件不存在！"), QStringLiteral("不支持向移动网站发送文件！")}));
  EXPECT_TRUE(window->History()->document()->isEmpty());

  // A picture that is there (kept under its id alone, as its download stores it) goes into
  // the input, to be sent as the public file it is.
  Picture(QStringLiteral("pic.png"), 40, 30);
  ASSERT_TRUE(QFile::copy(m_data.file(QStringLiteral("pic.png")), folder + QStringLiteral("31")));
  post(1, QStringLiteral("price.png"));
  ASSERT_EQ(window->Composer().InputBox().OutgoingPictures().size(), 1u);
  const OutgoingPicture& entry = window->Composer().InputBox().OutgoingPictures().begin()->second;
  EXPECT_EQ(entry.kind, 3);
  EXPECT_EQ(entry.fileId, 31);
  EXPECT_EQ(entry.path, folder + QStringLiteral("31"));

  // Signed out, or a visitor who left: nothing but the notice.
  m_prompts.shown.clear();
  m_people.OwnRecord().m_nState = 0;
  post(0, QStringLiteral("price.pdf"));
  EXPECT_EQ(window->History()->document()->toPlainText(), QStringLiteral("您还未登录！"));
  m_people.OwnRecord().m_nState = 2;
  m_people.Person(kVisitor).m_bVisitorReplied = 0;
  post(1, QStringLiteral("price.png"));
  EXPECT_TRUE(m_prompts.shown.isEmpty());
  EXPECT_EQ(window->Composer().InputBox().OutgoingPictures().size(), 1u);
  SessionPaths::SetAccount({});
}

TEST_F(ChatInsertionsTest, ASavedDrawingGoesIntoTheInputAndToTheCompressionWorker) {
  CChatDlg* window = Open(kBob);
  ASSERT_NE(window, nullptr);
  const QString drawing = Picture(QStringLiteral("drawing.png"), 120, 80);
  const int before = CCompressThread::AddPicture(drawing);
  ASSERT_TRUE(
      PostMessage(window->GetSafeHwnd(), kMsgDrawingSaved, 0, std::make_unique<QString>(drawing)));
  ProcessEvents();
  CCompressThread::ClearQueue();
  EXPECT_EQ(window->Composer().InputBox().LastCompressionTicket(), before + 1);
  ASSERT_EQ(window->Composer().InputBox().OutgoingPictures().size(), 1u);
  const OutgoingPicture& entry = window->Composer().InputBox().OutgoingPictures().begin()->second;
  EXPECT_EQ(entry.kind, 1);
  EXPECT_EQ(entry.path, drawing);
  EXPECT_EQ(window->InputBox()->document()->toPlainText(),
            QString(QChar::ObjectReplacementCharacter));
}

}  // namespace
