/*
 * Paints the quick-reply rows and turns mouse and key input into selection, opening of groups and
 * messages to the owner. Each row carries a number that leads to its entry in m_entries, and
 * painting, hit testing, tool tips and the owner's queries all go through that entry. Rows and
 * entries must therefore be added in step, and entries are removed only all together. Edit, add
 * and order are posted to the owner, while a delete is carried out here and then reported so that
 * the lists are reloaded.
 */
#include "QuickReplyTree.h"

#include <QFileIconProvider>
#include <QPainter>

#include <algorithm>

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
constexpr int kGlyphSize = 16;
// The mark starts at 24 - 19 = 5 and is 16 wide, so it ends 3 pixels before the text.
constexpr int kGlyphOffset = 19;  // the mark's left, before the group's text
constexpr int kFileIconSize = 32;

QImage OtherPicture(const QString& name) {
  return QImage(AppPaths::ProgramPath(QStringLiteral("skin/other/") + name));
}

// Line breaks become spaces so that a reply of several lines fits one row, and what does not fit
// ends in an ellipsis. In a very narrow tree the width would be negative, hence the floor of 0.
void DrawLine(QPainter& dc, const QRect& box, const QString& text) {
  const QString shown = dc.fontMetrics().elidedText(QString(text).replace(u'\n', u' '),
                                                    Qt::ElideRight, std::max(0, box.width()));
  dc.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

}  // namespace

CQuickReplyTree::CQuickReplyTree(QWidget* parent) : COwnerDrawTree(parent) {
  // Rows are 24, 30 or 44 pixels high depending on their kind, so one common height cannot be
  // used.
  SetUniformHeights(false);
  SetItemHeight(QuickReplyRowHeight::kPhrase);
  QFont face(QStringLiteral("宋体"));
  face.setPixelSize(12);
  face.setWeight(QFont::Normal);
  setFont(face);
  // A COLORREF keeps red in its lowest byte, so this is red D1, green E5, blue FF: a light blue.
  m_clrSelect = m_clrHover = 0xFFE5D1;
  m_bHotTrack = true;
  m_editPicture = OtherPicture(QStringLiteral("edit.png"));
  m_deletePicture = OtherPicture(QStringLiteral("delete.png"));
  m_redrawPause.setSingleShot(true);
  m_redrawPause.setInterval(kRedrawPauseMs);
  // Ends the pause begun by FreezeRedraw; without it the viewport would stay frozen.
  connect(&m_redrawPause, &QTimer::timeout, this, [this] { viewport()->setUpdatesEnabled(true); });
}

CQuickReplyTree::~CQuickReplyTree() = default;

// Numbers the new rows before their entries exist. With 3 entries present and 2 rows added, the
// rows get 4 and 5 and will name m_entries[3] and m_entries[4]. The caller must append exactly
// that many entries, in the same order, before anything else is added.
bool CQuickReplyTree::AddRows(HTREEITEM parent, std::size_t count, int height) {
  const std::vector<HTREEITEM> items = AppendTreeItems(parent, static_cast<int>(count), height);
  auto data = static_cast<std::int32_t>(m_entries.size());
  for (const HTREEITEM item : items)
    SetItemData(item, ++data);
  m_entries.reserve(m_entries.size() + items.size());
  return !items.empty();
}

HTREEITEM CQuickReplyTree::InsertGroupItem(HTREEITEM parent, const QString& name, int kind) {
  const HTREEITEM item = InsertTreeItem(parent, CTreeItems::kLast, QString(),
                                        QuickReplyRowHeight::kGroup);
  // No entry is stored for a row that was not made, which keeps the numbers in step.
  if (item == HTREEITEM{}) return item;
  m_entries.push_back({kind, name, {}, {}, {}});
  // The size after the push is the new entry's index plus one, leaving 0 to mean "no entry".
  SetItemData(item, static_cast<std::int32_t>(m_entries.size()));
  return item;
}

