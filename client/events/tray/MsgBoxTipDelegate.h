#pragma once
// Paints one row of the tray pop-up's list: the hover mark (and, with more than 10 rows, the
// plain background), the row's icon at 20 x 20 with the phone mark of a sender seen only on a
// phone, the row text and the unread count "(n)" at the right. UI thread.

#include <QStyledItemDelegate>

class CMsgBoxList;

class MsgBoxTipDelegate : public QStyledItemDelegate {
 public:
  MsgBoxTipDelegate(const CMsgBoxList& list, QObject* parent);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  const CMsgBoxList& m_list;
};
