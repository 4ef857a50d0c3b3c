#pragma once
// The public-group windows as the main window reaches them (GroupWindowCalls): the creation
// dialog, the group-created prompt, and the verification records. It keeps the records for the
// signed-in period, applies the server's results of the user's answers to them
// (GroupVerifyListCalls) and opens and refreshes their list window through GroupCheckListCalls. The program registers it while the main window
// runs; the public-group pane is found while it exists. UI thread.

#include "GroupCheckRecords.h"
#include "GroupVerifyListCalls.h"
#include "GroupWindowCalls.h"

class CPublicGroupList;

class GroupWindows final : public GroupWindowCalls, public GroupVerifyListCalls {
 public:
  GroupWindows();
  ~GroupWindows() override;
  GroupWindows(const GroupWindows&) = delete;
  GroupWindows& operator=(const GroupWindows&) = delete;

  // Registers both interfaces (and takes them back on destruction). The group calls these
  // windows do not answer (contact groups, chat windows, dismissal) go on to the
  // implementation registered before.
  void Register();

  // GroupWindowCalls.
  std::optional<GroupCreationChoice> RunCreateGroupDialog(QWidget* parent) override;
  void ShowGroupCreatedPrompt(std::int32_t localId) override;
  GroupVerifyFiling FileGroupVerifyMessage(std::int32_t type, const GroupVerifyFields& fields,
                                           std::uint32_t time, bool quiet) override;
  bool FileFriendVerifyMessage(const FriendVerifyEvent& event) override;
  void OpenGroupCheckList() override;
  void AskContactGroupName() override { m_previous->AskContactGroupName(); }
  void AddPublicGroupToList(const PublicGroupInfo& group) override;
  HWND CreateGroupChatDlg(const PublicGroupInfo& group) override {
    return m_previous->CreateGroupChatDlg(group);
  }
  bool DismissPublicGroup(std::uint32_t first, std::uint32_t second) override {
    return m_previous->DismissPublicGroup(first, second);
  }
  // GroupVerifyListCalls.
  void HandleCheckResult(std::uint16_t result, std::uint32_t id, std::uint16_t answer) override;

  CGroupCheckRecords& Records() { return m_records; }
  // The public-group pane's list, or null when no pane exists.
  static CPublicGroupList* PublicGroups();

 private:
  GroupWindowCalls* m_previous = &GroupWindowCalls::Current();
  CGroupCheckRecords m_records;
};
