/*
 * Draws a row by asking which alternative of the row variant it holds: entry, verification record
 * or notice. A PendingNotice row matches none of these and gets only the background and the
 * separator. Fonts, colours, images and name callbacks are read from the list on each paint, so a
 * change there shows at the next repaint without passing through this class. The current font of
 * the painter decides how text is measured and cut, which makes the order of setFont, measuring
 * and drawing matter.
 */
#include "MsgBoxListDelegate.h"

#include <QPainter>

#include "EntryRowLayout.h"
#include "MsgBoxListEx.h"
#include "NoticeRow.h"
#include "RoundPicture.h"
#include "RtfText.h"
#include "SharedPictures.h"
#include "SkinFiles.h"
#include "TextColours.h"
#include "TimeTexts.h"

namespace {

constexpr COLORREF kSeparator = 0xDBDBDB;
constexpr COLORREF kText = 0x333333;
// Times in the readable secondary grey (the lighter grey of old read 2.7:1 on the rows).
constexpr COLORREF kTimeText = kSecondaryTextColor;

// The greys above have three equal channels, so the blue-green-red order of COLORREF makes no
// difference to them; it would for a tinted value.
const QColor Colour(COLORREF value) {
  return ColorFromRef(value);
}

// A rectangle from Windows-style edges (right and bottom exclusive).
QRect Edges(int left, int top, int right, int bottom) {
  // QRect built from two points includes both corners, hence the minus one: Edges(0, 0, 10, 5)
  // covers pixels 0 to 9 by 0 to 4 and is 10 wide and 5 high.
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// Cuts the text with an ellipsis to the width of the rectangle, measured in the painter's current
// font, so the font must be set before the call.
void DrawText(QPainter* painter, const QRect& rect, int flags, const QString& text) {
  const QString shown = painter->fontMetrics().elidedText(text, Qt::ElideRight, rect.width());
  painter->drawText(rect, flags | Qt::TextSingleLine, shown);
}

struct VerifyTexts {
  const char16_t* main;
  const char16_t* left;
  const char16_t* right;
  const char16_t* status;
};

// A non-null left text tells paint to draw both buttons, otherwise a non-null status is written at
// the right. Only 31 and 32 have buttons, the same two types CMsgBoxListEx::ButtonAt accepts, so
// the two places must change together. A null main sends types below 31 to the friend wording.
VerifyTexts TextsOf(std::int32_t type) {
  switch (type) {
    case 31:
      return {u"%1邀请您加入群 %2", u"同意", u"忽略", nullptr};
    case 32:
      return {u"%1申请加入您所在的群 %2", u"同意", u"拒绝", nullptr};
    case 33:
      return {u"%1%2了您的加群申请", nullptr, nullptr, nullptr};
    case 34:
      return {u"%1已加入 %2", nullptr, nullptr, nullptr};
    case 35:
      return {u"%1邀请您加入群 %2", nullptr, nullptr, u"已忽略"};
    case 36:
      return {u"%1邀请您加入群 %2", nullptr, nullptr, u"已加入"};
    case 37:
      return {u"%1申请加入您所在的群 %2", nullptr, nullptr, u"已拒绝"};
    case 38:
      return {u"%1申请加入您所在的群 %2", nullptr, nullptr, u"已加入"};
    default:
      return {nullptr, nullptr, nullptr, nullptr};
  }
}

}  // namespace

QString NoticeRowText(const NoticeRow& notice) {
  QString text;
  if (notice.kind == 0) {
    if (notice.body.isEmpty()) {
      text = notice.title;
    } else {
      // The RTF body is reduced to the text of its runs, joined without separators; formatting is
      // dropped.
      for (const RtfRun& run : ReadRtf(notice.body))
        text += run.text;
    }
  } else if (notice.kind == 1) {
    text = notice.plainText.isEmpty() ? notice.title : notice.plainText;
  } else {
    return notice.body;
  }
  // Each break character becomes one space, so a "\r\n" pair leaves two.
  text.replace(u'\r', u' ');
  text.replace(u'\n', u' ');
  return text;
}

MsgBoxListDelegate::MsgBoxListDelegate(const CMsgBoxListEx& list, QObject* parent)
    : QStyledItemDelegate(parent), m_list(list) {}

// The width of 1 keeps the hint from asking for more room than the viewport has; the height is the
// one SetRowHeight stored last.
QSize MsgBoxListDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  return QSize(1, m_rowHeight);
}

