/*
 * Keeps a file's rows in the base tree and two maps beside it: a record per item, and the
 * receivers of each group by member. Insert fills the maps for roots and receivers, AddFile adds
 * the group records itself, and ForgetRecords clears both maps before the base class deletes a
 * row. Receivers get their record by copying the group's, so file data and group handles travel
 * down from the root. A move deletes the old row and inserts a new one, which changes the
 * receiver's handle.
 */
#include "TransferTree.h"

#include <QPainter>

#include "SharedFonts.h"

namespace {

constexpr int kLineHeight = 18;
constexpr int kRowPadding = 4;

// Each name stands at its group's number. The array is one short because the offline group, the
// last, gets its name from the caller.
const char16_t* const kGroupNames[TransferGroup::kCount - 1] = {
    u"等待接收", u"发送中", u"接收成功", u"传输失败", u"取消传输"};

// One line gives 18 + 4 = 22 pixels, a text with one break 2 * 18 + 4 = 40.
int RowHeightFor(const QString& text) {
  return static_cast<int>(text.count(u'\n') + 1) * kLineHeight + kRowPadding;
}

// The small pictures of the rows: a group's bullet, a file, a member on- or offline.
void DrawImage(QPainter& dc, int image, const QRect& box) {
  dc.save();
  dc.setRenderHint(QPainter::Antialiasing);
  const QRect r = box.adjusted(2, 2, -2, -2);
  switch (image) {
    case TransferImage::kGroup:
      dc.setBrush(QColor(93, 165, 213));
      dc.setPen(Qt::NoPen);
      dc.drawRect(r.adjusted(3, 3, -3, -3));
      break;
    case TransferImage::kFile:
      dc.setBrush(QColor(250, 250, 250));
      dc.setPen(QColor(120, 140, 170));
      dc.drawRect(r.adjusted(2, 0, -2, 0));
      break;
    // An image number other than group or file ends here as a disc, green for online and grey for
    // the rest.
    default:
      dc.setBrush(image == TransferImage::kOnline ? QColor(76, 175, 80) : QColor(170, 170, 170));
      dc.setPen(Qt::NoPen);
      dc.drawEllipse(r.adjusted(2, 2, -2, -2));
      break;
  }
  dc.restore();
}

}  // namespace

QString TransferItemName(const QString& text) {
  const qsizetype cut = text.lastIndexOf(u'\n');
  return cut < 0 ? text : text.left(cut);
}

// The break stays in the tail, so name and tail joined give the whole text back.
QString TransferItemTail(const QString& text) {
  const qsizetype cut = text.lastIndexOf(u'\n');
  return cut < 0 ? QString() : text.mid(cut);
}

CTransferTree::CTransferTree(QWidget* parent) : COwnerDrawTree(parent) {
  // Rows of one and of two lines stand side by side, so each needs its own height.
  SetUniformHeights(false);
  SetItemHeight(kLineHeight + kRowPadding);
}

CTransferTree::~CTransferTree() = default;

HTREEITEM CTransferTree::Insert(HTREEITEM parent, const QString& text, int image,
                                const MultiFileNode& node) {
  // When the tree refuses the row, neither map gets an entry, so no record exists without an item.
  const HTREEITEM item = InsertTreeItem(parent, CTreeItems::kLast, text, RowHeightFor(text));
  if (item == HTREEITEM{}) return item;
  SetItemImage(item, image);
  m_nodes[item] = node;
  // The row went in as the group's last child, so appending keeps this list in the order of the
  // children.
  if (node.kind == MultiFileNode::kReceiver) m_receivers[parent][node.memberId].push_back(item);
  return item;
}

HTREEITEM CTransferTree::AddFile(const MultiFileNode& root, const QString& caption,
                                 const QString& offlineGroupText) {
  MultiFileNode node = root;
  node.kind = MultiFileNode::kRoot;
  const HTREEITEM item = Insert(HTREEITEM{}, caption, TransferImage::kFile, node);
  if (item == HTREEITEM{}) return item;
  for (int i = 0; i < TransferGroup::kCount; ++i) {
    const QString name =
        i == TransferGroup::kOffline ? offlineGroupText : QString::fromUtf16(kGroupNames[i]);
    node.groups[static_cast<std::size_t>(i)] =
        InsertTreeItem(item, CTreeItems::kLast, name, RowHeightFor(name));
    SetItemImage(node.groups[static_cast<std::size_t>(i)], TransferImage::kGroup);
  }
  // Insert stored the root's record before the groups existed, so it is stored again with all six
  // handles. The group records copy this one, and so do the receivers made from them later, which
  // lets Group start from an item of any kind.
  m_nodes[item] = node;
  MultiFileNode group = node;
  group.kind = MultiFileNode::kGroup;
  for (HTREEITEM handle : node.groups)
    m_nodes[handle] = group;
  Expand(item, true);
  return item;
}

HTREEITEM CTransferTree::AddReceiver(HTREEITEM group, const QString& text, int image,
                                     std::uint32_t memberId) {
  const MultiFileNode* groupNode = Node(group);
  if (!groupNode) return HTREEITEM{};
  MultiFileNode node = *groupNode;
  node.kind = MultiFileNode::kReceiver;
  node.memberId = memberId;
  // The pause mark belongs to the one receiver and must not come along from the copied record.
  node.offlinePaused = 0;
  const HTREEITEM item = Insert(group, text, image, node);
  Expand(group, true);
  return item;
}