void CQuickReplyTree::InsertPhrases(HTREEITEM parent,
                                    const std::vector<QuickReplyPhraseRecord>& phrases, int kind) {
  if (!AddRows(parent, phrases.size(), QuickReplyRowHeight::kPhrase)) return;
  for (const QuickReplyPhraseRecord& phrase : phrases)
    m_entries.push_back({kind, phrase.content, phrase, {}, {}});
}

void CQuickReplyTree::InsertFileItems(HTREEITEM parent,
                                      const std::vector<QuickReplyGroupRecord>& files) {
  // The desktop's icons of a file and of a folder, looked up once.
  static const QIcon fileIcon = QFileIconProvider().icon(QFileIconProvider::File);
  static const QIcon folderIcon = QFileIconProvider().icon(QFileIconProvider::Folder);
  if (!AddRows(parent, files.size(), QuickReplyRowHeight::kFile)) return;
  for (const QuickReplyGroupRecord& file : files)
    m_entries.push_back({kFile, file.filename, {}, file, file.isFolder ? folderIcon : fileIcon});
}

// Gives null for a number of 0 or one past the end. The pointer refers into the vector, so it must
// not be kept across an insertion or DeleteAllItems.
const CQuickReplyTree::Entry* CQuickReplyTree::EntryOf(HTREEITEM item) const {
  const auto index = ItemDataAs<std::int32_t>(GetItemData(item));
  return index > 0 && static_cast<std::size_t>(index) <= m_entries.size() ? &m_entries[index - 1]
                                                                           : nullptr;
}

// A row without an entry counts as a group, a kind that has no buttons and that the panel ignores
// on edit and double click.
int CQuickReplyTree::Kind(HTREEITEM item) const {
  const Entry* entry = EntryOf(item);
  return entry ? entry->kind : kGroup;
}

QuickReplyPhraseRecord CQuickReplyTree::ItemData(HTREEITEM item) const {
  const Entry* entry = EntryOf(item);
  return entry ? entry->phrase : QuickReplyPhraseRecord{};
}

QuickReplyGroupRecord CQuickReplyTree::FileItemData(HTREEITEM item) const {
  const Entry* entry = EntryOf(item);
  return entry ? entry->file : QuickReplyGroupRecord{};
}

QString CQuickReplyTree::GetItemName(HTREEITEM item) const {
  const Entry* entry = EntryOf(item);
  return entry ? entry->name : QString();
}

// The one place where entries are dropped. Deleting a single row leaves its entry behind, because
// removing it would shift the numbers of all later rows.
void CQuickReplyTree::DeleteAllItems() {
  m_entries.clear();
  COwnerDrawTree::DeleteAllItems();
}

// Looks at the top level only, where the groups are.
void CQuickReplyTree::CollapseOthers(HTREEITEM item) {
  for (const HTREEITEM root : Items().Children(HTREEITEM{}))
    if (root != item && IsExpanded(root)) Expand(root, false);
}

QuickReplyHot CQuickReplyTree::HotAreaAt(const QPoint& point) const {
  const HTREEITEM item = HitTest(point);
  QRect row;
  // The row's rectangle is in viewport coordinates, the same as the point.
  if (item == HTREEITEM{} || !GetItemRect(item, &row, false)) return QuickReplyHot::None;
  return HitTestQuickReplyRow(Kind(item), row, point);
}

void CQuickReplyTree::SetGroupPictures(QImage expanded, QImage collapsed) {
  m_groupPictures[0] = std::move(expanded);
  m_groupPictures[1] = std::move(collapsed);
  viewport()->update();
}

void CQuickReplyTree::FreezeRedraw() {
  // A second close during the pause does not restart the timer, so repeated clicks cannot stretch
  // it beyond the first 100 ms.
  if (IsRedrawFrozen()) return;
  viewport()->setUpdatesEnabled(false);
  m_redrawPause.start();
}