// In entry mode with rule 0 the highlight follows the entry's id rather than its position, so it
// stays with the same entry when new rows push it down. In the other cases a current row of -1
// matches no painted row, so nothing is highlighted.
bool MsgBoxListDelegate::Highlighted(int row) const {
  if (m_list.Mode() == CMsgBoxListEx::kEntryMode && m_list.m_highlightRule == 0) {
    const auto* entry = std::get_if<MsgBoxEntry>(&m_list.Model().Row(row));
    return entry && entry->id == m_list.m_rememberedId;
  }
  return row == m_list.CurrentRow();
}

void MsgBoxListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  const QRect r = option.rect;
  const int L = r.left();
  const int T = r.top();
  // R and B are exclusive edges, one past the last pixel, as Edges expects them.
  const int R = r.right() + 1;
  const int B = r.bottom() + 1;
  painter->save();
  painter->setFont(m_list.m_font);
  painter->fillRect(r, Colour(kSeparator));
  painter->fillRect(Edges(L, T, R, B - 1),
                    Colour(Highlighted(index.row()) ? m_list.m_selection : m_list.m_background));
  const MsgBoxListRow& row = m_list.Model().Row(index.row());
  if (const auto* entry = std::get_if<MsgBoxEntry>(&row)) {
    const QString time = FormatMessageTime(0, entry->lastTime);
    const EntryRowLayout layout =
        LayOutEntryRow(r, painter->fontMetrics(), entry->name, time, entry->count);
    const QImage icon = m_list.m_icons.For(entry->type, entry->creatorId, entry->peerId,
                                           entry->avatarIndex, m_list.m_shownOffline);
    DrawRoundPicture(painter, layout.icon, icon);
    // The phone mark needs both a loaded picture and the callback, either of which may be absent.
    // It is drawn after the icon so that it lies on top of it.
    const std::vector<QImage>& marks = g_sharedPictures.smallTerminalIcons;
    if ((entry->type == 1 || entry->type == 3) && !marks.empty() && m_list.m_onlyOnPhone &&
        m_list.m_onlyOnPhone(entry->peerId))
      painter->drawImage(layout.icon.topLeft() + QPoint(7, 6), marks.front());
    painter->setPen(Colour(kText));
    const int flags = Qt::AlignVCenter | Qt::TextSingleLine;
    painter->drawText(layout.name, flags | Qt::AlignLeft, layout.nameText);
    painter->setPen(Colour(kTimeText));
    if (layout.timeShown) painter->drawText(layout.time, flags | Qt::AlignRight, time);
    painter->setPen(Colour(kText));
    painter->drawText(layout.count, flags | Qt::AlignRight, layout.countText);
  } else if (const auto* record = std::get_if<VerifyMessage>(&row)) {
    painter->setPen(Colour(kTimeText));
    DrawText(painter, Edges(L + 19, T + 12, R - 30, B), Qt::AlignLeft | Qt::AlignTop,
             FormatMessageTime(1, record->logtime));
    const VerifyTexts texts = TextsOf(record->type);
    painter->setPen(Colour(kText));
    if (texts.left) {
      // The rectangles come from the same functions ButtonAt tests clicks with, so the drawn
      // buttons and their click areas cannot drift apart.
      const QRect left = CMsgBoxListEx::LeftButton(r);
      const QRect right = CMsgBoxListEx::RightButton(r);
      if (!m_list.m_buttonImage.isNull()) {
        const QRect source(0, 0, 74, 27);
        painter->drawImage(left, m_list.m_buttonImage, source);
        painter->drawImage(right, m_list.m_buttonImage, source);
      }
      painter->setPen(ColorFromRef(g_skinColors.qcolor[9]));
      painter->drawText(left.adjusted(0, 1, 0, 0), Qt::AlignCenter, QString::fromUtf16(texts.left));
      painter->drawText(right.adjusted(0, 1, 0, 0), Qt::AlignCenter,
                        QString::fromUtf16(texts.right));
    } else if (texts.status) {
      DrawText(painter, Edges(L + 450, T + 35, R - 20, B - 12), Qt::AlignRight | Qt::AlignTop,
               QString::fromUtf16(texts.status));
    }
    painter->setPen(Colour(kText));
    if (texts.main) {
      // The two-argument arg() fills both places in one pass, so a name that itself contains "%2"
      // is left as it is. Type 33 puts the remark, not the group name, in the second place.
      const QString main =
          QString::fromUtf16(texts.main)
              .arg(record->opname, record->type == 33 ? record->remark : record->groupname);
      // The text ends at R - 178, 10 pixels before the left button, which starts at R - 168.
      DrawText(painter, Edges(L + 19, T + 35, R - 178, B - 12), Qt::AlignLeft | Qt::AlignTop, main);
    } else if (record->type < 31) {
      // A friend verification message: worded as the friend dialog words it, with its text.
      DrawText(painter, Edges(L + 19, T + 35, R - 20, B - 12), Qt::AlignLeft | Qt::AlignTop,
               index.data(Qt::DisplayRole).toString());
      if (!record->remark.isEmpty())
        DrawText(painter, Edges(L + 19, T + 60, R - 20, B - 12), Qt::AlignLeft | Qt::AlignBottom,
                 QStringLiteral("附加消息：") + record->remark);
    }
    // These three types are join requests, pending or settled, and show the applicant's remark
    // below the main text. The label hangs from T + 50 while the remark stands on the bottom edge
    // at B - 12.
    if (record->type == 32 || record->type == 37 || record->type == 38) {
      DrawText(painter, Edges(L + 19, T + 50, R - 20, B - 12), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("验证消息："));
      DrawText(painter, Edges(L + 19, T + 60, R - 20, B - 12), Qt::AlignLeft | Qt::AlignBottom,
               record->remark);
    }
  } else if (const auto* found = std::get_if<NoticeRow>(&row)) {
    const NoticeRow& notice = *found;
    QString heading = notice.title;
    // The text compared here is the same as kOwnSendingRefused in MsgBoxRowBuilder.h; if one is
    // reworded, the other must follow. Without a sender name callback the heading is the colon
    // alone.
    if (notice.kind == 0) {
      heading = (notice.partner == u"系统提示：禁止发送消息！" ? QStringLiteral("系统")
                 : m_list.m_senderName                         ? m_list.m_senderName(notice.sender)
                                                               : QString()) +
                QStringLiteral("：");
    } else if (notice.kind == 1) {
      heading = QStringLiteral("主题：");
    }
    painter->setPen(Colour(kTimeText));
    DrawText(painter, Edges(L + 19, T + 12, R - 30, B), Qt::AlignLeft | Qt::AlignTop,
             FormatMessageTime(1, notice.time));
    QFont bold = m_list.m_font;
    bold.setWeight(QFont::DemiBold);
    painter->setFont(bold);
    painter->setPen(Colour(kText));
    const QRect headingRect = Edges(L + 19, T + 20, R - 20, B - 12);
    DrawText(painter, headingRect, Qt::AlignLeft | Qt::AlignBottom, heading);
    // Measured while the bold font is still set, since the heading was drawn in it; after the next
    // line the result would be too small or too large.
    const int width = painter->fontMetrics().horizontalAdvance(heading);
    painter->setFont(m_list.m_font);
    // In a row that starts at L = 0 the body begins at width + 20 and ends at R - 20, so this test
    // holds exactly when some width is left for it.
    if (width < R - 40)
      DrawText(painter, Edges(L + width + 20, T + 20, R - 20, B - 12),
               Qt::AlignLeft | Qt::AlignBottom, NoticeRowText(notice));
  }
  // Pairs with the save at the top; an early return added in between would leak font and pen into
  // the next row.
  painter->restore();
}
