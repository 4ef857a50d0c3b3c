/*
 * Builds a two-level tree from the message database: category roots, with partner items below
 * them. Each item stores its id, kind and avatar under custom roles, and the lookups scan rows and
 * compare those roles instead of keeping a separate index. Build has to run before the other
 * operations find anything, since they start from RootOf. Rebuilding or removing rows invalidates
 * plain QModelIndex values held from before, so nodes are better found again by kind and id.
 */
#include "HistoryTreeModel.h"

#include <vector>

#include "HistoryKind.h"
#include "MsgDB.h"

const std::array<HistoryTreeModel::Category, 7>& HistoryTreeModel::Categories() {
  using namespace HistoryKind;
  static const std::array<Category, 7> categories{{{kSingle, u"客服会话消息"},
                                                   {kMultiPerson, u"多人会话"},
                                                   {kVisitorWeb, u"微信粉丝"},
                                                   {kVisitorWeChat, u"移动网站"},
                                                   {kVisitorApp, u"企业APP"},
                                                   {kFile, u"文件收发"},
                                                   {kBroadcast, u"广播消息"}}};
  return categories;
}

HistoryTreeModel::HistoryTreeModel(QObject* parent) : QStandardItemModel(parent) {}

// The display name falls back to the plain name when empty, and the tooltip repeats whichever was
// chosen.
QStandardItem* HistoryTreeModel::MakeItem(const HistoryNodeData& data) const {
  auto* item = new QStandardItem(data.displayName.isEmpty() ? data.name : data.displayName);
  item->setEditable(false);
  item->setData(data.id, kIdRole);
  item->setData(data.kind, kKindRole);
  item->setData(data.avatar, kAvatarRole);
  item->setToolTip(item->text());
  return item;
}

void HistoryTreeModel::AppendPartners(const CMsgDB& reader, QStandardItem* root, int kind) {
  std::vector<HistoryNodeData> partners;
  reader.GetHistoryPartners(kind, partners);
  for (HistoryNodeData& partner : partners) {
    // The kind is overwritten with the category's own, so a node's kind agrees with the root it
    // hangs under whatever the reader filled in.
    partner.kind = kind;
    root->appendRow(MakeItem(partner));
  }
}

std::optional<QModelIndex> HistoryTreeModel::Build(CMsgDB& reader, const QString& productName,
                                                   std::int32_t selectId) {
  reader.LoadContactNameMap();
  clear();
  const bool withApps = productName != QStringView(kProductWithoutApps);
  for (const Category& category : Categories()) {
    // A skipped category has no root, so RootOf returns an invalid index for it, RefillCategory
    // does nothing and InsertPartner returns false.
    if (category.kind == HistoryKind::kVisitorApp && !withApps) continue;
    HistoryNodeData root;
    root.id = -1;
    root.kind = category.kind;
    root.name = QString::fromUtf16(category.text);
    QStandardItem* item = MakeItem(root);
    appendRow(item);
    // The multi-person root gets no children here; InsertPartner and RefillCategory can still add
    // some.
    if (category.kind != HistoryKind::kMultiPerson) AppendPartners(reader, item, category.kind);
  }
  // A negative id means no partner is wanted, and the tree is complete by this point.
  if (selectId < 0) return std::nullopt;
  // The first match wins: an id present under both kSingle and kVisitorWeb yields the kSingle
  // node. File and broadcast partners are not searched.
  for (int kind : {HistoryKind::kSingle, HistoryKind::kVisitorWeb, HistoryKind::kVisitorWeChat,
                   HistoryKind::kVisitorApp}) {
    const QModelIndex found = FindPartner(kind, selectId);
    if (found.isValid()) return found;
  }
  return std::nullopt;
}

// The root item itself survives, so an index to it stays usable, while the old child items are
// deleted and those to them do not.
void HistoryTreeModel::RefillCategory(const CMsgDB& reader, int kind) {
  const QModelIndex root = RootOf(kind);
  if (!root.isValid()) return;
  QStandardItem* item = itemFromIndex(root);
  item->removeRows(0, item->rowCount());
  AppendPartners(reader, item, kind);
}

bool HistoryTreeModel::InsertPartner(const HistoryNodeData& data) {
  const QModelIndex root = RootOf(data.kind);
  if (!root.isValid()) return false;
  itemFromIndex(root)->insertRow(0, MakeItem(data));
  return true;
}

// Works for roots too: their parent is the invalid index, which removeRow takes as the top level.
// Removing a root takes its partners with it.
bool HistoryTreeModel::RemoveNode(const QModelIndex& node) {
  return node.isValid() && removeRow(node.row(), node.parent());
}

QModelIndex HistoryTreeModel::RootOf(int kind) const {
  for (int row = 0; row < rowCount(); ++row)
    if (NodeKind(index(row, 0)) == kind) return index(row, 0);
  return {};
}

// Only direct children are compared, so the -1 carried by the roots is never matched here.
QModelIndex HistoryTreeModel::FindPartner(int kind, std::int32_t id) const {
  const QModelIndex root = RootOf(kind);
  for (int row = 0; root.isValid() && row < rowCount(root); ++row)
    if (NodeId(index(row, 0, root)) == id) return index(row, 0, root);
  return {};
}

// An invalid node gives 0, not the -1 of a root, so the two cases stay distinguishable.
std::int32_t HistoryTreeModel::NodeId(const QModelIndex& node) {
  return node.isValid() ? node.data(kIdRole).toInt() : 0;
}

int HistoryTreeModel::NodeKind(const QModelIndex& node) {
  return node.isValid() ? node.data(kKindRole).toInt() : 0;
}
