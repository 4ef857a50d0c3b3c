// The conversations the message manager starts, on their own over the history fixture's
// database: what each kind of row starts through the host, the member limit of a file's
// people, a double click while sending is disabled, and what a partner's node starts.

#include <gtest/gtest.h>

#include <QWidget>

#include <optional>

#include "HistoryCategoryTree.h"
#include "HistoryConversationStarts.h"
#include "HistoryFixture.h"
#include "HistoryKind.h"
#include "HistoryRecordList.h"
#include "MsgDB.h"
#include "RecordingManagerHost.h"

namespace {

using namespace HistoryIds;
using namespace HistoryKind;

// Checks which chat, multi-person chat or contact card is requested from a host that records its
// calls as text. A test selects a list row or a tree node, triggers a start, and compares the
// recorded calls and the recorded prompts. The tree and the list need listeners, so one class with
// empty handlers serves both and their notifications have no effect. The starter reads the current
// selection when it is triggered, so the selection has to be made first and the recordings cleared
// before the trigger.
class QuietParts final : public HistoryCategoryTree::Listener, public HistoryRecordList::Listener {
 public:
  void OnNodeChanged() override {}
  void OnTreeMenu(QPoint) override {}
  void OnRowsSelected() override {}
  void OnRowClicked() override {}
  void OnRowDoubleClicked() override {}
  void OnListMenu(QPoint) override {}
};

class HistoryConversationStartsTest : public HistoryFixture {
 protected:
  void SetUp() override {
    HistoryFixture::SetUp();
    m_reader.emplace(kOwn);
    m_tree.emplace(&m_window, m_quiet);
    m_list.emplace(&m_window, m_quiet);
    // The starter is given the host, reader, tree and list, so it is created after them; being
    // declared last, it is also destroyed before them.
    m_starts.emplace(m_host, *m_reader, *m_tree, *m_list, &m_window);
    m_tree->Build(*m_reader, m_host.ProductName(), -1);
  }
  // The one row, selected.
  void SelectRow(int kind, std::int32_t id, std::int32_t sender, const QString& members) {
    HistoryRecord record;
    record.kind = kind;
    record.id = id;
    record.sender = sender;
    record.members = members;
    m_list->Model().SetRecords({record}, true);
    m_list->SelectRows({0});
    // Cleared after the selection, so that what a test compares was caused by its own trigger.
    m_host.calls.clear();
    m_host.asked.clear();
  }
  static QString ManyIds(int count) {
    // Builds consecutive ids joined by commas: ManyIds(3) gives "2000,2001,2002".
    QStringList ids;
    for (int i = 0; i < count; ++i)
      ids << QString::number(2000 + i);
    return ids.join(u',');
  }

  QWidget m_window;
  QuietParts m_quiet;
  RecordingHost m_host;
  std::optional<CMsgDB> m_reader;
  std::optional<HistoryCategoryTree> m_tree;
  std::optional<HistoryRecordList> m_list;
  std::optional<HistoryConversationStarts> m_starts;
};

TEST_F(HistoryConversationStartsTest, EachRowStartsItsConversation) {
  struct Case {
    const char* what;
    int kind;
    std::int32_t id;
    std::int32_t sender;
    QString members;
    QStringList calls;
    bool tooMany;
  };
  // For a visitor row the chat goes to whichever of id and sender is the visitor, so both web rows
  // give 5001. For a file row the people come from the member list: "1000,1004" leaves 1004 once
  // the own id is dropped, three others open a multi-person chat, and a single listed person
  // starts nothing. A list of 200 ids makes no host call and shows the limit message.
  const Case cases[] = {
      {"a partner", kSingle, kBob, 0, {}, {"chat 1001"}, false},
      {"a visitor by its id", kVisitorWeb, kWebVisitor, kOwn, {}, {"chat 5001"}, false},
      {"a visitor by its sender", kVisitorWeb, kBob, kWebVisitor, {}, {"chat 5001"}, false},
      {"a file between two", kFile, 7, kOwn, u"1000,1004"_qs, {"chat 1004"}, false},
      {"a file received", kFile, 7, kBob, u"1001,1000"_qs, {"chat 1001"}, false},
      {"a file among three",
       kFile,
       7,
       kOwn,
       u"1001,1004,1005"_qs,
       {"multi chat of 3 from 1001"},
       false},
      {"a file with one person", kFile, 7, kOwn, u"1001"_qs, {}, false},
      {"a file among 200", kFile, 7, kOwn, ManyIds(200), {}, true},
      {"a multi-person row not stored",
       kMultiPerson,
       999,
       0,
       u"1001,,1004"_qs,
       {"multi chat of 3 from 1001"},
       false},
      {"a multi-person row of 200", kMultiPerson, 999, 0, ManyIds(200), {}, true},
      {"a multi-person row without members", kMultiPerson, 999, 0, {}, {}, false},
  };
  for (const Case& c : cases) {
    SelectRow(c.kind, c.id, c.sender, c.members);
    m_starts->FromRow();
    EXPECT_EQ(m_host.calls, c.calls) << c.what;
    // The prompt is compared in both directions: the rows over the limit must show exactly this
    // text, and the others must show nothing.
    EXPECT_EQ(m_host.asked, c.tooMany ? QStringList{u"多人会话最多支持200人！"_qs} : QStringList())
        << c.what;
  }
}

TEST_F(HistoryConversationStartsTest, ADoubleClickStartsNothingWhileSendingIsDisabled) {
  for (const bool disabled : {true, false}) {
    m_host.sendingDisabled = disabled;
    // Selecting the row again clears the recorded calls, so each pass sees only its own double
    // click.
    SelectRow(kSingle, kBob, 0, {});
    m_starts->OnDoubleClick();
    EXPECT_EQ(m_host.calls, disabled ? QStringList() : QStringList{u"chat 1001"_qs});
  }
  // No row selected: nothing to start.
  m_list->SelectRows({});
  // The pass with sending enabled left "chat 1001" recorded; without clearing it the check below
  // would fail.
  m_host.calls.clear();
  m_starts->OnDoubleClick();
  EXPECT_TRUE(m_host.calls.isEmpty());
}

TEST_F(HistoryConversationStartsTest, APartnersNodeStartsItsChatAndShowsItsCard) {
  // No row has been listed yet, so the chat and the card can only come from the node.
  m_tree->SelectNode(m_tree->Model().FindPartner(kSingle, kBob));
  m_host.calls.clear();
  m_starts->ForNode();
  m_starts->ContactCardForNode();
  EXPECT_EQ(m_host.calls, (QStringList{u"chat 1001"_qs, u"card 1001"_qs}));
  // A category starts the single selected row's chat and has no card.
  m_tree->SelectNode(m_tree->Model().RootOf(kSingle));
  // The node is already the category when the row is selected, so 1004 comes from the row. The
  // single expected call also shows that the card request added nothing.
  SelectRow(kSingle, kCarol, 0, {});
  m_starts->ForNode();
  m_starts->ContactCardForNode();
  EXPECT_EQ(m_host.calls, QStringList{u"chat 1004"_qs});
  m_tree->SelectNode(m_tree->Model().RootOf(kMultiPerson));
  // Removes the chat recorded above, so an empty list proves that this category has no card
  // either.
  m_host.calls.clear();
  m_starts->ContactCardForNode();
  EXPECT_TRUE(m_host.calls.isEmpty());
}

}  // namespace
