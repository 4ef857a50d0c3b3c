/*
 * Shows transfer records as cards in an owner-drawn tree and turns presses on their words into
 * messages to the owner window. Painting, pressing and hovering each look up the item's record,
 * describe its face and lay out its row again, so a press is judged by the record's present state,
 * not by what was last painted. An item is inserted first and given its record afterwards; until
 * then its row is plain background and a press only selects it.
 */
#include "FileControl.h"

#include <QPainter>

#include "FileCardLayout.h"
#include "Percentage.h"
#include "RoleColours.h"
#include "SharedFonts.h"
#include "TransferSize.h"
#include "Wnd.h"

namespace {

const QColor kSelection(214, 240, 254);
const QColor kProgressFrame(107, 165, 213);
const QColor kProgressFill(194, 221, 248);
// 5.3:1 on the selected card, more on the white one.
const QColor kStatusGrey(96, 96, 96);

// A file-type picture for a card whose record has none: a folded sheet or a folder.
QImage FallbackIcon(bool folder) {
  QImage icon(32, 32, QImage::Format_ARGB32);
  // A new QImage has undefined pixels, so the transparent fill must come before any drawing.
  icon.fill(Qt::transparent);
  QPainter painter(&icon);
  if (folder) {
    painter.fillRect(QRect(2, 8, 28, 20), QColor(240, 196, 80));
    painter.fillRect(QRect(2, 5, 12, 5), QColor(224, 176, 60));
  } else {
    painter.fillRect(QRect(6, 2, 20, 28), QColor(250, 250, 250));
    painter.setPen(QColor(120, 140, 170));
    // A one-pixel outline covers one pixel more than its rectangle each way, so 19 by 27 frames
    // the 20 by 28 sheet.
    painter.drawRect(QRect(6, 2, 19, 27));
    for (int y = 10; y <= 22; y += 4)
      painter.drawLine(10, y, 21, y);
  }
  return icon;
}

}  // namespace

CFileControl::CFileControl(QWidget* parent) : COwnerDrawTree(parent) {
  SetItemHeight(kFileCardHeight);
  // Without tracking, moves arrive only while a button is held and the cursor would not change
  // over a word.
  setMouseTracking(true);
}

CFileControl::~CFileControl() = default;

HTREEITEM CFileControl::InsertTreeItem() {
  // The item text is never painted; DrawRow takes its text from the record and the card's face.
  return COwnerDrawTree::InsertTreeItem(HTREEITEM{}, CTreeItems::kLast, QStringLiteral("asd"),
                                        kFileCardHeight);
}

void CFileControl::SetRecord(HTREEITEM item, std::unique_ptr<FileTransferItem> record) {
  // For an item no longer in the tree the record is destroyed on return. Otherwise it replaces the
  // earlier one, and pointers obtained from Record() for that item become invalid.
  if (!Items().IsItem(item)) return;
  m_records[item] = std::move(record);
  InvalidateItem(item);
}

FileTransferItem* CFileControl::Record(HTREEITEM item) const {
  // A lookup with find adds no empty entry for an unknown handle.
  const auto found = m_records.find(item);
  return found == m_records.end() ? nullptr : found->second.get();
}

std::vector<HTREEITEM> CFileControl::ItemsInOrder() const {
  return Items().Children(HTREEITEM{});
}

bool CFileControl::DeleteItem(HTREEITEM item) {
  // The record goes only once the tree has given up the item, so a failed delete leaves the card
  // intact.
  if (!COwnerDrawTree::DeleteItem(item)) return false;
  m_records.erase(item);
  return true;
}

void CFileControl::DeleteAllItems() {
  COwnerDrawTree::DeleteAllItems();
  m_records.clear();
}

void CFileControl::InvalidateCard(HTREEITEM item) {
  InvalidateItem(item);
}

void CFileControl::InvalidateItemProgress(HTREEITEM item) {
  QRect row;
  if (!GetItemRect(item, &row, false)) return;
  // The two bands do not depend on the percentage, so 0 will do. Status and words lie outside
  // them: a state change needs InvalidateCard.
  const FileCardGeometry card = PlaceFileCard(row, 0);
  viewport()->update(card.progressBand);
  viewport()->update(card.sizesBand);
}

