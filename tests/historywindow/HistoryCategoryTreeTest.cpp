// The message manager's category tree on its own over the history fixture's database: the
// node a build selects, a choice that changes nothing, finding a partner's node by its key,
// a partner joining once, and the menu's point.

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QTreeView>
#include <QWidget>

#include <vector>

#include "HistoryCategoryTree.h"
#include "HistoryFixture.h"
#include "HistoryKind.h"
#include "MsgDB.h"
#include "SkinTestSupport.h"

namespace {

using namespace HistoryIds;
using namespace HistoryKind;

// Exercises a category tree against a real message reader, with no window logic around it. Each
// test first calls Build with a product name and a partner id, where -1 stands for no particular
// partner, and then works on the tree's model through category roots and partner nodes.
// Notifications come back through a listener that counts node changes and keeps menu points, so a
// test can tell a real change from a repeated one. Build has to come before the lookups, because
// they search the nodes it put there.
constexpr std::int32_t kErin = 1010;  // a contact without history

class RecordingTreeListener final : public HistoryCategoryTree::Listener {
 public:
  void OnNodeChanged() override { ++changes; }
  void OnTreeMenu(QPoint globalPos) override { menus.push_back(globalPos); }

  int changes = 0;
  std::vector<QPoint> menus;
};

class HistoryCategoryTreeTest : public HistoryFixture {
 protected:
  void SetUp() override {
    HistoryFixture::SetUp();
    // The reader and the tree are created here, not with the fixture object, because the base
    // SetUp has to run before the database is used.
    m_reader.emplace(kOwn);
    m_tree.emplace(&m_window, m_listener);
    m_tree->View().setGeometry(0, 0, 220, 400);
  }
  QString NodeText() { return m_tree->SelectedNode().data().toString(); }

