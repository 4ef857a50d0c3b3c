// The file page of a group conversation window alone over a plain window: its two lists made
// hidden and shown only while the files tab is chosen and marked in an expanded panel, the page
// shown on the files tab, and after the last item of one list went, the tab kept while the other
// list holds items and the page the user chose kept otherwise.

#include <gtest/gtest.h>

#include "ChatConversation.h"
#include "ChatFileCards.h"
#include "ChatFilePage.h"
#include "ChatFileResults.h"
#include "ChatGroupTransfers.h"
#include "FileControl.h"
#include "MultiFileNode.h"
#include "RichEditCtrlEx.h"
#include "TransferTree.h"
#include "Wnd.h"

namespace {

class ChatFilePageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_window.resize(400, 300);
    m_window.show();
    m_page.Make(&m_input);
    ASSERT_NE(m_page.FileList(), nullptr);
    ASSERT_NE(m_page.TransferTree(), nullptr);
  }
  void AddTreeFile() {
    MultiFileNode root;
    root.fileId = 7;
    root.size = 1024;
    root.path = QStringLiteral("/tmp/f7.txt");
    m_page.TransferTree()->AddFile(root, QStringLiteral("f7.txt"), QStringLiteral("未发送"));
  }
  void Layout() { m_page.Layout(QRect(10, 10, 100, 80), QRect(10, 100, 100, 80)); }

  CWnd m_window;
  CRichEditCtrlEx m_input{&m_window};
  ChatConversation m_chat{ChatKind::MultiPerson, 1};
  ChatFileResults m_results{m_chat};
  ChatGroupTransfers m_transfers{m_window, m_chat, m_results, [] {}};
  ChatFileCards m_cards{
      m_window, m_chat,
      ChatFileCards::WindowCalls{[](const QString&) {}, [](const QString&) { return false; }, [] {},
                                 [] {}, [] {}, [] { return true; }}};
  int m_tab = 1;
  int m_relayouts = 0;
  int m_expansions = 0;
  ChatFilePage m_page{
      m_window, m_chat, m_cards, m_transfers,
      ChatFilePage::WindowCalls{[this] { return m_tab; }, [this](int tab) { m_tab = tab; },
                                [this] { ++m_relayouts; }, [this] { ++m_expansions; }}};
};

TEST_F(ChatFilePageTest, TheListsShowOnlyOnTheMarkedFilesTabOfAnExpandedPanel) {
  EXPECT_TRUE(m_input.m_pasteFiles);
  EXPECT_EQ(m_page.FileList()->parentWidget(), &m_window);
  m_chat.State().rightPanelShown = true;
  m_tab = ChatFilePage::kFilesTab;
  Layout();
  // Not marked yet.
  EXPECT_FALSE(m_page.FileList()->isVisible());
  EXPECT_FALSE(m_page.TransferTree()->isVisible());

  // Shown on a collapsed panel: the panel expands; on an expanded one the window lays out.
  m_tab = 3;
  m_chat.State().rightPanelShown = false;
  m_page.Show();
  EXPECT_EQ(m_tab, ChatFilePage::kFilesTab);
  EXPECT_TRUE(m_page.Marked());
  EXPECT_EQ(m_expansions, 1);
  EXPECT_EQ(m_relayouts, 0);
  Layout();
  EXPECT_FALSE(m_page.FileList()->isVisible());
  m_chat.State().rightPanelShown = true;
  m_page.Show();
  EXPECT_EQ(m_expansions, 1);
  EXPECT_EQ(m_relayouts, 1);
  Layout();
  EXPECT_TRUE(m_page.FileList()->isVisible());
  EXPECT_TRUE(m_page.TransferTree()->isVisible());
  EXPECT_EQ(m_page.FileList()->geometry(), QRect(10, 10, 100, 80));
  EXPECT_EQ(m_page.TransferTree()->geometry(), QRect(10, 100, 100, 80));
  // A list of no width stays hidden.
  m_page.Layout(QRect(10, 10, 0, 80), QRect(10, 100, 100, 80));
  EXPECT_FALSE(m_page.FileList()->isVisible());
  EXPECT_TRUE(m_page.TransferTree()->isVisible());
}

TEST_F(ChatFilePageTest, TheTabGoesWithTheLastItemOfBothListsAndTheChosenPageStays) {
  struct Case {
    const char* what;
    int chosen;
    bool treeHoldsItems;
    int tabAfter;
    bool markedAfter;
  };
  const Case cases[] = {
      {"files tab, nothing left", ChatFilePage::kFilesTab, false, 1, false},
      {"files tab, the tree holds a file", ChatFilePage::kFilesTab, true, ChatFilePage::kFilesTab,
       true},
      {"history tab, nothing left", 3, false, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_page.TransferTree()->DeleteAllItems();
    if (c.treeHoldsItems) AddTreeFile();
    m_chat.State().rightPanelShown = true;
    m_page.Show();
    m_tab = c.chosen;
    m_relayouts = 0;
    m_page.AfterListRemoval();
    EXPECT_EQ(m_tab, c.tabAfter);
    EXPECT_EQ(m_page.Marked(), c.markedAfter);
    EXPECT_EQ(m_relayouts, 1);
  }
  // A list that still holds items changes nothing.
  AddTreeFile();
  m_tab = ChatFilePage::kFilesTab;
  m_relayouts = 0;
  m_page.AfterTreeRemoval();
  EXPECT_EQ(m_tab, ChatFilePage::kFilesTab);
  EXPECT_EQ(m_relayouts, 0);
}

TEST_F(ChatFilePageTest, ClosingTheTabEmptiesBothListsAndGoesBackToTheFirstTab) {
  AddTreeFile();
  m_chat.State().rightPanelShown = true;
  m_page.Show();
  ASSERT_FALSE(m_page.HasActiveTransfers());
  EXPECT_TRUE(m_page.Close());
  EXPECT_EQ(m_page.TransferItems(), 0);
  EXPECT_EQ(m_page.FileItems(), 0);
  EXPECT_EQ(m_tab, 1);
  EXPECT_FALSE(m_page.Marked());
}

}  // namespace
