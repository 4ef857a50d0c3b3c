/*
 * Decides which conversation or contact card the selection stands for and asks the host to open
 * it. Double clicks go through FromRow, which passes multi-person rows on to MultiChatFromRow;
 * ForNode prefers the tree's partner and turns to the list only when a whole category is selected.
 * The class keeps no state beyond its references, so each call works from the selection of that
 * moment.
 */
#include "HistoryConversationStarts.h"

#include "HistoryCategoryTree.h"
#include "HistoryKind.h"
#include "HistoryRecordList.h"
#include "MessageManagerHost.h"
#include "MsgDB.h"
#include "StatementSupport.h"

using namespace HistoryKind;

namespace {

const QString kTooMany = QStringLiteral("多人会话最多支持200人！");
constexpr int kMaxMultiChatMembers = 200;

// Comma-separated ids, empty parts left out.
std::vector<std::int32_t> SplitIds(const QString& text, bool keepEmpty) {
  // A part that is not a number becomes 0, so "7,,9" gives 7, 0, 9 with empty parts kept and 7, 9
  // without.
  std::vector<std::int32_t> ids;
  for (const QString& part : text.split(u',', keepEmpty ? Qt::KeepEmptyParts : Qt::SkipEmptyParts))
    ids.push_back(part.trimmed().toInt());
  return ids;
}

}  // namespace

HistoryConversationStarts::HistoryConversationStarts(MessageManagerHost& host, const CMsgDB& reader,
                                                     const HistoryCategoryTree& tree,
                                                     const HistoryRecordList& list, QWidget* over)
    : m_host(host), m_reader(reader), m_tree(tree), m_list(list), m_over(over) {}

void HistoryConversationStarts::OnDoubleClick() {
  if (m_host.SendingDisabled() || m_list.SelectedRows().empty()) return;
  const HistoryRecord* record = m_list.SelectedRecord();
  if (record && (record->kind == kSingle || record->kind == kMultiPerson || record->kind == kFile ||
                 IsVisitor(record->kind)))
    FromRow();
}

void HistoryConversationStarts::FromRow() {
  const HistoryRecord* found = m_list.SelectedRecord();
  if (!found) return;
  // Copied so that the values stay usable even if the host call changes the list.
  const HistoryRecord record = *found;
  if (record.kind == kSingle) {
    m_host.OpenChatWindow(record.id);
  } else if (IsVisitor(record.kind)) {
    // A visitor row may carry the visitor as its id or as its sender, depending on the direction;
    // the reader tells which one it is.
    m_host.OpenChatWindow(m_reader.IsVisitor(record.id) ? record.id : record.sender);
  } else if (record.kind == kMultiPerson) {
    MultiChatFromRow();
  } else if (record.kind == kFile) {
    const std::vector<std::int32_t> ids = SplitIds(record.members, false);
    if (ids.size() < 2) return;
    if (ids.size() == 2) {
      // With two people the transfer was one-to-one, so the chat opens with whichever id is not
      // the user's: own id 5 and members "5,9" open 9.
      m_host.OpenChatWindow(ids[0] == m_host.OwnId() ? ids[1] : ids[0]);
    } else if (ids.size() < kMaxMultiChatMembers) {
      m_host.StartMultiChat(ids);
    } else {
      m_host.Ask(m_over, kTooMany, QStringLiteral("提示"), 0);
    }
  }
}

// Looks for the members in two steps: the row's id leads to the creator and chat ids, and these
// lead to the recent group's member list. If either step finds nothing, the members stored in the
// row itself start a new conversation instead of reopening the stored one.
void HistoryConversationStarts::MultiChatFromRow() {
  const HistoryRecord* found = m_list.SelectedRecord();
  if (!found) return;
  const HistoryRecord record = *found;
  std::int32_t creator = 0, chat = 0;
  bool known = false;
  ForEachRow(m_reader.DatabasePath(),
             QStringLiteral("SELECT create_id,chat_id FROM multilog where id=?"), {record.id},
             [&](const CSqlite& db) {
               // Only the first row counts; later ones must not overwrite the pair.
               if (known) return;
               creator = db.GetIntAt(0);
               chat = db.GetIntAt(1);
               known = true;
             });
  QString members;
  if (known)
    ForEachRow(m_reader.DatabasePath(),
               QStringLiteral("SELECT member FROM recentgroup where createid=? and chatid=?"),
               {creator, chat}, [&](const CSqlite& db) {
                 if (members.isEmpty()) members = db.GetTextAt(0);
               });
  if (!members.isEmpty()) {
    m_host.OpenStoredMultiChat(members, creator, chat);
    return;
  }
  if (record.members.isEmpty()) return;
  const std::vector<std::int32_t> ids = SplitIds(record.members, true);
  if (ids.size() >= kMaxMultiChatMembers)
    m_host.Ask(m_over, kTooMany, QStringLiteral("提示"), 0);
  else
    m_host.StartMultiChat(ids);
}

void HistoryConversationStarts::ForNode() {
  const QModelIndex node = m_tree.SelectedNode();
  if (!node.isValid()) return;
  const std::int32_t id = HistoryTreeModel::NodeId(node);
  // -1 is a category's own node, which has no partner to chat with.
  if (id != -1) {
    m_host.OpenChatWindow(id);
    return;
  }
  const std::vector<int> rows = m_list.SelectedRows();
  // Several selected rows would leave the choice open, so nothing happens unless there is exactly
  // one.
  if (rows.size() != 1) return;
  const HistoryRecord* record = m_list.Model().Record(rows.front());
  if (!record) return;
  if (record->kind == kFile) {
    FromRow();
  } else if (IsVisitor(record->kind)) {
    m_host.OpenChatWindow(m_reader.IsVisitor(record->id) ? record->id : record->sender);
  } else if (record->kind == kSingle) {
    m_host.OpenChatWindow(record->id);
  }
}

void HistoryConversationStarts::ContactCardForNode() {
  const QModelIndex node = m_tree.SelectedNode();
  const int kind = HistoryTreeModel::NodeKind(node);
  const std::int32_t id = HistoryTreeModel::NodeId(node);
  // Category nodes and multi-person conversations have no single person behind them, so no card is
  // shown for them.
  if (id != -1 && (kind == kSingle || kind == kFile || kind == kBroadcast || IsVisitor(kind)))
    m_host.ShowContactCard(id);
}
