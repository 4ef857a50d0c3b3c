// The message manager's record list on its own: the selection it reports in row order, the
// records an action over "the selected rows, else all" takes, the clicks and the menu it
// tells of, and a row brought into view.

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QTableView>
#include <QWidget>

#include <vector>

#include "HistoryKind.h"
#include "HistoryRecordList.h"
#include "SkinTestSupport.h"

namespace {

// Runs the record list over forty known rows with a listener that counts what it is told. The
// tests change the selection through the list's own calls or through mouse and menu events sent to
// the view's viewport, then compare the selected rows and records with the listener's counters.
// Row i holds id 100 + i, so an id shows which row a record came from.
class RecordingListListener final : public HistoryRecordList::Listener {
 public:
  void OnRowsSelected() override { ++selections; }
  void OnRowClicked() override { ++clicks; }
  void OnRowDoubleClicked() override { ++doubleClicks; }
  void OnListMenu(QPoint globalPos) override { menus.push_back(globalPos); }

  int selections = 0;
  int clicks = 0;
  int doubleClicks = 0;
  std::vector<QPoint> menus;
};

class HistoryRecordListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // At this height the forty rows do not all fit, which leaves row 35 out of view until the list
    // is asked to show it.
    m_window.resize(640, 160);
    m_list.View().setGeometry(0, 0, 640, 160);
    std::vector<HistoryRecord> records;
    for (int i = 0; i < 40; ++i) {
      HistoryRecord record;
      record.kind = HistoryKind::kSingle;
      record.id = 100 + i;
      record.names = QStringLiteral("partner %1").arg(i);
      record.lastTime = 1765000000 + i;
      records.push_back(record);
    }
    m_list.Model().SetRecords(std::move(records), true);
  }
  static std::vector<std::int32_t> Ids(const std::vector<HistoryRecord>& records) {
    std::vector<std::int32_t> ids;
    for (const HistoryRecord& record : records)
      ids.push_back(record.id);
    return ids;
  }
  QPoint RowCentre(int row) {
    // visualRect() is in viewport coordinates, so the point suits events sent to the viewport and
    // needs mapToGlobal() before it is compared with a menu position.
    return m_list.View().visualRect(m_list.Model().index(row, 1)).center();
  }

  QWidget m_window;
  RecordingListListener m_listener;
  HistoryRecordList m_list{&m_window, m_listener};
};

TEST_F(HistoryRecordListTest, TheSelectionIsInRowOrderAndAnEmptyOneTakesEveryRow) {
  EXPECT_EQ(m_list.SelectedRecord(), nullptr);
  EXPECT_EQ(m_list.SelectedOrAllRecords().size(), 40u);
  // Given out of order on purpose: the rows come back as 2, 5, 7, and the single selected record
  // is that of the topmost row, id 102, not of row 7, which was named first.
  m_list.SelectRows({7, 2, 5});
  EXPECT_EQ(m_list.SelectedRows(), (std::vector<int>{2, 5, 7}));
  ASSERT_NE(m_list.SelectedRecord(), nullptr);
  EXPECT_EQ(m_list.SelectedRecord()->id, 102);
  EXPECT_EQ(Ids(m_list.SelectedOrAllRecords()), (std::vector<std::int32_t>{102, 105, 107}));
  EXPECT_GT(m_listener.selections, 0);
  m_list.SelectRows({});
  EXPECT_TRUE(m_list.SelectedRows().empty());
  EXPECT_EQ(m_list.SelectedOrAllRecords().size(), 40u);
}

TEST_F(HistoryRecordListTest, ClicksAndTheMenuAreToldWithTheRowSelected) {
  ShowActive(&m_window);
  QWidget* viewport = m_list.View().viewport();
  const QPoint second = RowCentre(1);
  PressMouse(viewport, second);
  ReleaseMouse(viewport, second);
  ProcessEvents();
  EXPECT_EQ(m_listener.clicks, 1);
  EXPECT_EQ(m_list.SelectedRows(), std::vector<int>{1});
  DoubleClickMouse(viewport, second);
  ProcessEvents();
  EXPECT_EQ(m_listener.doubleClicks, 1);
  // The event carries both positions, and the listener is to get the global one. sendEvent()
  // delivers before it returns, so the menu can be checked at once.
  QContextMenuEvent press(QContextMenuEvent::Mouse, second, viewport->mapToGlobal(second));
  QApplication::sendEvent(viewport, &press);
  ASSERT_EQ(m_listener.menus.size(), 1u);
  EXPECT_EQ(m_listener.menus.front(), viewport->mapToGlobal(second));
}

TEST_F(HistoryRecordListTest, AShownRowIsSelectedAndInView) {
  ShowActive(&m_window);
  const QRect viewport = m_list.View().viewport()->rect();
  // If the row were in view from the start, the last check would hold even without ShowRow.
  ASSERT_FALSE(viewport.intersects(m_list.View().visualRect(m_list.Model().index(35, 0))));
  m_list.ShowRow(35);
  ProcessEvents();
  EXPECT_EQ(m_list.SelectedRows(), std::vector<int>{35});
  EXPECT_TRUE(viewport.contains(m_list.View().visualRect(m_list.Model().index(35, 0))));
}

}  // namespace
