/*
 * Draws the rows of the tray pop-up's list from the notices in that list's model. The view takes
 * the row height from sizeHint and then has paint draw a row inside the rectangle it passes. Hover
 * row, colours, font and icons are read from the list at paint time, so a change there shows with
 * the next repaint and the list must outlive this delegate.
 */
#include "MsgBoxTipDelegate.h"

#include <QPainter>

#include "MsgBoxList.h"
#include "RoundPicture.h"
#include "SharedPictures.h"

namespace {

// A rectangle from Windows-style edges (right and bottom exclusive).
QRect Edges(int left, int top, int right, int bottom) {
  // QRect built from two points includes both corners, hence the minus 1: edges 24, 0, 223, 24
  // give a rectangle 199 wide and 24 high.
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// A sender's own row (not a group, broadcast or verification) carries the phone mark.
bool SenderRow(const PendingNotice& notice) {
  return notice.kind != 2 && notice.kind != 4 && !(notice.kind >= 11 && notice.kind <= 14);
}

}  // namespace

MsgBoxTipDelegate::MsgBoxTipDelegate(const CMsgBoxList& list, QObject* parent)
    : QStyledItemDelegate(parent), m_list(list) {}

QSize MsgBoxTipDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  return QSize(1, CMsgBoxList::kRowHeight);
}

void MsgBoxTipDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
  // A row that holds something other than a PendingNotice gives null here and stays unpainted. The
  // return comes before save(), so save and restore stay paired.
  const auto* notice = std::get_if<PendingNotice>(&m_list.Model().Row(index.row()));
  if (!notice) return;
  const QRect r = option.rect;
  const int L = r.left();
  const int T = r.top();
  // QRect::right() and bottom() lie inside the rectangle; adding 1 gives the exclusive edges that
  // Edges expects.
  const int R = r.right() + 1;
  const int B = r.bottom() + 1;
  painter->save();
  if (index.row() == m_list.HoverRow())
    painter->fillRect(r, ColorFromRef(m_list.m_hoverColour));
  else if (m_list.Model().Count() > 10)
    painter->fillRect(r, ColorFromRef(m_list.m_backgroundColour));
  painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
  if (notice->kind == 4) {
    if (!m_list.m_verifyIcon.isNull())
      painter->drawImage(QRect(L + 3, T + 4, 20, 20), m_list.m_verifyIcon);
  } else {
    const QImage icon = m_list.m_icons.For(notice->kind, notice->creatorId, notice->senderId,
                                           notice->avatarIndex, m_list.m_shownOffline);
    DrawRoundPicture(painter, QRect(L + 2, T + 2, 20, 20), icon);
  }
  const std::vector<QImage>& marks = g_sharedPictures.smallTerminalIcons;
  if (SenderRow(*notice) && !marks.empty() && m_list.m_onlyOnPhone &&
      m_list.m_onlyOnPhone(notice->senderId))
    painter->drawImage(QPoint(L + 9, T + 7), marks.front());
  painter->setFont(m_list.m_font);
  painter->setPen(Qt::black);
  // Keeps 24 pixels for the icon and 47 for the count: a row from 0 to 270 has its text from 24 to
  // 223.
  const QRect text = Edges(L + 24, T, R - 47, B);
  painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    painter->fontMetrics().elidedText(notice->title, Qt::ElideRight, text.width()));
  painter->drawText(Edges(R - 45, T, R, B), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                    QStringLiteral("(%1)").arg(notice->count));
  painter->restore();
}
