// The message manager's export and import actions on their own, over the history fixture's
// database with a tree and a list of their own: what an export of a node or of the rows
// takes, the range chooser each trigger asks, and an import that tells the window only when
// it merged.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QWidget>

#include <optional>
#include <vector>

#include "HistoryCategoryTree.h"
#include "HistoryExportActions.h"
#include "HistoryFixture.h"
#include "HistoryKind.h"
#include "HistoryRecordList.h"
#include "HistoryTransfer.h"
#include "MsgDB.h"
#include "RecordingManagerHost.h"
#include "UserPrompt.h"

namespace {

using namespace HistoryIds;
using namespace HistoryKind;

// Runs exports and imports with the dialogs replaced, so that no test waits for a user. A request
// is built from the selected tree node and, for a category, from the list's rows; an export then
// asks the host for a range where its trigger calls for it, and asks the file chooser for a path.
// The chooser and the prompt are process-wide hooks set before each test and removed after it. The
// tree and the list get a listener with empty handlers, since their notifications play no part
// here.
class QuietParts final : public HistoryCategoryTree::Listener, public HistoryRecordList::Listener {
 public:
  void OnNodeChanged() override {}
  void OnTreeMenu(QPoint) override {}
  void OnRowsSelected() override {}
  void OnRowClicked() override {}
  void OnRowDoubleClicked() override {}
  void OnListMenu(QPoint) override {}
};

// Stands in for the window: it owns the widget that dialogs must be parented to, gives a fixed
// centre point, and counts how often an import reported merged history.
class RecordingWindow final : public HistoryExportActions::Window {
 public:
  QWidget* Owner() override { return &widget; }
  QPoint RecordViewCentre() const override { return {300, 200}; }
  void OnImported() override { ++imports; }

  QWidget widget;
  int imports = 0;
};

class HistoryExportActionsTest : public HistoryFixture {
 protected:
  void SetUp() override {
    HistoryFixture::SetUp();
    m_reader.emplace(kOwn);
    m_tree.emplace(&m_window.widget, m_quiet);
    m_list.emplace(&m_window.widget, m_quiet);
    m_actions.emplace(m_host, *m_reader, *m_tree, *m_list, m_window);
    m_tree->Build(*m_reader, m_host.ProductName(), -1);
    // Each request is noted as "open" or as "save " plus the suggested name, and is answered with
    // m_path. An empty m_path acts as a cancelled dialog.
    HistoryTransfer::SetFileChooser([this](QWidget* owner, bool save, const QString& name) {
      EXPECT_EQ(owner, &m_window.widget);
      m_files << (save ? u"save "_qs + name : u"open"_qs);
      return m_path;
    });
    // Every prompt is answered with 1 at once, so no message box can block the test.
    SetUserPrompt([](QWidget*, const QString&, const QString&, int) { return 1; });
  }
  void TearDown() override {
    // The chooser captures this fixture, so it must be removed before the fixture is destroyed;
    // otherwise a later call would reach a dead object.
    HistoryTransfer::SetFileChooser({});
    SetUserPrompt({});
  }
  // The category selected with its rows listed as the window lists them.
  void ListCategory(int kind, std::size_t atLeast) {
    m_tree->SelectNode(m_tree->Model().RootOf(kind));
    HistoryQuery query;
    query.kind = kind;
    std::vector<HistoryRecord> records;
    // Multi-person conversations come from a query of their own, the other kinds from the recent
    // conversations.
    if (kind == kMultiPerson)
      m_reader->GetMultiLogIdsByTime(query, records, false);
    else
      m_reader->GetRecentConversations(query, records);
    // A failed ASSERT leaves only this helper, which is why callers check HasFatalFailure before
    // they go on.
    ASSERT_GE(records.size(), atLeast);
    m_list->Model().SetRecords(std::move(records), true);
  }
  std::vector<std::int32_t> RowIds(const std::vector<int>& rows) {
    std::vector<std::int32_t> ids;
    for (int row : rows)
      ids.push_back(m_list->Model().Record(row)->id);
    return ids;
  }
  // Asks for the listed or selected part, not the whole node, and sets no time limit.
  ExportRequest RowsRequest() { return m_actions->BuildRequest(m_tree->SelectedNode(), false, {}); }

