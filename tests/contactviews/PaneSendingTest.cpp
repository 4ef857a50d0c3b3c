// Files dropped on a row of a contact pane: who they go to, and what the user is told when they
// cannot go (sending disabled, the receiver offline without an offline-file route, a
// department too large for one multi-person conversation) or is asked before they go to many.

#include <gtest/gtest.h>

#include "PaneTestSupport.h"
#include "SkinTestSupport.h"
#include "contactviews/trees/ContactViewMessages.h"

namespace {

class Drops : public PaneFixture {
 protected:
  // A department of n persons besides the user, ids 3001.., the first `online` of them online.
  void SeedDepartment(int n, int online) {
    AddContact({.id = 30, .type = 1, .nickname = QStringLiteral("销售部")});
    AddContact({.id = kOwnId, .parentId = 30, .nickname = QStringLiteral("我自己")});
    for (int i = 0; i < n; ++i) {
      AddContact({.id = 3001 + i, .parentId = 30, .nickname = QStringLiteral("S%1").arg(i)});
    }
    RebuildStore();
    for (int i = 0; i < online; ++i)
      m_store.ApplyPresence(3001 + i, 2, 0);
  }

  // Drops one file on the row (the department when id is 0, its rows not built unless a person
  // was dropped on before) and returns what was asked.
  QStringList Drop(CUserListDlg& pane, std::int32_t id) {
    if (id != 0) ExpandAll(pane);  // a person's row is dropped on where it shows
    auto dropped = std::make_unique<DroppedFiles>();
    dropped->item = id == 0 ? pane.List().Items().Children(HTREEITEM{}).front() : ItemOf(pane, id);
    dropped->files = {QStringLiteral("/tmp/report.pdf")};
    pane.PostMessage(UM_FILES_DROPPED, reinterpret_cast<WPARAM>(&pane.List()), std::move(dropped));
    ProcessEvents();
    QStringList asked = m_prompts.asked;
    m_prompts.asked.clear();
    return asked;
  }
};

}  // namespace

TEST_F(Drops, DepartmentOfTwoHundredIsRefusedWithTheLimitText) {
  SeedDepartment(200, 1);
  auto pane = MakePane(0);
  EXPECT_EQ(Drop(*pane, 0), (QStringList{"notice: 多人会话最多支持200人！"}));
  EXPECT_TRUE(m_host.calls.isEmpty());
}

TEST_F(Drops, DepartmentOf199IsAskedAndSentToEveryone) {
  SeedDepartment(199, 0);
  m_host.offlineFileRoute = true;
  auto pane = MakePane(0);
  m_prompts.answers = {false, true};
  EXPECT_EQ(Drop(*pane, 0), (QStringList{"question: 您确定要群发吗？"}));
  EXPECT_TRUE(m_host.calls.isEmpty());
  EXPECT_EQ(Drop(*pane, 0), (QStringList{"question: 您确定要群发吗？"}));
  ASSERT_EQ(m_host.calls.size(), 1);
  EXPECT_TRUE(m_host.calls[0].startsWith(QStringLiteral("files 1+0 to 3001,3002,")));
  EXPECT_EQ(m_host.calls[0].count(QLatin1Char(',')), 198);
}

TEST_F(Drops, OfflineReceiversAndDisabledSending) {
  SeedDepartment(3, 1);
  auto pane = MakePane(0);
  // 3002 is offline and there is no offline-file route.
  EXPECT_EQ(Drop(*pane, 3002), (QStringList{"notice: 对方不在线，不能发送文件！"}));
  EXPECT_EQ(Drop(*pane, 3001), QStringList{});
  EXPECT_EQ(m_host.calls, (QStringList{"files 1+0 to 3001 group 0"}));

  m_host.offlineFileRoute = true;
  EXPECT_EQ(Drop(*pane, 3002), QStringList{});
  EXPECT_EQ(m_host.calls.last(), QStringLiteral("files 1+0 to 3002 group 0"));

  m_host.offlineFileRoute = false;
  m_store.ApplyPresence(3001, 0, 0);
  pane->RefreshList();
  EXPECT_EQ(Drop(*pane, 0), (QStringList{"notice: 接收方都不在线，不能发送文件！"}));

  m_host.sendingDisabled = true;
  EXPECT_EQ(Drop(*pane, 3001),
            (QStringList{"notice: 您的帐号发送功能被禁用，如有疑问，请联系管理员！"}));
  EXPECT_EQ(m_host.calls.size(), 2);
}
