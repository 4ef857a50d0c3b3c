#pragma once
// The participants tree of a group or multi-person conversation window and the records its
// items show: one item per person, keyed by id, kept in presence order (and, in a public
// group, by member level inside each presence class). A refill keeps the item and record of
// everybody who stays, deletes the items of those who left and appends the newcomers, then
// restores the order by moving rows; a presence or level change moves the one row it concerns.
// So a change costs what it changes, an item always shows the same person, and the selection
// stays with that person. UI thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "ContactInfo.h"
#include "TreeItemWalk.h"

class CUserList;

class ChatMemberTree {
 public:
  // The tree (not owned) must outlive every call; the records outlive the tree's last paint
  // when the tree goes first.
  explicit ChatMemberTree(CUserList* list);
  ~ChatMemberTree();
  ChatMemberTree(const ChatMemberTree&) = delete;
  ChatMemberTree& operator=(const ChatMemberTree&) = delete;

  // Fills a new record for the id; false leaves the person out.
  using RecordOf = std::function<bool(std::int32_t id, ContactInfo& record)>;
  // The tree shows exactly the people of the ids (an id listed again is passed over), each with
  // the record recordOf gives; the text of an item changes only when its name or signature
  // did.
  void Fill(std::span<const std::int32_t> ids, const RecordOf& recordOf);
  // The person's presence; false when the tree does not show the id.
  bool ApplyPresence(std::int32_t id, std::int32_t state, std::int32_t phoneState);
  // Every person takes the level the function gives (1 owner, 2 administrator, 3 member); only
  // the rows whose level changed move.
  void ApplyLevels(const std::function<std::int32_t(std::int32_t)>& levelOf);

  // The record shown for the id, none when the tree does not show it.
  const ContactInfo* Find(std::int32_t id) const;
  HTREEITEM ItemOf(std::int32_t id) const;
  std::size_t Count() const { return m_rows.size(); }
  // Copies of the shown records, in no particular order.
  std::vector<ContactInfo> Records() const;

 private:
  struct Row {
    std::unique_ptr<ContactInfo> record;
    HTREEITEM item{};
    std::uint64_t fill = 0;  // the last fill that listed the person
  };

  CUserList* m_list;
  std::uint64_t m_fills = 0;
  std::unordered_map<std::int32_t, Row> m_rows;
};
