// The file list's cards alone, over a list of their own: offers that come before the window has
// its list are kept and go into the list once, each on the file page; the peer's removal takes
// one kept item of its keys; a closed card tells the window; a transfer's state is told in the
// view.

#include <gtest/gtest.h>

#include <QWidget>

#include <utility>
#include <vector>

#include "ChatConversation.h"
#include "ChatFileCards.h"
#include "FileControl.h"
#include "SignedInAccount.h"
#include "TestSupport.h"

namespace {

constexpr std::uint32_t kPeer = 2;
constexpr std::uint32_t kOwn = 1;

class ChatFileCardsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_account.Ready()); }
  void Offer(std::uint32_t fileId) {
    m_cards.AddIncomingFileItem(fileId, QStringLiteral("/peer/f%1.txt").arg(fileId), 100, kPeer,
                                kOwn, false, false);
  }
  std::vector<std::uint32_t> ListedIds() const {
    std::vector<std::uint32_t> ids;
    for (HTREEITEM item : m_list.ItemsInOrder())
      ids.push_back(m_list.Record(item)->fileId);
    return ids;
  }

  SignedInAccount m_account;
  QWidget m_window;
  ChatConversation m_chat{ChatKind::OneToOne, static_cast<std::int32_t>(kOwn)};
  CFileControl m_list{&m_window};
  int m_pages = 0;
  int m_removals = 0;
  QStringList m_lines;  // the tips and notice lines the window took
  ChatFileCards m_cards{m_window, m_chat,
                        ChatFileCards::WindowCalls{[this](const QString& text) { m_lines << text; },
                                                   [this](const QString& line) {
                                                     m_lines << line;
                                                     return true;
                                                   },
                                                   [this] { ++m_pages; }, [this] { ++m_removals; },
                                                   [] {}, [] { return true; }}};
};

TEST_F(ChatFileCardsTest, OffersKeptBeforeTheListGoInOnceAndTheCardsTellTheWindow) {
  // No list yet: the offers are kept, and the peer's removal takes only the item of its keys.
  Offer(5);
  Offer(6);
  Offer(5);
  ASSERT_EQ(m_cards.PendingFileItems().size(), 3u);
  m_cards.RemoveFileItemByKey(5, kPeer, kOwn);
  ASSERT_EQ(m_cards.PendingFileItems().size(), 2u);
  EXPECT_EQ(m_cards.PendingFileItems()[0]->fileId, 6u);
  EXPECT_FALSE(m_cards.HasActiveTransfers());  // nothing in a list yet
  EXPECT_EQ(m_pages, 0);

  m_cards.Attach(m_list);
  m_chat.State().created = true;
  m_cards.InsertPendingFileItems();
  EXPECT_TRUE(m_cards.PendingFileItems().empty());
  EXPECT_EQ(ListedIds(), (std::vector<std::uint32_t>{6, 5}));
  EXPECT_EQ(m_pages, 1);
  // Nothing kept: nothing to show.
  m_cards.InsertPendingFileItems();
  EXPECT_EQ(m_pages, 1);
  // An offer now goes straight into the list, on the file page.
  Offer(7);
  EXPECT_EQ(ListedIds(), (std::vector<std::uint32_t>{6, 5, 7}));
  EXPECT_EQ(m_pages, 2);
  EXPECT_TRUE(m_cards.HasActiveTransfers());

  // The peer's refusal of an offer is told in the view, once, naming the file; a state for
  // keys no card holds is nobody's.
  m_cards.PostFileItemState(5, FileItemState::kRefusedByPeer, kPeer, kOwn, QString());
  ASSERT_EQ(m_lines.size(), 1);
  EXPECT_TRUE(m_lines[0].contains(QStringLiteral("f5.txt")));
  m_cards.PostFileItemState(9, FileItemState::kRefusedByPeer, kPeer, kOwn, QString());
  EXPECT_EQ(m_lines.size(), 1);
  EXPECT_EQ(m_cards.QueuedNoticeCount(), 0);

  // A closed card goes, and the window looks at what the page has left.
  m_list.SelectItem(m_list.ItemsInOrder().back());
  m_cards.RunFileButton(FileButton::kClose);
  EXPECT_EQ(ListedIds(), (std::vector<std::uint32_t>{6, 5}));
  EXPECT_EQ(m_removals, 1);
}

}  // namespace
