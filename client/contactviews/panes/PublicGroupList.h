#pragma once
// The public-groups pane as data: every public group the signed-in user belongs to with the
// members the contact cache knows (presence order; masters, administrators, members within a
// presence), the records and busy marks of the groups, and the operations the user starts on
// a group from the pane, the chat window or the group dialogs: invite, change, quit, dismiss,
// remove a member, hand the master role over, revoke and grant administrator rights.
//
// Every operation checks that the user is online, that no request about the group is
// outstanding ("上次操作尚未返回！") and that the server has created the group, asks where the
// user gives something up, checks the user's role, sends its one request, marks the group
// busy until the answer (PublicGroupPaneCalls::MarkGroupIdle), writes the change into table
// publicgroup with update_time 0 and updates the list, the group's chat window and the group
// administration window. The server checks every right again. The list registers itself as
// the public-group pane of the answer routines and of the recent list's group names while it
// lives. UI thread.

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

#include "PublicGroupInfo.h"
#include "PublicGroupPaneCalls.h"
#include "PublicGroupRecords.h"
#include "contactviews/trees/ContactListCalls.h"
#include "contactviews/trees/GroupRows.h"

class ContactPaneHost;
class CContactStore;
class CRecentList;
class PaneDialogs;

class CPublicGroupList final : public PublicGroupPaneCalls, public ContactListCalls {
 public:
  static constexpr std::size_t kMaxMembers = 1000;
  static constexpr std::size_t kMaxAdministrators = 5;
  static constexpr std::uint32_t kFirstGroupNumber = 10000;

  CPublicGroupList(CContactStore& store, PaneDialogs& dialogs);
  ~CPublicGroupList() override;
  CPublicGroupList(const CPublicGroupList&) = delete;
  CPublicGroupList& operator=(const CPublicGroupList&) = delete;

  // The recent list loses the entry of a group the user leaves (may be null).
  void SetRecentList(CRecentList* recent) { m_recent = recent; }
  // The main window group conversations open in (may be null).
  void SetHost(ContactPaneHost* host) { m_host = host; }
  // Told after a group changed (its local id), or the whole list (0).
  void SetChanged(std::function<void(std::int32_t)> changed) { m_changed = std::move(changed); }

  // The whole list again from table publicgroup: the groups in force with a server id whose
  // members include the user, each idle.
  void Build();
  // A group with its members at the end (none when its member list is empty).
  void AddGroup(const PublicGroupInfo& group);
  // An existing group's name, the user's level and its members from the row.
  void RefreshGroup(const PublicGroupInfo& group);
  // The group leaves the list and the recent list; its stored record stays.
  void RemoveGroup(std::int32_t localId);
  void RenameGroup(std::int32_t localId, const QString& name);
  // A contact's presence reaches every group that lists it (re-sorted by presence).
  void UpdateContactStatus(const ContactInfo& contact);

  const std::vector<GroupRows>& Groups() const { return m_groups; }
  const GroupRows* FindGroup(std::int32_t localId) const;
  CPublicGroupRecords& Records() { return m_records; }
  // The user's level in the group of that number from its row (3 without a row).
  std::int32_t GetOwnGroupLevel(std::uint32_t sid, PublicGroupInfo& group) const;

  // The operations (a local id and member id name the group and member).
  bool InviteMembers(std::int32_t localId);
  bool ModifyGroup(std::int32_t localId, std::uint16_t validateType, const QString& name,
                   const QString& synopsis);
  bool QuitGroup(std::int32_t localId);
  // The group's data window from its row (read-only unless the user owns or administers it),
  // or its open one brought forward; false when the group has no row.
  bool ShowGroupData(std::int32_t localId);
  // fromAdminWindow: the group administration window asks (the server checks its right).
  bool DismissGroup(std::int32_t localId, bool fromAdminWindow);
  // The administration window dismisses a group the user belongs to: as above, with the
  // prompts shown over that window.
  bool DismissGroupFromAdminWindow(std::int32_t localId, PaneDialogs& prompts);
  bool RemoveMember(std::int32_t localId, std::int32_t memberId);
  bool TransferMaster(std::int32_t localId, std::int32_t memberId);
  bool RevokeAdmin(std::int32_t localId, std::int32_t memberId);
  bool SetAdmin(std::int32_t localId, std::int32_t memberId);
  // Opens the group's conversation (with the file chooser when sendFile).
  bool OpenChat(std::int32_t localId, bool sendFile);
  // Files and folders for the group's conversation: only while the user is online and a
  // member of a created group with members; the group's window sends them.
  void SendFiles(std::int32_t localId, const std::vector<QString>& files,
                 const std::vector<QString>& folders);

  // PublicGroupPaneCalls: what the answer routines ask of the pane.
  bool HasPaneItem(std::int32_t localId) override { return FindGroup(localId) != nullptr; }
  void RemovePaneItem(std::int32_t localId) override { RemoveGroup(localId); }
  void RelabelPaneItem(std::int32_t localId, const QString& name) override {
    RenameGroup(localId, name);
  }
  bool GetPaneRecord(std::int32_t localId, PublicGroupInfo& record) override {
    return m_records.GetRecord(localId, record);
  }
  void StorePaneRecord(std::int32_t localId, const PublicGroupInfo& record) override {
    m_records.SetRecord(localId, record);
  }
  void ForgetPaneRecord(std::int32_t localId) override { m_records.Remove(localId); }
  void AddPublicGroupToList(const PublicGroupInfo& record) override { AddGroup(record); }
  void AddPublicGroupMembersToList(const PublicGroupInfo& record) override { RefreshGroup(record); }
  void MarkGroupIdle(std::int32_t localId) override { m_records.MarkIdle(localId); }

  // ContactListCalls: the recent list names group entries by the groups shown here.
  QString PublicGroupName(std::int32_t sid) override;

 private:
  // The checks every operation starts with; the group's row when it may go on.
  bool CheckLoggedIn(std::int32_t localId);
  bool ResolveGroup(std::int32_t localId, PublicGroupInfo& row);
  bool ResolveMember(std::int32_t localId, std::int32_t memberId, PublicGroupInfo& row);
  // The members of a row the cache knows, with their levels, in presence order.
  std::vector<ContactInfo> KnownMembers(const PublicGroupInfo& row) const;
  std::int32_t OwnId() const;
  void Changed(std::int32_t localId);
  // Sent: the group is busy and its record stored (as it was before the edit, for a refusal).
  void Sent(const PublicGroupInfo& before, const PublicGroupInfo& after);
  // The group is gone for the user: out of the list, its chat window closed.
  void Gone(const PublicGroupInfo& row);

  CContactStore& m_store;
  PaneDialogs* m_pPrompts;  // the pane's, or the administration window's while it dismisses
  CRecentList* m_recent = nullptr;
  ContactPaneHost* m_host = nullptr;
  std::function<void(std::int32_t)> m_changed;
  std::vector<GroupRows> m_groups;
  CPublicGroupRecords m_records;
};
