// The organisation pane of the in-process client (alice) signed in to the stand-in service,
// with bob signed in as a raw session: a double click on bob's row opens his conversation
// window under his name and presence as the service gave them, and a second double click
// brings the same window forward instead of opening another.

#include <gtest/gtest.h>

#include "ChatDlg.h"
#include "ChatFrame.h"
#include "ChatWindows.h"
#include "ChatWindowsForMainWindow.h"
#include "ConnectionMessages.h"
#include "ContactModel.h"
#include "ContactModelForMainWindow.h"
#include "GeneratedSkin.h"
#include "PendingNotices.h"
#include "RawSession.h"
#include "RecvThread.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"
#include "UserFolderFixture.h"
#include "contactviews/bridges/ContactPanesForMainWindow.h"
#include "contactviews/panes/UserListDlg.h"

namespace {

constexpr std::int32_t kAlice = 1001;
constexpr std::int32_t kBob = 1002;

// The panes' host as the main window is for conversations: its list of open windows opens them.
class ConversationOpeningHost final : public ContactPaneHost {
 public:
  explicit ConversationOpeningHost(ChatWindows& windows) : m_windows(windows) {}
  bool OpenContactConversation(const ContactInfo& contact) override {
    return m_windows.OpenContactChat(contact);
  }

 private:
  ChatWindows& m_windows;
};

class PaneConversation : public UserFolderFixture {
 protected:
  void SetUp() override {
    UserFolderFixture::SetUp();
    m_main->window().AcceptAndRoute(kMsgPresenceChanged);
    ContactModelCalls::Register(&m_modelCalls);
  }
  void TearDown() override {
    ContactModelCalls::Register(nullptr);
    UserFolderFixture::TearDown();
  }

  // A double click with the mouse on the row, as the user gives it.
  static void DoubleClickRow(COwnerDrawTree& tree, HTREEITEM item) {
    tree.EnsureVisible(item);
    QRect row;
    ASSERT_TRUE(tree.GetItemRect(item, &row, false));
    const QPoint at = row.center();
    PressMouse(tree.viewport(), at);
    ReleaseMouse(tree.viewport(), at);
    DoubleClickMouse(tree.viewport(), at);
    ReleaseMouse(tree.viewport(), at);
    ProcessEvents();
  }

  GeneratedSkin m_skin;
  CContactModel m_model;
  ContactModelForMainWindow m_modelCalls{m_model};
  ChatWindowsForMainWindow m_chat;
  PendingNotices m_pending;
  ChatWindows m_windows{m_pending, [] { return kAlice; }, [] { return std::int64_t{1700000000}; }};
  ContactPanesForMainWindow m_panes{m_model, std::make_unique<ConversationOpeningHost>(m_windows)};
};

}  // namespace

TEST_F(PaneConversation, DoubleClickingBobOpensHisWindowOnce) {
  RawSession bob(m_service->LoginPort(), "bob@demo.pelquardo");
  ASSERT_TRUE(bob.SignedIn());
  CRecvThread thread;
  ASSERT_TRUE(SignInWithContacts(thread, m_model, [](const CContactStore& store) {
    const ContactInfo* bobRecord = store.FindCached(kBob);
    return bobRecord && bobRecord->m_nState == 2 && store.OwnRecord().m_nId == kAlice;
  }));
  const CContactStore& store = m_model.Store();

  ContactPaneSetup setup;
  setup.listType = 0;
  const std::unique_ptr<MainWindowPane> made = m_panes.CreatePane(setup, nullptr);
  auto* organisation = dynamic_cast<CUserListDlg*>(made.get());
  ASSERT_NE(organisation, nullptr);
  organisation->resize(280, 500);
  organisation->show();
  const std::vector<HTREEITEM> rows = organisation->List().ItemsOfPerson(kBob);
  ASSERT_FALSE(rows.empty());

  DoubleClickRow(organisation->List(), rows.front());
  ASSERT_EQ(m_windows.Entries().size(), 1u);
  CChatDlg* window = m_chat.Window(m_windows.Entries().front().window);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->Conversation().PeerId(), kBob);
  EXPECT_EQ(window->Frame().Caption().title, store.FindCached(kBob)->m_strName);
  EXPECT_EQ(window->Frame().Caption().status, QStringLiteral("[在线]"));

  window->hide();
  DoubleClickRow(organisation->List(), rows.front());
  EXPECT_EQ(m_windows.Entries().size(), 1u);
  EXPECT_TRUE(window->isVisible());
}
