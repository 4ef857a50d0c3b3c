/*
 * Builds both context menus from plain facts about the selection and keeps no state, so equal
 * facts give equal menus. An entry that doesn't apply is left out, not shown disabled, and Delete
 * always comes first.
 */
#include "HistoryMenus.h"

#include "HistoryKind.h"

namespace HistoryMenus {

namespace {

constexpr int kDeleteImage = 13;
constexpr int kStartImage = 15;
constexpr int kCardImage = 18;

Item Delete(int command) {
  return {command, QStringLiteral("删除(&D)"), kDeleteImage, true};
}

Item Export(int command) {
  return {command, QStringLiteral("导出(&E)"), -1, true};
}

Item Start(int command) {
  return {command, QStringLiteral("发起会话(&C)"), kStartImage, true};
}

// Kinds whose rows or nodes lead to a conversation.
bool Startable(int kind, bool withBroadcasts) {
  using namespace HistoryKind;
  // The flag swaps the two kinds and doesn't add one: true accepts broadcasts and refuses
  // multi-person conversations, false does the opposite.
  return kind == kSingle || kind == kFile || HistoryKind::IsVisitor(kind) ||
         (withBroadcasts ? kind == kBroadcast : kind == kMultiPerson);
}

}  // namespace

std::vector<Item> ListMenu(const ListFacts& facts) {
  std::vector<Item> items{Delete(kDeleteRows)};
  if (facts.nodeKind != HistoryKind::kFile) items.push_back(Export(kExportRows));
  // With two rows selected there is no single conversation to start, so the entry is dropped.
  if (!facts.sendingDisabled && facts.selectedRows == 1 && Startable(facts.recordKind, false))
    items.push_back(Start(kStartFromRow));
  return items;
}

std::vector<Item> TreeMenu(const TreeFacts& facts) {
  std::vector<Item> items{Delete(kDeleteRange)};
  const bool ownNode = facts.id == facts.ownId;
  if (facts.kind != HistoryKind::kFile && !(facts.kind == HistoryKind::kSingle && ownNode))
    items.push_back(Export(kExportNode));
  // An id of -1 is a category root with no partner behind it. A kSingle root therefore gets Delete
  // and Export but neither Start nor the card.
  if (!facts.sendingDisabled && facts.id != -1 && !ownNode && Startable(facts.kind, true)) {
    items.push_back(Start(kStartFromNode));
    items.push_back({kContactCard, QStringLiteral("查看详细资料(&V)"), kCardImage, true});
  }
  return items;
}

}  // namespace HistoryMenus
