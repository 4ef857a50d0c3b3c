/*
 * A single-selection tree on the shared owner-drawn base, painted in one of several row styles.
 * Style 1 draws avatar rows here; the others fill a SingleLineRow and pass it on, with the arrow
 * and icon or with a mark cut from an icon sheet. Style 2 also has caption rows, which are painted
 * grey and skipped by the arrow keys. Presses move the caret first and notify the owner last, and
 * a change of hot row updates the tip.
 */
#include "contactviews/trees/TreeCtrlEx.h"

#include <QKeyEvent>
#include <QPainter>

#include "AvatarCache.h"
#include "ContactListFunctions.h"
#include "contactviews/trees/ContactViewMessages.h"
#include "contactviews/trees/SingleLineRow.h"

namespace {

// DrawRow has to test this before its case for images from 3 up, which would take it for avatar
// 10002 and move the text right instead of left.
constexpr int kNoAvatarImage = 10005;

}  // namespace

CTreeCtrlEx::CTreeCtrlEx(QWidget* parent) : COwnerDrawTree(parent) {
  SetFont(QStringLiteral("宋体"), 12);
}

HTREEITEM CTreeCtrlEx::InsertItem(HTREEITEM parent, HTREEITEM after, int image,
                                  const QString& text) {
  const HTREEITEM item = InsertTreeItem(parent, after, text, 0);
  SetItemImage(item, image);
  return item;
}

void CTreeCtrlEx::SetFont(const QString& face, int pixels) {
  QFont font(face);
  font.setPixelSize(pixels);
  QWidget::setFont(font);
}

void CTreeCtrlEx::CollectChildItems(HTREEITEM item, std::vector<HTREEITEM>& out) const {
  // The empty handle stands for the root level in the item store, so without this check the roots
  // would be returned as children.
  if (item == HTREEITEM{}) return;
  const std::vector<HTREEITEM> children = Items().Children(item);
  out.insert(out.end(), children.begin(), children.end());
}

// Appends to out without clearing it. The roots come first as a block and their descendants follow
// root by root, so this is not display order.
void CTreeCtrlEx::CollectAllItems(std::vector<HTREEITEM>& out) const {
  const std::vector<HTREEITEM> roots = Items().Children(HTREEITEM{});
  out.insert(out.end(), roots.begin(), roots.end());
  for (const HTREEITEM root : roots) {
    const std::vector<HTREEITEM> below = CollectTreeItems(*this, root);
    out.insert(out.end(), below.begin(), below.end());
  }
}

bool CTreeCtrlEx::DeleteItem(HTREEITEM item) {
  if (!COwnerDrawTree::DeleteItem(item)) return false;
  // Runs after the base has deleted, and asks for each mark whether its item still exists, so
  // items that went together with this one lose their marks too.
  std::erase_if(m_mapMarks, [this](const auto& entry) { return !Items().IsItem(entry.first); });
  return true;
}

void CTreeCtrlEx::DeleteAllItems() {
  m_mapMarks.clear();
  COwnerDrawTree::DeleteAllItems();
}

bool CTreeCtrlEx::IsCaption(const QString& text) {
  // Captions are known by their exact text alone; both the painting and the arrow keys depend on
  // these strings.
  return text == QStringLiteral("访客") || text == QStringLiteral("客服");
}

int CTreeCtrlEx::RowState(HTREEITEM item) const {
  // Only the caret counts as selected here, whatever the multi-selection holds, and it wins over
  // hot.
  if (item == GetSelectedItem()) return 2;
  if (m_bHotTrack && item == HotItem()) return 1;
  return 0;
}

void CTreeCtrlEx::DrawBackground(QPainter& dc, const QRect& client) {
  // With transparent rows the viewport keeps what it had; DrawRow then fills only selected, hot
  // and caption rows.
  if (!m_bTransparentRows) COwnerDrawTree::DrawBackground(dc, client);
}

