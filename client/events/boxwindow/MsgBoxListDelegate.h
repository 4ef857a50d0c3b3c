#pragma once
// Paints one row of a CMsgBoxListEx in the list's mode: a waiting entry or request (icon, name,
// time and count), a group verification record (time, text, answer buttons or status) or a
// notice (time, heading and body). Each row ends in a one-pixel separator; the highlighted row
// takes the list's selection colour. UI thread.

#include <QStyledItemDelegate>

class CMsgBoxListEx;
struct NoticeRow;

// The text a notice row shows after its heading, on one line: a broadcast's plain text kept as
// title or the text of its RTF body, a system message's text without markup (its subject when
// it has none), the body of any other row. Never RTF or HTML source.
QString NoticeRowText(const NoticeRow& notice);

class MsgBoxListDelegate : public QStyledItemDelegate {
 public:
  MsgBoxListDelegate(const CMsgBoxListEx& list, QObject* parent);

  void SetRowHeight(int height) { m_rowHeight = height; }

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  bool Highlighted(int row) const;

  const CMsgBoxListEx& m_list;
  int m_rowHeight = 31;
};