void CQuickReplyTree::DrawRow(QPainter& dc, const RowPaint& paint) {
  const QRect& row = paint.rect;
  const HTREEITEM item = paint.item;
  QColor fill = ColorFromRef(m_clrBk);
  // State 2 is a selected row and 1 a hovered one; any other keeps the background colour.
  if (paint.state == 2)
    fill = ColorFromRef(m_clrSelect);
  else if (paint.state == 1)
    fill = ColorFromRef(m_clrHover);
  dc.fillRect(row, fill);
  dc.setFont(font());
  dc.setPen(kTextColour);
  const int right = row.x() + row.width();
  const int kind = Kind(item);
  // Only rows with children get a mark, and a closed one also gets a separating line along its
  // bottom edge.
  if (ItemHasChildren(item)) {
    if (!IsExpanded(item)) dc.fillRect(QRect(row.left(), row.bottom(), row.width(), 1), kGroupLine);
    const QImage& mark = m_groupPictures[IsExpanded(item) ? 0 : 1];
    if (!mark.isNull())
      dc.drawImage(QRect(kGroupTextLeft - kGlyphOffset, row.top() + (row.height() - kGlyphSize) / 2,
                         kGlyphSize, kGlyphSize),
                   mark);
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
      // The 40 pixels kept free on the right begin where the edit picture does: in a row from 0 to
      // 200 the text runs from 24 to 160. Public replies keep the same margin though they have no
      // pictures.
      DrawLine(dc, QRect(kChildTextLeft, row.top(), right - 40 - kChildTextLeft, row.height()),
               QStringLiteral("· ") + GetItemName(item));
      if (kind == kMine && item == HotItem() && m_bHotTrack) {
        // The pictures' first 16 x 16 frame (the edit picture holds a hover frame beside it).
        const QRect frame(0, 0, 16, 16);
        dc.drawImage(QuickReplyButtonRect(kind, QuickReplyHot::Edit, row), m_editPicture, frame);
        dc.drawImage(QuickReplyButtonRect(kind, QuickReplyHot::Delete, row), m_deletePicture,
                     frame);
      }
      break;
    case kFile: {
      const QRect icon(kChildTextLeft, row.top() + 5, kFileIconSize, kFileIconSize);
      // The null check lets a row whose icon could not be found still show its name.
      if (const Entry* entry = EntryOf(item); entry && !entry->icon.isNull())
        entry->icon.paint(&dc, icon);
      const int left = icon.left() + kFileIconSize + 3;
      DrawLine(dc, QRect(left, row.top(), right - 35 - left, row.height()), GetItemName(item));
      break;
    }
    case kButtons:
      dc.setPen(ColorFromRef(m_clrLink));
      // Drawn in the rectangles the hit test uses. TextDontClip lets glyphs wider than the 24
      // pixels show whole.
      for (const auto& [button, text] : {std::pair{QuickReplyHot::Add, u"添加"},
                                         std::pair{QuickReplyHot::Order, u"排序"}})
        dc.drawText(QuickReplyButtonRect(kind, button, row),
                    Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, QString::fromUtf16(text));
      break;
    default:
      break;
  }
}

