#pragma once
// Paints one cell of the report list by its rules: background, grid line, picture and text.

#include <QStyledItemDelegate>

class CListCtrlDx;

class CReportListDelegate : public QStyledItemDelegate {
 public:
  explicit CReportListDelegate(CListCtrlDx* list);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  CListCtrlDx* m_pList;  // the list that owns the delegate
};
