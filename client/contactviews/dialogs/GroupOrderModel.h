#pragma once
// The order of the user's friend groups (table grouping of the main database) or contact
// groups (table customgroup of user.db) as the order dialogs edit it: the groups read in their
// stored order, moved one place up or down or after another group, and saved as the order
// numbers 1, 2, 3 ... in the order shown, with the server told (request 180 for friend
// groups, the contact-group change 100 for contact groups). What differs between the two kinds
// is one row of a table (GroupOrderKindTable). UI thread.

#include <QString>

#include <cstdint>
#include <vector>

enum class GroupOrderKind { FriendGroups, ContactGroups };

// What the two kinds of group order differ in.
struct GroupOrderKindTable {
  GroupOrderKind kind;
  bool mainDatabase;      // the main database, else user.db
  const char16_t* load;   // the groups in their stored order (columns id, name, ...)
  const char16_t* save;   // order number, then the group's row id
  const char* logSource;  // the source name a failed load is logged with
  int paneListType;       // the contact pane that shows the groups
};

const GroupOrderKindTable& GroupOrderKindOf(GroupOrderKind kind);

struct GroupOrderEntry {
  std::int32_t id = 0;   // the group's row id in its table
  std::int32_t sid = 0;  // friend groups: the server's id of the group
  QString name;
};

class GroupOrderModel {
 public:
  explicit GroupOrderModel(GroupOrderKind kind) : m_kind(kind) {}

  GroupOrderKind Kind() const { return m_kind; }
  // Reads the groups in their stored order; false (logged with the kind's source name, the
  // list empty) when the database cannot be read.
  bool Load();
  const std::vector<GroupOrderEntry>& Entries() const { return m_entries; }
  int Count() const { return static_cast<int>(m_entries.size()); }

  bool CanMoveUp(int index) const { return index > 0 && index < Count(); }
  bool CanMoveDown(int index) const { return index >= 0 && index + 1 < Count(); }
  // Moves the group at index after the group at target (-1: before the first group); the
  // moved group's new index. A move onto itself or with an index out of range changes
  // nothing and returns index.
  int MoveAfter(int index, int target);
  // Moves the group at index before the group at target.
  int MoveBefore(int index, int target);

  // Writes the order numbers 1 to n in the order shown (each failed statement is logged and
  // the others still run) and tells the server; false, with nothing written or sent, when the
  // database cannot be opened.
  bool Save() const;

 private:
  void SendFriendGroupOrder() const;
  void SendContactGroupOrder() const;

  GroupOrderKind m_kind;
  std::vector<GroupOrderEntry> m_entries;
};
