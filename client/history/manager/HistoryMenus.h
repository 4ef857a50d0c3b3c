#pragma once
// The message manager's two context menus as tables of what the selection allows: the record
// list's menu and the tree's menu (for the selected node, not the one under the cursor).
// Pure functions.

#include <QString>

#include <cstdint>
#include <vector>

namespace HistoryMenus {

enum Command {
  kDeleteRange = 42001,       // tree: delete the node's history within a chosen time range
  kDeleteRows = 42002,        // list: delete the selected rows
  kStartFromRow = 43006,      // list: start a conversation from the row
  kStartFromNode = 43007,     // tree: open the conversation of the node
  kExportRows = 43008,        // list: export the listed rows
  kExportSentRecords = 43009,
  kExportNode = 43011,        // tree: export the node's history
  kContactCard = 43021,       // tree: the partner's card
};

struct Item {
  int command = 0;
  QString text;
  int image = -1;  // the owner-drawn menu's image number; -1 none
  bool enabled = true;
  bool operator==(const Item&) const = default;
};

struct ListFacts {
  int nodeKind = 0;         // kind of the selected tree node
  int selectedRows = 0;
  int recordKind = 0;       // kind of the row the menu is for
  bool sendingDisabled = false;
};

struct TreeFacts {
  int kind = 0;
  std::int32_t id = -1;  // -1 a category root
  std::int32_t ownId = 0;
  bool sendingDisabled = false;
};

std::vector<Item> ListMenu(const ListFacts& facts);
std::vector<Item> TreeMenu(const TreeFacts& facts);

}  // namespace HistoryMenus
