// The quick-reply panels of visitor conversations against the stand-in service: a reply saved
// in the editor shows once the server gave it its sid, the server's limit of 100 replies, and
// a public reply added on the server reaching every open panel.

#include <gtest/gtest.h>

#include "ChatDlg.h"
#include "ChatPanel.h"
#include "ChatWindowsForMainWindow.h"
#include "CommandNumbers.h"
#include "ConnectionMessages.h"
#include "GeneratedSkin.h"
#include "KnownPeople.h"
#include "PrivateReplyDlg.h"
#include "QuickReplyDlg.h"
#include "RecvThread.h"
#include "ReplyRequests.h"
#include "ReplyRoutines.h"
#include "ReplyStatements.h"
#include "RichEditCtrlEx.h"
#include "SkinTestSupport.h"
#include "UserFolderFixture.h"
#include "contactviews/dialogs/PanePrompts.h"
#include "contactviews/trees/ContactViewMessages.h"

namespace {

class RecordingPrompts : public PanePrompts {
 public:
  RecordingPrompts() { PanePrompts::Register(this); }
  ~RecordingPrompts() override { PanePrompts::Register(nullptr); }
  void Notify(QWidget*, const QString& text, int) override { shown << text; }
  bool Ask(QWidget*, const QString& text, int) override {
    shown << text;
    return true;
  }
  QStringList shown;
};

class QuickReplies : public UserFolderFixture {
 protected:
  void SetUp() override {
    UserFolderFixture::SetUp();
    // The reload requests of the routines (3172, no record), which the test carries out.
    m_main->window().Accept(kMsgQuickRepliesChanged, [](RecordedMessage&, WPARAM, LPARAM) {});
  }
  CChatDlg* OpenVisitor(std::int32_t id) {
    ChatDlgSetup setup;
    setup.ownId = kAlice;
    setup.peerId = id;
    setup.isVisitor = true;
    CChatDlg* window = m_windows.Window(m_windows.CreateChatDlg(setup));
    EXPECT_TRUE(window && window->Panel().QuickReplyPanel());
    m_open.push_back(window->GetSafeHwnd());
    return window;
  }
  // Waits for the relayed answer and applies it as the main window does; with reload, waits
  // for the routine's reload request and reloads the open panels as the main window's
  // handler does.
  bool Apply(WPARAM command, bool reload) {
    const auto copy = m_main->window().WaitFor(kMsgSyncResult, command, 10000);
    if (!copy) return false;
    const PacketCopy packet{copy->bytes};
    m_main->window().Clear();
    if (command == CMDG_REPLY_ADD_ANSWER)
      OnAddMyReplyAck(packet);
    else if (command == CMDG_PUBLIC_REPLIES)
      OnPublicReplies(packet);
    else
      return false;
    if (!reload) return true;
    if (!m_main->window().WaitFor(kMsgQuickRepliesChanged, {}, 10000)) return false;
    m_windows.ReloadQuickReplies(m_open);
    return true;
  }
  static QStringList Shown(CQuickReplyDlg* panel, CQuickReplyDlg::Group group) {
    QStringList texts;
    CQuickReplyTree& tree = panel->Tree();
    for (HTREEITEM item : tree.Items().Children(panel->GroupItem(group)))
      texts << tree.GetItemName(item);
    return texts;
  }

  GeneratedSkin m_skin;
  KnownPeople m_people;
  RecordingPrompts m_prompts;
  ChatWindowsForMainWindow m_windows;
  std::vector<HWND> m_open;
};

TEST_F(QuickReplies, ASavedReplyShowsOnceTheServerGaveItItsSid) {
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  CQuickReplyDlg* panel = OpenVisitor(kVisitor)->Panel().QuickReplyPanel();
  panel->OpenEditor(nullptr);
  CPrivateReplyDlg* editor = panel->Editor();
  ASSERT_NE(editor, nullptr);
  ShowActive(editor);
  TypeText(QStringLiteral("请稍等，马上为您查询"));
  ASSERT_TRUE(editor->SaveReply());
  // Stored without its sid: not shown yet.
  ProcessEvents();
  EXPECT_EQ(Shown(panel, CQuickReplyDlg::kMyReplies),
            (QStringList{"暂无内容，请添加。", "添加,删除按钮"}));
  ASSERT_TRUE(Apply(CMDG_REPLY_ADD_ANSWER, true));
  EXPECT_EQ(Shown(panel, CQuickReplyDlg::kMyReplies),
            (QStringList{"请稍等，马上为您查询", "添加,删除按钮"}));
  std::vector<QuickReplyPhraseRecord> stored;
  GetPrivateReplies(stored);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_NE(stored[0].sid, 0);
}

TEST_F(QuickReplies, TheServerKeepsAHundredRepliesAndThePanelAddsNoMore) {
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  CQuickReplyDlg* panel = OpenVisitor(kVisitor)->Panel().QuickReplyPanel();
  for (int i = 1; i <= 100; ++i) {
    QuickReplyPhraseRecord reply;
    reply.content = QStringLiteral("回复%1").arg(i);
    reply.id = InsertPrivateReply(reply);
    AddMyReply(reply);
    ASSERT_TRUE(Apply(CMDG_REPLY_ADD_ANSWER, true)) << i;
  }
  EXPECT_EQ(panel->Lists().mine.size(), 100u);
  // A 101st sent all the same is refused: its row goes and the panel says why.
  QuickReplyPhraseRecord extra;
  extra.content = QStringLiteral("多余的");
  extra.id = InsertPrivateReply(extra);
  SetQuickReplyWindowHandle(panel->GetSafeHwnd());
  AddMyReply(extra);
  ASSERT_TRUE(Apply(CMDG_REPLY_ADD_ANSWER, false));
  ASSERT_TRUE(WaitUntil([&] {
    ProcessEvents();
    return !m_prompts.shown.isEmpty();
  }));
  QuickReplyPhraseRecord gone;
  EXPECT_FALSE(GetPrivateReplyById(gone, extra.id));
  EXPECT_EQ(m_prompts.shown, QStringList{"添加失败，数量超过限制！"});
  // The panel refuses the 101st before anything is sent.
  m_prompts.shown.clear();
  ::PostMessage(panel->GetSafeHwnd(), UM_TREE_CLICK, 0, 2);
  ProcessEvents();
  EXPECT_EQ(m_prompts.shown, QStringList{"我的回复消息已达100条，请先删除再添加。"});
  EXPECT_EQ(panel->Editor(), nullptr);
}

TEST_F(QuickReplies, APublicReplyAddedOnTheServerShowsInEveryOpenPanel) {
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  CQuickReplyDlg* first = OpenVisitor(kVisitor)->Panel().QuickReplyPanel();
  CQuickReplyDlg* second = OpenVisitor(kVisitor + 1)->Panel().QuickReplyPanel();
  EXPECT_EQ(HookNumber("public-reply 1 欢迎光临"), 1u);
  RequestPublicReplies(0);
  ASSERT_TRUE(Apply(CMDG_PUBLIC_REPLIES, true));
  for (CQuickReplyDlg* panel : {first, second})
    EXPECT_EQ(Shown(panel, CQuickReplyDlg::kPublicReplies), QStringList{"欢迎光临"});
}

}  // namespace