  QWidget m_window;
  RecordingTreeListener m_listener;
  std::optional<CMsgDB> m_reader;
  // Declared last, so it is destroyed first, while the window and the listener handed to it still
  // exist.
  std::optional<HistoryCategoryTree> m_tree;
};

TEST_F(HistoryCategoryTreeTest, ABuildFindsThePartnerWithItsCategoryOpen) {
  // The id passed to Build picks the node to return, and its category is expanded on the way; the
  // file category stays closed because nothing in it was asked for.
  const std::optional<QModelIndex> bob = m_tree->Build(*m_reader, u"Pelquardo"_qs, kBob);
  ASSERT_TRUE(bob);
  EXPECT_EQ(HistoryTreeModel::NodeId(*bob), kBob);
  EXPECT_EQ(HistoryCategoryTree::CategoryKind(*bob), kSingle);
  EXPECT_EQ(HistoryCategoryTree::CategoryKind(m_tree->Model().RootOf(kFile)), kFile);
  EXPECT_TRUE(m_tree->View().isExpanded(m_tree->Model().RootOf(kSingle)));
  EXPECT_FALSE(m_tree->View().isExpanded(m_tree->Model().RootOf(kFile)));
  // A partner without history has no node to select.
  EXPECT_FALSE(m_tree->Build(*m_reader, u"Pelquardo"_qs, kErin));
}

TEST_F(HistoryCategoryTreeTest, ChoosingTheSelectedNodeChangesNothing) {
  m_tree->Build(*m_reader, u"Pelquardo"_qs, -1);
  const QModelIndex files = m_tree->Model().RootOf(kFile);
  // Build may already have reported a node change, so the count restarts here and the 1 expected
  // below belongs to Choose alone.
  m_listener.changes = 0;
  EXPECT_TRUE(m_tree->Choose(files));
  EXPECT_EQ(NodeText(), "文件收发");
  EXPECT_EQ(m_listener.changes, 1);
  EXPECT_FALSE(m_tree->Choose(files));
  EXPECT_EQ(m_listener.changes, 1);
}

TEST_F(HistoryCategoryTreeTest, APartnersNodeIsFoundByItsKindAndId) {
  struct Case {
    const char* product;
    int kind;
    std::int32_t id;
    bool found;    // a node at all
    bool partner;  // the partner's own node, not its category's
    const char* text;
  };
  // When the id has no node, the lookup falls back to the category's node, as for kErin in
  // kSingle. It finds nothing when the kind itself gives no result: kMultiPerson does so here, and
  // kVisitorApp does under the second product although the same id is found under the first.
  const Case cases[] = {
      {"Pelquardo", kSingle, kBob, true, true, nullptr},
      {"Pelquardo", kSingle, kErin, true, false, "客服会话消息"},
      {"Pelquardo", kVisitorWeChat, kWeChatVisitor, true, true, nullptr},
      {"Pelquardo", kFile, kOwn, true, true, nullptr},
      {"Pelquardo", kMultiPerson, kMultiLog, false, false, nullptr},
      {"Pelquardo", kVisitorApp, kAppVisitor, true, true, nullptr},
      {"Tindrel", kVisitorApp, kAppVisitor, false, false, nullptr},
  };
  for (const Case& c : cases) {
    // The tree is rebuilt for each case because the product decides which categories can be found.
    m_tree->Build(*m_reader, QString::fromLatin1(c.product), -1);
    const std::optional<HistoryCategoryTree::Found> found = m_tree->NodeByKey(c.kind, c.id);
    ASSERT_EQ(found.has_value(), c.found) << c.kind << " " << c.id;
    if (!found) continue;
    EXPECT_EQ(found->partner, c.partner) << c.id;
    EXPECT_EQ(HistoryCategoryTree::CategoryKind(found->node), c.kind) << c.id;
    if (c.partner) {
      EXPECT_EQ(HistoryTreeModel::NodeId(found->node), c.id);
    } else {
      EXPECT_EQ(found->node.data().toString(), QString::fromUtf8(c.text));
    }
  }
}

TEST_F(HistoryCategoryTreeTest, APartnerThatGainedHistoryJoinsItsCategoryOnce) {
  // Only a contact row is added, no message, so Build still leaves her out and the row count taken
  // below does not include her. The row supplies the name her node shows later.
  Exec(u"INSERT INTO contact (id,nickname,type,avatar) VALUES (?,?,2,1)"_qs, {kErin, u"Erin"_qs});
  m_tree->Build(*m_reader, u"Pelquardo"_qs, -1);
  const int before = m_tree->Model().rowCount(m_tree->Model().RootOf(kSingle));
  EXPECT_FALSE(m_tree->AddPartner(*m_reader, kMultiPerson, kErin)) << "not a partner category";
  EXPECT_FALSE(m_tree->AddPartner(*m_reader, kSingle, 999999)) << "nobody of that id";
  ASSERT_TRUE(m_tree->AddPartner(*m_reader, kSingle, kErin));
  EXPECT_FALSE(m_tree->AddPartner(*m_reader, kSingle, kErin)) << "added twice";
  EXPECT_EQ(m_tree->Model().rowCount(m_tree->Model().RootOf(kSingle)), before + 1);
  const QModelIndex erin = m_tree->Model().FindPartner(kSingle, kErin);
  ASSERT_TRUE(erin.isValid());
  EXPECT_EQ(erin.data().toString(), "Erin");
  // The duplicate check works per category: the id already sits under kSingle, yet kFile accepts
  // it.
  EXPECT_TRUE(m_tree->AddPartner(*m_reader, kFile, kErin)) << "each category has its own node";
}

TEST_F(HistoryCategoryTreeTest, TheMenuIsAskedForBesideThePressedPoint) {
  m_tree->Build(*m_reader, u"Pelquardo"_qs, -1);
  // The window is shown first so that the viewport has a real place on screen for the global
  // coordinates.
  ShowActive(&m_window);
  QWidget* viewport = m_tree->View().viewport();
  const QPoint at(40, 20);
  QContextMenuEvent press(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
  // The event goes to the viewport, not the view, since a scroll area receives its mouse and menu
  // events through its viewport. A press at (40, 20) must come back as the global position of (43,
  // 20).
  QApplication::sendEvent(viewport, &press);
  ASSERT_EQ(m_listener.menus.size(), 1u);
  EXPECT_EQ(m_listener.menus.front(), viewport->mapToGlobal(at) + QPoint(3, 0));
}

}  // namespace
