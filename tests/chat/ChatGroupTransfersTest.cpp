// The transfer tree's transfers alone, over a tree of their own: a one-to-one window's part
// has no tree and takes every call without one; results move the receivers between the state
// groups with the counts following; closing a file through the menu tells the window each
// time; commands that are not the tree's are left to the window.

#include <gtest/gtest.h>

#include <QWidget>


#include "BCMenu.h"
#include "ChatConversation.h"
#include "ChatFileResults.h"
#include "ChatGroupTransfers.h"
#include "TestSupport.h"
#include "TransferTree.h"
#include "TransferTreeMenu.h"

namespace {

using namespace TransferGroup;

class ChatGroupTransfersTest : public ::testing::Test {
 protected:
  HTREEITEM AddFile(std::uint32_t fileId) {
    MultiFileNode root;
    root.fileId = fileId;
    root.size = 1024;
    root.path = QStringLiteral("/tmp/f%1.txt").arg(fileId);
    const HTREEITEM item = m_tree.AddFile(root, QStringLiteral("f.txt"), QStringLiteral("未发送"));
    for (std::uint32_t member : {2u, 3u})
      m_tree.AddReceiver(m_tree.Group(item, kWaiting), QString::number(member), 0, member);
    return item;
  }
  int Count(HTREEITEM root, int group) const {
    return m_tree.ChildCount(m_tree.Group(root, group));
  }

  QWidget m_window;
  ChatConversation m_chat{ChatKind::MultiPerson, 1};
  ChatFileResults m_results{m_chat};
  CTransferTree m_tree{&m_window};
  int m_emptied = 0;
  ChatGroupTransfers m_transfers{m_window, m_chat, m_results, [this] { ++m_emptied; }};
};

TEST_F(ChatGroupTransfersTest, WithoutATreeEveryCallIsTakenAndNothingHappens) {
  m_transfers.SetFileItemResult(7, 3, 2);
  m_transfers.UpdateFileProgress(7, 2, 50, 512, false);
  m_transfers.FailOfflineReceivers(7);
  m_transfers.RemoveMemberFromFileItems(2);
  m_transfers.RefreshAllFileGroups();
  EXPECT_TRUE(m_transfers.TransferMenuOfSelection().empty());
  EXPECT_EQ(m_transfers.MakeTransferMenu(), nullptr);
  // The tree's commands stay its own even without it.
  EXPECT_TRUE(m_transfers.OnTransferCommand(TransferCommand::kCloseRoot));
  EXPECT_FALSE(m_transfers.OnTransferCommand(12345));
  EXPECT_EQ(m_emptied, 0);
}

TEST_F(ChatGroupTransfersTest, ResultsMoveReceiversAndClosingAFileTellsTheWindow) {
  m_transfers.Attach(m_tree);
  const HTREEITEM first = AddFile(7);
  const HTREEITEM second = AddFile(8);
  struct Case {
    int result;
    int group;
  };
  // Each result 1 to 4 moves receiver 2 of file 7 to its group; a result 5 (offline) finds
  // nobody outside waiting and sending.
  const Case cases[] = {{2, kSending}, {3, kReceived}, {4, kFailed}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    m_transfers.SetFileItemResult(7, c.result, 2);
    EXPECT_NE(m_tree.FindReceiver(m_tree.Group(first, c.group), 2), HTREEITEM{});
    EXPECT_EQ(Count(first, c.group), 1);
    EXPECT_TRUE(m_tree.GetItemText(m_tree.Group(first, c.group)).endsWith(QStringLiteral("\n(1)")));
  }
  m_transfers.SetFileItemResult(7, 5, 2);
  EXPECT_EQ(Count(first, kFailed), 1);
  EXPECT_EQ(Count(first, kOffline), 0);
  EXPECT_TRUE(m_tree.GetItemText(m_tree.Group(first, kWaiting)).endsWith(QStringLiteral("\n(1)")));
  // File 8 is untouched.
  EXPECT_EQ(Count(second, kWaiting), 2);

  m_tree.SelectItem(first);
  EXPECT_TRUE(m_transfers.OnTransferCommand(TransferCommand::kCloseRoot));
  EXPECT_EQ(m_tree.FindRoot(7), HTREEITEM{});
  EXPECT_NE(m_tree.FindRoot(8), HTREEITEM{});
  EXPECT_EQ(m_emptied, 1);
  m_tree.SelectItem(m_tree.FindRoot(8));
  EXPECT_TRUE(m_transfers.OnTransferCommand(TransferCommand::kCloseRoot));
  EXPECT_EQ(m_tree.GetCount(), 0);
  EXPECT_EQ(m_emptied, 2);
}

}  // namespace
