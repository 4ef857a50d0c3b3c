#include "QuickReplyTree.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QPainter>
#include <QScrollBar>

#include <vector>

#include "AppPaths.h"
#include "ChatPromptDialogs.h"
#include "ContactModelCalls.h"
#include "QuickReplyMessages.h"
#include "ReplyRequests.h"
#include "ReplyStatements.h"
#include "Wnd.h"
#include "contactviews/trees/ContactViewMessages.h"

namespace {

using namespace QuickReplyKind;

constexpr QColor kTextColour(0x33, 0x33, 0x33);
constexpr QColor kGroupLine(0xCF, 0xCF, 0xCF);
constexpr int kGroupTextLeft = 24;
constexpr int kChildTextLeft = 24;
constexpr int kFileIconSize = 32;

QImage OtherPicture(const QString& name) {
  return QImage(AppPaths::ProgramPath(QStringLiteral("skin/other/") + name));
}

// The open or closed mark of a group, 16 pixels high, centred on the row.
void DrawGroupGlyph(QPainter& dc, const QRect& row, bool expanded) {
  dc.save();
  dc.setRenderHint(QPainter::Antialiasing);
  dc.setPen(Qt::NoPen);
  dc.setBrush(QColor(0x88, 0x88, 0x88));
  const QPointF c(12, row.center().y() + 0.5);
  if (expanded)
    dc.drawPolygon(QPolygonF{{c.x() - 4, c.y() - 2}, {c.x() + 4, c.y() - 2}, {c.x(), c.y() + 3}});
  else
    dc.drawPolygon(QPolygonF{{c.x() - 2, c.y() - 4}, {c.x() - 2, c.y() + 4}, {c.x() + 3, c.y()}});
  dc.restore();
}

void DrawLine(QPainter& dc, const QRect& box, const QString& text) {
  const QString shown = dc.fontMetrics().elidedText(QString(text).replace(u'\n', u' '),
                                                    Qt::ElideRight, std::max(0, box.width()));
  dc.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

}  // namespace

CQuickReplyTree::CQuickReplyTree(QWidget* parent) : COwnerDrawTree(parent) {
  SetUniformHeights(false);
  SetItemHeight(QuickReplyRowHeight::kPhrase);
  QFont face(QStringLiteral("宋体"));
  face.setPixelSize(12);
  face.setWeight(QFont::Normal);
  setFont(face);
  m_clrSelect = m_clrHover = 0xFFE5D1;
  m_bHotTrack = true;
  m_editPicture = OtherPicture(QStringLiteral("edit.png"));
  m_deletePicture = OtherPicture(QStringLiteral("delete.png"));
}

CQuickReplyTree::~CQuickReplyTree() = default;

HTREEITEM CQuickReplyTree::Insert(HTREEITEM parent, HTREEITEM after, int kind, int height) {
  const HTREEITEM item = InsertTreeItem(parent, after, QString(), height);
  if (item != HTREEITEM{}) SetItemData(item, std::int32_t{kind});
  return item;
}

HTREEITEM CQuickReplyTree::InsertGroupItem(HTREEITEM parent, const QString& name, int kind) {
  const HTREEITEM item = Insert(parent, CTreeItems::kLast, kind, QuickReplyRowHeight::kGroup);
  if (item != HTREEITEM{}) m_names[item] = name;
  return item;
}

HTREEITEM CQuickReplyTree::InsertPhrase(HTREEITEM parent, HTREEITEM after,
                                        const QuickReplyPhraseRecord& phrase, int kind) {
  const HTREEITEM item = Insert(parent, after, kind, QuickReplyRowHeight::kPhrase);
  if (item != HTREEITEM{}) m_phrases[item] = phrase;
  return item;
}

HTREEITEM CQuickReplyTree::InsertFileItem(HTREEITEM parent, const QuickReplyGroupRecord& file) {
  const HTREEITEM item = Insert(parent, CTreeItems::kLast, kFile, QuickReplyRowHeight::kFile);
  if (item == HTREEITEM{}) return item;
  m_files[item] = file;
  static QFileIconProvider icons;
  const QFileInfo info(file.localPath);
  m_icons[item] = icons.icon(info.isDir() ? QFileIconProvider::Folder : QFileIconProvider::File);
  return item;
}

int CQuickReplyTree::Kind(HTREEITEM item) const {
  return ItemDataAs<std::int32_t>(GetItemData(item));
}

QuickReplyPhraseRecord CQuickReplyTree::ItemData(HTREEITEM item) const {
  const auto found = m_phrases.find(item);
  return found == m_phrases.end() ? QuickReplyPhraseRecord{} : found->second;
}

QuickReplyGroupRecord CQuickReplyTree::FileItemData(HTREEITEM item) const {
  const auto found = m_files.find(item);
  return found == m_files.end() ? QuickReplyGroupRecord{} : found->second;
}

QString CQuickReplyTree::GetItemName(HTREEITEM item) const {
  if (const auto name = m_names.find(item); name != m_names.end()) return name->second;
  if (const auto phrase = m_phrases.find(item); phrase != m_phrases.end())
    return phrase->second.content;
  if (const auto file = m_files.find(item); file != m_files.end()) return file->second.filename;
  return {};
}

void CQuickReplyTree::Forget(HTREEITEM item) {
  for (const HTREEITEM child : Items().Children(item))
    Forget(child);
  m_names.erase(item);
  m_phrases.erase(item);
  m_files.erase(item);
  m_icons.erase(item);
}

bool CQuickReplyTree::DeleteItem(HTREEITEM item) {
  Forget(item);
  return COwnerDrawTree::DeleteItem(item);
}

void CQuickReplyTree::DeleteAllItems() {
  m_names.clear();
  m_phrases.clear();
  m_files.clear();
  m_icons.clear();
  COwnerDrawTree::DeleteAllItems();
}

void CQuickReplyTree::CollapseOthers(HTREEITEM item) {
  for (const HTREEITEM root : Items().Children(HTREEITEM{}))
    if (root != item && IsExpanded(root)) Expand(root, false);
}

QuickReplyHot CQuickReplyTree::HotAreaAt(const QPoint& point) const {
  const HTREEITEM item = HitTest(point);
  QRect row;
  if (item == HTREEITEM{} || !GetItemRect(item, &row, false)) return QuickReplyHot::None;
  return HitTestQuickReplyRow(Kind(item), row, point);
}

void CQuickReplyTree::DrawRow(QPainter& dc, const RowPaint& paint) {
  const QRect& row = paint.rect;
  const HTREEITEM item = paint.item;
  QColor fill = ColorFromRef(m_clrBk);
  if (paint.state == 2)
    fill = ColorFromRef(m_clrSelect);
  else if (paint.state == 1)
    fill = ColorFromRef(m_clrHover);
  dc.fillRect(row, fill);
  dc.setFont(font());
  dc.setPen(kTextColour);
  const int right = row.x() + row.width();
  const int kind = Kind(item);
  if (ItemHasChildren(item)) {
    if (!IsExpanded(item)) dc.fillRect(QRect(row.left(), row.bottom(), row.width(), 1), kGroupLine);
    DrawGroupGlyph(dc, row, IsExpanded(item));
  }
  switch (kind) {
    case kGroup:
      DrawLine(dc, QRect(kGroupTextLeft, row.top(), right - kGroupTextLeft, row.height()),
               GetItemName(item));
      break;
    case kPlaceholder:
      DrawLine(dc, QRect(kChildTextLeft, row.top(), right - 35 - kChildTextLeft, row.height()),
               QStringLiteral("· ") + GetItemName(item));
      break;
    case kMine:
    case kShared:
      DrawLine(dc, QRect(kChildTextLeft, row.top(), right - 40 - kChildTextLeft, row.height()),
               QStringLiteral("· ") + GetItemName(item));
      if (kind == kMine && item == HotItem() && m_bHotTrack) {
        // The pictures' first 16 x 16 frame (the edit picture holds a hover frame beside it).
        const QRect frame(0, 0, 16, 16);
        dc.drawImage(QuickReplyEditPicture(row), m_editPicture, frame);
        dc.drawImage(QuickReplyDeletePicture(row), m_deletePicture, frame);
      }
      break;
    case kFile: {
      const QRect icon(kChildTextLeft, row.top() + 5, kFileIconSize, kFileIconSize);
      if (const auto found = m_icons.find(item); found != m_icons.end() && !found->second.isNull())
        found->second.paint(&dc, icon);
      const int left = icon.left() + kFileIconSize + 3;
      DrawLine(dc, QRect(left, row.top(), right - 35 - left, row.height()), GetItemName(item));
      break;
    }
    case kButtons:
      dc.setPen(ColorFromRef(m_clrLink));
      dc.drawText(QuickReplyAddLink(row), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("添加"));
      dc.drawText(QuickReplyOrderLink(row), Qt::AlignLeft | Qt::AlignVCenter,
                  QStringLiteral("排序"));
      break;
    default:
      break;
  }
}

void CQuickReplyTree::OnLButtonDown(const QPoint& point, Qt::KeyboardModifiers modifiers) {
  const HTREEITEM item = HitTest(point);
  if (item == HTREEITEM{}) return;
  const HTREEITEM before = GetSelectedItem();
  ApplyPressSelection(item, modifiers);
  if (item != before && m_onCaretChanged) m_onCaretChanged();
  if (ItemHasChildren(item)) {
    const bool open = !IsExpanded(item);
    Expand(item, open);
    if (open && m_bAccordion) CollapseOthers(item);
  } else {
    QRect row;
    GetItemRect(item, &row, false);
    switch (HitTestQuickReplyRow(Kind(item), row, point)) {
      case QuickReplyHot::Delete:
        DeletePhrase(item);
        return;  // the item may be gone
      case QuickReplyHot::Edit:
        ::PostMessage(OwnerHandle(), UM_TREE_CLICK, 0, 1);
        break;
      case QuickReplyHot::Add:
        ::PostMessage(OwnerHandle(), UM_TREE_CLICK, 0, 2);
        break;
      case QuickReplyHot::Order:
        ::PostMessage(OwnerHandle(), UM_TREE_CLICK, 0, 3);
        break;
      case QuickReplyHot::None:
        break;
    }
  }
  if (m_bNotify && m_bSingleClick) SendToOwner(UM_TREE_CLICK, 0);
}

void CQuickReplyTree::DeletePhrase(HTREEITEM item) {
  ChatPromptDialogs prompts(this);
  if (ContactModelCalls::Current().OwnRecord().m_nState == 0) {
    prompts.Tell(QStringLiteral("您还未登录！"), QStringLiteral("提示"));
    return;
  }
  if (prompts.Ask(QStringLiteral("确定要删除选中的信息吗？"), QStringLiteral("提示"), 2) != 1)
    return;
  QuickReplyPhraseRecord phrase = ItemData(item);
  DeleteItem(item);
  phrase.state = 1;
  ModifyMyReplies({phrase});
  UpdatePrivateReply(phrase);
  ::PostMessage(OwnerHandle(), kMsgQuickRepliesChanged, QuickReplyChange::kDeletedOrOrdered, 0);
  viewport()->update();
}

void CQuickReplyTree::OnLButtonDblClk(const QPoint& point) {
  const HTREEITEM item = HitTest(point);
  if (item == HTREEITEM{}) return;
  SelectItem(item);
  if (m_bNotify) SendToOwner(UM_TREE_DBLCLICK, 0);
}

void CQuickReplyTree::OnRButtonDown(const QPoint& point, Qt::KeyboardModifiers modifiers) {
  const HTREEITEM item = HitTest(point);
  if (item != HTREEITEM{}) ApplyRightPressSelection(item, modifiers);
}

void CQuickReplyTree::OnMouseMoveAt(const QPoint& point) {
  COwnerDrawTree::OnMouseMoveAt(point);
  viewport()->setCursor(HotAreaAt(point) == QuickReplyHot::None ? Qt::ArrowCursor
                                                                : Qt::PointingHandCursor);
}

void CQuickReplyTree::OnHotChanged(HTREEITEM) {
  if (m_bToolTips) ShowTipFor(HotItem());
}

void CQuickReplyTree::ShowTipFor(HTREEITEM item) {
  const QString text = item == HTREEITEM{} ? QString() : GetItemName(item);
  const bool wide =
      fontMetrics().horizontalAdvance(text) >= viewport()->width() || text.contains(u'\n');
  m_shownTip = wide ? text : QString();
  ShowRowTip(item, m_shownTip);
}

void CQuickReplyTree::OnBeginDrag(HTREEITEM item) {
  if (!m_bDragEnabled || item == HTREEITEM{}) return;
  if (Tick() - PressTick() <= kDragDelayMs) return;
  SetDragging(true);
  QWidget* target = m_pDragTarget ? m_pDragTarget : window();
  target->grabMouse();
}

void CQuickReplyTree::keyPressEvent(QKeyEvent* event) {
  const HTREEITEM before = GetSelectedItem();
  COwnerDrawTree::keyPressEvent(event);
  if (GetSelectedItem() != before && m_onCaretChanged) m_onCaretChanged();
}