// Selects the row first, then either toggles a group or handles a button. The selection must come
// first because the owner reads it to learn which row is meant. Buttons are posted rather than
// sent, so the owner opens its windows after this press has been handled.
void CQuickReplyTree::OnLButtonDown(const QPoint& point, Qt::KeyboardModifiers modifiers) {
  const HTREEITEM item = HitTest(point);
  if (item == HTREEITEM{}) return;
  const HTREEITEM before = GetSelectedItem();
  ApplyPressSelection(item, modifiers);
  // Compared with the selection before the press, so clicking the selected row again does not run
  // the callback.
  if (item != before && m_onCaretChanged) m_onCaretChanged();
  if (ItemHasChildren(item)) {
    if (IsExpanded(item)) {
      // Only closing pauses the drawing; opening a group repaints at once.
      FreezeRedraw();
      Expand(item, false);
    } else {
      Expand(item, true);
      if (m_bAccordion) CollapseOthers(item);
    }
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

// Needs a signed-in user (state other than 0) and the answer 1 to the question; otherwise nothing
// changes.
void CQuickReplyTree::DeletePhrase(HTREEITEM item) {
  ChatPromptDialogs prompts(this);
  if (ContactModelCalls::Current().OwnRecord().m_nState == 0) {
    prompts.Tell(QStringLiteral("您还未登录！"), QStringLiteral("提示"));
    return;
  }
  if (prompts.Ask(QStringLiteral("确定要删除选中的信息吗？"), QStringLiteral("提示"), 2) != 1)
    return;
  // Copied while the row still exists, as the record is found through the row's number.
  QuickReplyPhraseRecord phrase = ItemData(item);
  DeleteItem(item);
  phrase.state = 1;
  // The table is written before the owner is told, since the reload that follows reads the replies
  // from it.
  ModifyMyReplies({phrase});
  UpdatePrivateReply(phrase);
  ::PostMessage(OwnerHandle(), kMsgQuickRepliesChanged, QuickReplyChange::kDeletedOrOrdered, 0);
  viewport()->update();
}

void CQuickReplyTree::OnLButtonDblClk(const QPoint& point) {
  const HTREEITEM item = HitTest(point);
  if (item == HTREEITEM{}) return;
  // The owner's handler takes the row from the selection, so it has to be set before the message
  // goes out.
  SelectItem(item);
  if (m_bNotify) SendToOwner(UM_TREE_DBLCLICK, 0);
}

// A right press moves the selection only; it neither toggles a group nor presses a button.
void CQuickReplyTree::OnRButtonDown(const QPoint& point, Qt::KeyboardModifiers modifiers) {
  const HTREEITEM item = HitTest(point);
  if (item != HTREEITEM{}) ApplyRightPressSelection(item, modifiers);
}

void CQuickReplyTree::OnMouseMoveAt(const QPoint& point) {
  COwnerDrawTree::OnMouseMoveAt(point);
  // The hand appears over exactly the areas where a press acts as a button.
  viewport()->setCursor(HotAreaAt(point) == QuickReplyHot::None ? Qt::ArrowCursor
                                                                : Qt::PointingHandCursor);
}

void CQuickReplyTree::OnHotChanged(HTREEITEM) {
  if (m_bToolTips) ShowTipFor(HotItem());
}

void CQuickReplyTree::ShowTipFor(HTREEITEM item) {
  // No hovered row gives an empty text, which normally clears the tip. The text is measured
  // without the leading dot that the row draws.
  const QString text = item == HTREEITEM{} ? QString() : GetItemName(item);
  const bool wide =
      fontMetrics().horizontalAdvance(text) >= viewport()->width() || text.contains(u'\n');
  m_shownTip = wide ? text : QString();
  ShowRowTip(item, m_shownTip);
}

void CQuickReplyTree::OnBeginDrag(HTREEITEM item) {
  if (!m_bDragEnabled || item == HTREEITEM{}) return;
  // At 59 ms since the press nothing happens yet; from 60 ms on the drag starts. This keeps a
  // quick click with a slight movement from becoming a drag.
  if (Tick() - PressTick() <= kDragDelayMs) return;
  SetDragging(true);
  QWidget* target = m_pDragTarget ? m_pDragTarget : window();
  target->grabMouse();
}

void CQuickReplyTree::keyPressEvent(QKeyEvent* event) {
  // The base class decides which keys move the selection; comparing before and after runs the
  // callback only when it really moved.
  const HTREEITEM before = GetSelectedItem();
  COwnerDrawTree::keyPressEvent(event);
  if (GetSelectedItem() != before && m_onCaretChanged) m_onCaretChanged();
}
