/*
 * Wires a row-selecting table view to the list model and turns the view's signals into Listener
 * calls. Row numbers pass between the methods as plain ints: SelectedRows reads them sorted from
 * the selection model, and the record getters look them up in m_model. The view belongs to the
 * parent widget through Qt, while the model is a member, and the lambdas keep a reference to the
 * listener, which must therefore outlive the view.
 */
#include "HistoryRecordList.h"

#include <QHeaderView>
#include <QTableView>

#include <algorithm>

#include "MsgRecordLayout.h"

HistoryRecordList::HistoryRecordList(QWidget* parent, Listener& listener)
    : m_view(new QTableView(parent)) {
  m_view->setModel(&m_model);
  m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_view->verticalHeader()->hide();
  m_view->verticalHeader()->setDefaultSectionSize(26);
  m_view->setShowGrid(false);
  m_view->setFont(MsgRecordLayout::SongFont(12));
  for (int column = 0; column < 3; ++column)
    m_view->setColumnWidth(column, HistoryListModel::kColumnWidths[column]);
  m_view->horizontalHeader()->setStretchLastSection(true);
  m_view->setContextMenuPolicy(Qt::CustomContextMenu);
  // setModel gives the view its selection model, so this connection has to come after it; an
  // earlier one would watch no selection model or a replaced one.
  QObject::connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, m_view,
                   [&listener] { listener.OnRowsSelected(); });
  QObject::connect(m_view, &QAbstractItemView::clicked, m_view,
                   [&listener] { listener.OnRowClicked(); });
  QObject::connect(m_view, &QAbstractItemView::doubleClicked, m_view,
                   [&listener] { listener.OnRowDoubleClicked(); });
  // A scroll area reports this position in viewport coordinates, so it is mapped through the
  // viewport; mapping through the view itself would be off by the header's height.
  QObject::connect(
      m_view, &QWidget::customContextMenuRequested, m_view,
      [this, &listener](QPoint at) { listener.OnListMenu(m_view->viewport()->mapToGlobal(at)); });
}

std::vector<int> HistoryRecordList::SelectedRows() const {
  std::vector<int> rows;
  for (const QModelIndex& index : m_view->selectionModel()->selectedRows())
    rows.push_back(index.row());
  // Qt returns selected rows in no promised order, and SelectedRecord relies on front() being the
  // topmost row.
  std::ranges::sort(rows);
  return rows;
}

void HistoryRecordList::SelectRows(const std::vector<int>& rows) {
  QItemSelection selection;
  for (int row : rows)
    selection.select(m_model.index(row, 0), m_model.index(row, 2));
  m_view->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
  // NoUpdate moves the current index without touching the selection just made: for rows {2, 5}
  // both stay selected and row 2 becomes current.
  if (!rows.empty())
    m_view->selectionModel()->setCurrentIndex(m_model.index(rows.front(), 0),
                                              QItemSelectionModel::NoUpdate);
}

const HistoryRecord* HistoryRecordList::SelectedRecord() const {
  const std::vector<int> rows = SelectedRows();
  return rows.empty() ? nullptr : m_model.Record(rows.front());
}

// Returns copies, so the result stays usable after the model is refilled. Rows for which the model
// has no record are skipped.
std::vector<HistoryRecord> HistoryRecordList::SelectedOrAllRecords() const {
  std::vector<HistoryRecord> records;
  std::vector<int> rows = SelectedRows();
  if (rows.empty())
    for (int row = 0; row < m_model.Count(); ++row)
      rows.push_back(row);
  for (int row : rows)
    if (const HistoryRecord* record = m_model.Record(row)) records.push_back(*record);
  return records;
}

void HistoryRecordList::ShowRow(int row) {
  SelectRows({row});
  m_view->scrollTo(m_model.index(row, 0));
}