  RecordingHost m_host;
  RecordingWindow m_window;
  QuietParts m_quiet;
  std::optional<CMsgDB> m_reader;
  std::optional<HistoryCategoryTree> m_tree;
  std::optional<HistoryRecordList> m_list;
  std::optional<HistoryExportActions> m_actions;
  QStringList m_files;
  QString m_path;
};

TEST_F(HistoryExportActionsTest, AnExportTakesTheNodeOrTheSelectedRowsElseAll) {
  // A partner's node: that partner alone.
  m_tree->SelectNode(m_tree->Model().FindPartner(kSingle, kBob));
  EXPECT_EQ(RowsRequest().ids, std::vector<std::int32_t>{kBob});
  // The category with no row selected: every partner under it.
  ListCategory(kSingle, 3);
  if (HasFatalFailure()) return;
  const QModelIndex root = m_tree->Model().RootOf(kSingle);
  // Collected in tree order, because the request is compared element by element and must keep that
  // order.
  std::vector<std::int32_t> partners;
  for (int row = 0; row < m_tree->Model().rowCount(root); ++row)
    partners.push_back(HistoryTreeModel::NodeId(m_tree->Model().index(row, 0, root)));
  EXPECT_EQ(RowsRequest().ids, partners);
  // The selected rows.
  m_list->SelectRows({2, 0});
  // Rows 2 and 0 were selected in that order, but the ids come out in list order, 0 before 2.
  EXPECT_EQ(RowsRequest().ids, RowIds({0, 2}));
  EXPECT_TRUE(RowsRequest().records.empty()) << "one-to-one exports read their own messages";
  // Multi-person conversations take their rows' records too.
  ListCategory(kMultiPerson, 1);
  if (HasFatalFailure()) return;
  ExportRequest multi = RowsRequest();
  // With no row selected every listed conversation is taken, and each id has its record beside it.
  EXPECT_EQ(multi.ids.size(), static_cast<std::size_t>(m_list->Model().Count()));
  EXPECT_EQ(multi.records.size(), multi.ids.size());
  m_list->SelectRows({0});
  multi = RowsRequest();
  EXPECT_EQ(multi.ids, RowIds({0}));
  ASSERT_EQ(multi.records.size(), 1u);
  EXPECT_EQ(multi.records.front().id, multi.ids.front());
  // The whole node within the range reads its records from the history, whatever is listed.
  HistoryTimeRange range;
  // Only the start is set; the end stays open.
  range.from = kBaseTime;
  const ExportRequest whole = m_actions->BuildRequest(m_tree->SelectedNode(), true, range);
  EXPECT_TRUE(whole.ids.empty());
  EXPECT_GE(whole.records.size(), 1u);
  EXPECT_EQ(whole.time, range);
  EXPECT_EQ(whole.ownId, kOwn);
  EXPECT_EQ(whole.account, "alice");
}

TEST_F(HistoryExportActionsTest, OnlyTheListsMenuExportsWithoutAskingTheRange) {
  m_tree->SelectNode(m_tree->Model().FindPartner(kSingle, kBob));
  struct Case {
    HistoryExportActions::Trigger trigger;
    bool rangeGiven;
    QStringList calls;
    int files;  // save dialogs opened
  };
  // An empty host range means the chooser was cancelled, and then no save dialog may open. The
  // rows' menu skips the chooser, so it reaches the save dialog even though no range was given.
  const Case cases[] = {
      {HistoryExportActions::Trigger::kButton, false, {"chooser 1"}, 0},
      {HistoryExportActions::Trigger::kNodeMenu, false, {"chooser 1"}, 0},
      {HistoryExportActions::Trigger::kButton, true, {"chooser 1"}, 1},
      {HistoryExportActions::Trigger::kRowsMenu, false, {}, 1},
  };
  for (const Case& c : cases) {
    m_host.calls.clear();
    m_files.clear();
    m_host.range =
        c.rangeGiven ? std::optional<HistoryTimeRange>(HistoryTimeRange{}) : std::nullopt;
    m_actions->Export(c.trigger);
    EXPECT_EQ(m_host.calls, c.calls) << static_cast<int>(c.trigger);
    ASSERT_EQ(m_files.size(), c.files) << static_cast<int>(c.trigger);
    if (c.files) {
      // The suggested file name has to carry the partner's name.
      EXPECT_TRUE(m_files.front().startsWith(u"save "_qs) && m_files.front().contains(u"Bob"_qs))
          << m_files.front().toStdString();
    }
  }
}

TEST_F(HistoryExportActionsTest, AnImportTellsTheWindowOnlyWhenItMerged) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  m_tree->SelectNode(m_tree->Model().FindPartner(kSingle, kBob));
  // A range without limits still counts as an answer, so the export goes on to the file.
  m_host.range = HistoryTimeRange{};
  m_path = folder.filePath(u"bob.msr"_qs);
  // The export writes the file that the second import reads, so it has to come first. The note of
  // its save dialog is then dropped, leaving only "open" to compare.
  m_actions->Export(HistoryExportActions::Trigger::kNodeMenu);
  m_files.clear();
  // No file chosen: nothing merged, nothing to refresh.
  const QString exported = m_path;
  m_path.clear();
  m_actions->Import();
  EXPECT_EQ(m_files, QStringList{u"open"_qs});
  EXPECT_EQ(m_window.imports, 0);
  m_path = exported;
  m_actions->Import();
  // The count is checked straight after the call, so the merge and its notification must be
  // finished when Import returns.
  EXPECT_EQ(m_window.imports, 1);
  EXPECT_FALSE(HistoryTransfer::IsBusy());
}

}  // namespace