HTREEITEM CTransferTree::MoveReceiver(HTREEITEM item, HTREEITEM group, const QString& text) {
  const MultiFileNode* node = Node(item);
  if (!node || !Items().IsItem(group)) return HTREEITEM{};
  // A copy, not the pointer: DeleteItem erases the record that node points to.
  const MultiFileNode record = *node;
  const int image = GetItemImage(item);
  // Only the part after the last break is replaced: "A\n(40%)" moved with "\n(100%)" becomes
  // "A\n(100%)".
  const QString moved = TransferItemName(GetItemText(item)) + text;
  DeleteItem(item);
  // From here the old handle is dead, so callers must go on with the returned one.
  const HTREEITEM fresh = Insert(group, moved, image, record);
  Expand(group, true);
  return fresh;
}

// The pointer outlasts the adding of other items, since unordered_map keeps its elements in place
// when it grows, but not the deletion of this one.
const MultiFileNode* CTransferTree::Node(HTREEITEM item) const {
  const auto found = m_nodes.find(item);
  return found == m_nodes.end() ? nullptr : &found->second;
}

MultiFileNode* CTransferTree::MutableNode(HTREEITEM item) {
  const auto found = m_nodes.find(item);
  return found == m_nodes.end() ? nullptr : &found->second;
}

HTREEITEM CTransferTree::FindRoot(std::uint32_t fileId) const {
  for (HTREEITEM root : Roots()) {
    const MultiFileNode* node = Node(root);
    if (node && node->fileId == fileId) return root;
  }
  return HTREEITEM{};
}

HTREEITEM CTransferTree::Group(HTREEITEM root, int number) const {
  const MultiFileNode* node = Node(root);
  if (!node || number < 0 || number >= TransferGroup::kCount) return HTREEITEM{};
  return node->groups[static_cast<std::size_t>(number)];
}

int CTransferTree::GroupNumber(HTREEITEM item) const {
  const MultiFileNode* node = Node(item);
  if (!node || node->kind != MultiFileNode::kGroup) return -1;
  // A group's own record lists all six handles, so its number is found without asking the root.
  for (int i = 0; i < TransferGroup::kCount; ++i)
    if (node->groups[static_cast<std::size_t>(i)] == item) return i;
  return -1;
}

HTREEITEM CTransferTree::FindReceiver(HTREEITEM group, std::uint32_t memberId) const {
  const auto members = m_receivers.find(group);
  if (members == m_receivers.end()) return HTREEITEM{};
  const auto items = members->second.find(memberId);
  // A member can stand in a group more than once; the first in child order is returned.
  return items == members->second.end() || items->second.empty() ? HTREEITEM{}
                                                                  : items->second.front();
}

void CTransferTree::SetItemText(HTREEITEM item, const QString& text) {
  COwnerDrawTree::SetItemText(item, text);
  // The new text may gain or lose a line break, so the row height is worked out again.
  SetItemRowHeight(item, RowHeightFor(text));
}

void CTransferTree::ForgetRecords(HTREEITEM item) {
  // Children go first, because a receiver removes itself from its group's entry, which the group
  // then drops as a whole.
  for (HTREEITEM child : Children(item))
    ForgetRecords(child);
  const auto node = m_nodes.find(item);
  if (node == m_nodes.end()) return;
  if (node->second.kind == MultiFileNode::kReceiver) {
    const auto members = m_receivers.find(GetParentItem(item));
    if (members != m_receivers.end()) {
      std::vector<HTREEITEM>& items = members->second[node->second.memberId];
      std::erase(items, item);
      // The member's entry goes with its last item, so no empty lists pile up.
      if (items.empty()) members->second.erase(node->second.memberId);
    }
  } else {
    m_receivers.erase(item);
  }
  m_nodes.erase(node);
}

bool CTransferTree::DeleteItem(HTREEITEM item) {
  if (!Items().IsItem(item)) return false;
  // Must come before the base call: it asks the tree for the item's children and parent, which are
  // gone afterwards.
  ForgetRecords(item);
  return COwnerDrawTree::DeleteItem(item);
}

void CTransferTree::DeleteAllItems() {
  COwnerDrawTree::DeleteAllItems();
  m_nodes.clear();
  m_receivers.clear();
}

void CTransferTree::DrawRow(QPainter& dc, const RowPaint& row) {
  const QColor background = row.state == 2   ? ColorFromRef(m_clrSelect)
                            : row.state == 1 ? ColorFromRef(m_clrHover)
                                             : ColorFromRef(m_clrBk);
  dc.fillRect(row.rect, background);
  const int depth = Items().Depth(row.item);
  // Each level indents by 16 pixels: at depth 1 the picture starts 20 pixels in and the text 40.
  const int left = row.rect.left() + 4 + depth * 16;
  DrawImage(dc, GetItemImage(row.item), QRect(left, row.rect.top() + 2, 16, 16));
  dc.setFont(MakeSkinFont(12, 400, false, QStringLiteral("宋体")));
  dc.setPen(Qt::black);
  const QStringList lines = GetItemText(row.item).split(u'\n');
  for (int i = 0; i < lines.size(); ++i) {
    const QRect line(left + 20, row.rect.top() + 2 + i * kLineHeight,
                     row.rect.right() - left - 20, kLineHeight);
    // Each line is shortened by itself, so a long name does not push out the progress below it.
    dc.drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                dc.fontMetrics().elidedText(lines[i], Qt::ElideRight, line.width()));
  }
}

void CTransferTree::OnLButtonDown(const QPoint& point, Qt::KeyboardModifiers) {
  const HTREEITEM item = HitTest(point);
  if (item != HTREEITEM{}) SelectItem(item);
}

void CTransferTree::OnRButtonDown(const QPoint& point, Qt::KeyboardModifiers) {
  const HTREEITEM item = HitTest(point);
  if (item == HTREEITEM{}) return;
  // Selecting comes first, so the handler finds the clicked item already selected.
  SelectItem(item);
  if (onContextClick) onContextClick(item, viewport()->mapToGlobal(point));
}
