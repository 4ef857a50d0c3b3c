#pragma once
// The contact-group pane as data: the user's contact groups of user.db (table customgroup) in
// their stored order, each with the members the contact cache knows in presence order, and the
// pane's commands on them: remove a member, rename, delete, add members through the picker,
// and create a group. Every command writes the table first, changes the list only when the
// write succeeded, and reports the change to the server (98 for a group it has not confirmed
// yet, 100 for a change, 102 for a deletion). UI thread.

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

#include "contactviews/trees/GroupRows.h"

class CContactStore;
class PaneDialogs;

class CContactGroupList {
 public:
  static constexpr std::size_t kMaxMembers = 199;

  CContactGroupList(CContactStore& store, PaneDialogs& dialogs);

  // Told after a group changed (its id), or the whole list (0).
  void SetChanged(std::function<void(std::int32_t)> changed) { m_changed = std::move(changed); }

  // Every group again from the table (nothing when user.db cannot be read).
  void Build();
  const std::vector<GroupRows>& Groups() const { return m_groups; }
  const GroupRows* FindGroup(std::int32_t id) const;

  // Shows exactly these members (the ones the cache knows) under the group.
  void RefreshMembers(std::int32_t groupId, const std::vector<std::int32_t>& ids);
  // A contact's presence reaches every group that lists it (re-sorted by presence).
  void UpdateContactStatus(const ContactInfo& contact);

  // The commands (the group and member of the caret row).
  bool RemoveMember(std::int32_t groupId, std::int32_t memberId);
  bool Rename(std::int32_t groupId);
  bool Delete(std::int32_t groupId);
  bool AddMembers(std::int32_t groupId);
  // Asks for a name and creates an empty group; its id, or -1.
  std::int32_t NewGroup(std::uint32_t now);
  // Creates an empty group with the name and shows it; its id, or -1.
  std::int32_t CreateNamed(const QString& name, std::uint32_t now);
  // Puts the members of a multi-person conversation into the group beside its members (each
  // person once, at most 199); the group stays bound to the conversation only when the user
  // created it and the group is bound to it. False when nothing was written.
  bool UpdateContactGroupMembers(const std::vector<std::int32_t>& members, std::int32_t groupId,
                                 std::int32_t createId, std::int32_t chatId);

 private:
  // Writes the member list (",a,b,"), keeping the bound conversation or not, tells the
  // server and shows the members; false when the table cannot be written.
  bool StoreMembers(std::int32_t groupId, const QString& text, bool keepChat,
                    const std::vector<std::int32_t>& ids);
  std::vector<ContactInfo> KnownMembers(const std::vector<std::int32_t>& ids) const;
  bool IsOffline();
  void Changed(std::int32_t id);

  CContactStore& m_store;
  PaneDialogs& m_dialogs;
  std::function<void(std::int32_t)> m_changed;
  std::vector<GroupRows> m_groups;
};