void CFileControl::DrawRow(QPainter& dc, const RowPaint& row) {
  dc.fillRect(row.rect, row.item == GetSelectedItem() ? kSelection : ColorFromRef(m_clrBk));
  const FileTransferItem* record = Record(row.item);
  if (!record) return;
  const int percent = PercentOf(record->bytesDone, record->size);
  const FileCardGeometry card = PlaceFileCard(row.rect, percent);
  const CardFace face = DescribeFileCard(*record, ServerKnown());
  const QImage icon = record->icon.isNull() ? FallbackIcon(record->isFolder != 0) : record->icon;
  dc.drawImage(QRect(card.icon, QSize(32, 32)), icon);
  dc.setFont(MakeSkinFont(12, 400, false, QStringLiteral("宋体")));
  const QFontMetrics metrics = dc.fontMetrics();
  dc.setPen(kStatusGrey);
  dc.drawText(card.status, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
              metrics.elidedText(face.status, Qt::ElideRight, card.status.width()));
  dc.setPen(Qt::black);
  dc.drawText(card.name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
              metrics.elidedText(record->fileName, Qt::ElideRight, card.name.width()));
  // The layers build the bar from back to front: the full frame colour, a white inside that leaves
  // a two-pixel border, the filled part, then the percentage on top.
  dc.fillRect(card.progressFrame, kProgressFrame);
  dc.fillRect(card.percentText.adjusted(1, 2, -1, -2), Qt::white);
  dc.fillRect(card.progressFill, kProgressFill);
  dc.drawText(card.percentText, Qt::AlignCenter, QStringLiteral("%1%").arg(percent));
  dc.drawText(card.sizes, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
              FormatProgressSize(record->bytesDone, record->size));
  dc.setPen(ColorFromRef(LinkColour()));
  for (const CardWord& word : face.words) {
    const QRect box = CardWordRect(card, word);
    // The box grows to the text's width so that a wide font is not cut off; the click span stays
    // as HitCardWord has it.
    dc.drawText(QRect(box.left(), box.top(),
                      std::max(box.width(), metrics.horizontalAdvance(word.text)), box.height()),
                Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, word.text);
  }
}

void CFileControl::PressAt(const QPoint& point) {
  const HTREEITEM item = HitTest(point);
  if (item == HTREEITEM{}) return;
  // Selection comes before the checks below, so a press beside the words, or with no owner set,
  // still selects the card.
  if (item != GetSelectedItem()) SelectItem(item);
  const FileTransferItem* record = Record(item);
  QRect row;
  if (!record || !GetItemRect(item, &row, false) || m_owner == HWND{}) return;
  const int code =
      HitCardWord(PlaceFileCard(row, 0), DescribeFileCard(*record, ServerKnown()), point);
  if (code < 0) return;
  // SendMessage returns after the owner has handled the word, so a local payload can be passed by
  // address. The record is not touched afterwards, which lets the handler delete the card.
  PostedPayload word(std::make_unique<FileCardWord>(FileCardWord{code}));
  ::SendMessage(m_owner, kMsgFileButton, reinterpret_cast<WPARAM>(this),
                reinterpret_cast<LPARAM>(&word));
}

void CFileControl::OnLButtonDown(const QPoint& point, Qt::KeyboardModifiers) {
  PressAt(point);
}

void CFileControl::OnRButtonDown(const QPoint& point, Qt::KeyboardModifiers) {
  PressAt(point);
}

void CFileControl::OnLButtonDblClk(const QPoint& point) {
  // A double click selects and sends no word of its own.
  const HTREEITEM item = HitTest(point);
  if (item != HTREEITEM{}) SelectItem(item);
}

void CFileControl::OnMouseMoveAt(const QPoint& point) {
  COwnerDrawTree::OnMouseMoveAt(point);
  const HTREEITEM item = HitTest(point);
  const FileTransferItem* record = Record(item);
  QRect row;
  bool overWord = false;
  if (record && GetItemRect(item, &row, false)) {
    overWord =
        HitCardWord(PlaceFileCard(row, 0), DescribeFileCard(*record, ServerKnown()), point) >= 0;
  }
  viewport()->setCursor(overWord ? Qt::PointingHandCursor : Qt::ArrowCursor);
}
