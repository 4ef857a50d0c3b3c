#pragma once
// The custom grouping of the organisation pane (pane type 0, display mode 2): the friend
// groups of table grouping as top-level group rows, the default group "我的联系人" first and
// the others in their order, each with the friends (friend table, state 1) that belong to it
// as person rows in presence order; a friend whose group is unknown is under the default
// group. Its menus offer the friend-group commands and, for a friend, "移动联系人至" with the
// groups the friend may move to.
//
// The friend-group answers reach the rows through the pane operations below, once table
// grouping holds the change: a confirmed group is appended, a renamed one takes its name, a
// deleted one's friends go under the default group. UI thread.

#include <QString>

#include <cstdint>
#include <vector>

#include "ContactInfo.h"
#include "contactviews/panes/ContactPaneList.h"

class CUserListDlg;

class FriendGroupList final : public ContactPaneList {
 public:
  static constexpr const char16_t* kDefaultGroupName = u"我的联系人";

  explicit FriendGroupList(CUserListDlg& pane) : m_pane(pane) {}

  void Fill() override;
  PaneMenu Menu() override;
  // Moving the caret friend to a group of the last move sub-menu (35060 + i) and deleting the
  // caret group (35054).
  bool OnCommand(UINT id) override;

  // A contact id that no contact of table contact uses: 5000 above the largest at the first
  // call, one more at each later one.
  std::int32_t NextLocalContactId();
  // Appends the group row of a friend group the table holds (its server id and name); returns
  // the row, or none when a row of that server id exists.
  HTREEITEM InsertFriendGroup(std::int32_t sid, const QString& name);
  // The group row of the server id takes the name; false when there is no such row.
  bool RenameFriendGroup(std::int32_t sid, const QString& name);
  // The group row of the server id goes; its friends go under the default group.
  bool RemoveFriendGroup(std::int32_t sid);
  // Puts a friend's row under the default group (friend group 0).
  void AddContactNode(ContactInfo contact);

  // The group row of a server id (0 the default group), or none.
  HTREEITEM FindGroup(std::int32_t sid) const;

 private:
  // A friend group the move sub-menu offers.
  struct MoveGroup {
    std::int32_t sid = 0;
    QString name{};
  };

  HTREEITEM AppendGroupRow(std::int32_t sid, const QString& name);
  void MoveCaretFriend(std::size_t index);

  CUserListDlg& m_pane;
  std::int32_t m_nextLocalId = -1;
  // The groups of the last move sub-menu, by the position of their item.
  std::vector<MoveGroup> m_moveGroups;
};