void CTreeCtrlEx::DrawRow(QPainter& dc, const RowPaint& paint) {
  const QString text = GetItemText(paint.item);
  const bool caption = m_nRowStyle == 2 && IsCaption(text);
  QRect rect = paint.rect;
  int x0 = paint.x0;
  // Only the content moves left by 10; the fills below use paint.rect and still cover the full
  // row.
  if (m_nRowStyle == 1) {
    rect.translate(-10, 0);
    x0 -= 10;
  }
  const int state = caption ? 0 : paint.state;
  if (state == 2) {
    dc.fillRect(paint.rect, ColorFromRef(m_clrSelect));
  } else if (state == 1) {
    dc.fillRect(paint.rect, ColorFromRef(m_clrHover));
  } else if (!m_bTransparentRows || caption) {
    dc.fillRect(paint.rect, ColorFromRef(m_clrBk));
  }
  QColor colour = isEnabled() ? ColorFromRef(m_clrText) : QColor(129, 129, 129);
  if (caption) colour = QColor(129, 129, 129);
  dc.setFont(font());

  SingleLineRow row;
  row.row = rect;
  row.x0 = x0;
  row.image = GetItemImage(paint.item);
  row.hasChildren = ItemHasChildren(paint.item);
  row.expanded = IsExpanded(paint.item);
  row.images = &m_images;
  row.text = text;
  row.colour = colour;
  row.elide = m_bOwnTexts;
  row.textShift = m_nTextOffset;
  if (m_nRowStyle != 1) {
    if (m_bIconSheet && m_pIconSheet) {
      row.arrowAndIcon = false;
      row.image = kNoImage;
      row.textShift += 15;
      const auto mark = m_mapMarks.find(paint.item);
      if (mark != m_mapMarks.end()) {
        const int n = mark->second;
        dc.drawImage(QPoint(x0 - 5, rect.top() + 5), *m_pIconSheet,
                     QRect((n % 10) * 16, (n / 10) * 16, 16, 16));
      }
    } else {
      row.arrowAndIcon = m_bArrowAndIcon;
    }
    DrawSingleLineRow(dc, row);
    return;
  }
  // Avatar rows.
  const int mid = rect.top() + rect.height() / 2;
  if (row.hasChildren && m_images.size() > 1) {
    dc.drawImage(QPoint(x0 - 21, mid - 8), m_images[row.expanded ? 0 : 1]);
  }
  // Moved only after the arrow is drawn, which is placed from the earlier x0. From a paint.x0 of
  // 38, the arrow is at 7, the avatar at 6 and the text at 19, or at 29 beside a picture.
  x0 -= 13;
  const auto* record = ItemDataAs<const TreeAvatarRecord*>(GetItemData(paint.item));
  int textLeft = x0 + 4;
  const QRect avatarRect(x0 - 9, mid - 8, 16, 16);
  dc.setRenderHint(QPainter::SmoothPixmapTransform);
  // The record decides before the image number does: id -1 draws no picture, and the own-picture
  // avatar ignores the row's image. Without a record the image number alone counts.
  if (record && record->m_nId == -1) {
    textLeft = x0 + 9;
  } else if (record && record->m_nAvatar == kOwnPictureAvatar) {
    QImage picture = AvatarCache::Instance().Picture(record->m_nId);
    // Until the cache has a picture, the first stock avatar takes its place.
    if (picture.isNull() && m_pAvatars && !m_pAvatars->empty()) picture = m_pAvatars->front();
    if (!picture.isNull()) dc.drawImage(avatarRect, picture);
    textLeft += 10;
  } else if (row.image == kNoAvatarImage) {
    textLeft -= 9;
  } else if (row.image >= 0 && row.image <= 2) {
    if (row.image < static_cast<int>(m_images.size())) {
      dc.drawImage(QPoint(x0 - 22, mid - 8), m_images[static_cast<std::size_t>(row.image)]);
    }
    textLeft += 10;
  } else if (row.image >= 3) {
    // Images 0 to 2 come from m_images; from 3 on they index the avatars, so 5 is avatar 2. The
    // text makes room even when the picture is not there.
    if (m_pAvatars && row.image - 3 < static_cast<int>(m_pAvatars->size())) {
      dc.drawImage(avatarRect, (*m_pAvatars)[static_cast<std::size_t>(row.image - 3)]);
    }
    textLeft += 10;
  }
  // The right edge is that of the unshifted row, so the text can use the full width.
  const QRect textRect(QPoint(textLeft + m_nTextOffset, rect.top()), paint.rect.bottomRight());
  dc.setPen(isEnabled() ? QColor(51, 51, 51) : QColor(129, 129, 129));
  const QString shown =
      m_bOwnTexts ? dc.fontMetrics().elidedText(text, Qt::ElideRight, textRect.width()) : text;
  dc.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

void CTreeCtrlEx::OnLButtonDown(const QPoint& point, Qt::KeyboardModifiers /*modifiers*/) {
  const HTREEITEM item = HitTest(point);
  if (item == HTREEITEM{}) return;
  // Selected before the toggle and the message, so an owner that asks for the selected item while
  // handling the click gets this one.
  SelectItem(item);
  if (ItemHasChildren(item)) ToggleExpand(item);
  if (m_bClickNotify && m_bNotify) SendToOwner(UM_TREE_CLICK);
}

void CTreeCtrlEx::OnLButtonDblClk(const QPoint& point) {
  const HTREEITEM item = HitTest(point);
  if (item == HTREEITEM{}) return;
  if (m_bNotify) SendToOwner(UM_TREE_DBLCLICK);
}

void CTreeCtrlEx::OnRButtonDown(const QPoint& point, Qt::KeyboardModifiers /*modifiers*/) {
  const HTREEITEM item = HitTest(point);
  if (item != HTREEITEM{}) SelectItem(item);
}

QString CTreeCtrlEx::LongTextTip(HTREEITEM item) const {
  const QString text = GetItemText(item);
  const bool shown = item != HTREEITEM{} && (fontMetrics().horizontalAdvance(text) >= width() ||
                                             text.contains(QLatin1Char('\n')));
  // An empty result makes ShowRowTip hide the tip, which also covers the pointer leaving all rows,
  // when the hot item is empty.
  return shown ? text : QString();
}

void CTreeCtrlEx::OnHotChanged(HTREEITEM /*previous*/) {
  if (m_bToolTips) ShowRowTip(HotItem(), LongTextTip(HotItem()));
}

void CTreeCtrlEx::keyPressEvent(QKeyEvent* event) {
  const bool up = event->key() == Qt::Key_Up;
  if (m_nRowStyle != 2 || (!up && event->key() != Qt::Key_Down)) {
    COwnerDrawTree::keyPressEvent(event);
    return;
  }
  // Search results: the selection skips captions and never rests on the first caption.
  const std::vector<HTREEITEM> shown = CollectShownItems();
  const auto at = std::find(shown.begin(), shown.end(), GetSelectedItem());
  // With no caret among the shown rows, Down starts at row 0, while Up gets -2 and changes
  // nothing.
  int index = at == shown.end() ? -1 : static_cast<int>(at - shown.begin());
  const int step = up ? -1 : 1;
  int next = index + step;
  // For caption, a, b, caption, c: Down from b passes row 3 and lands on c, and Up from a runs to
  // -1, so the caret stays on a.
  while (next >= 0 && next < static_cast<int>(shown.size()) &&
         IsCaption(GetItemText(shown[static_cast<std::size_t>(next)]))) {
    next += step;
  }
  if (next < 0 || next >= static_cast<int>(shown.size())) return;
  SelectItem(shown[static_cast<std::size_t>(next)]);
}
