/*
 * Runs the group dialogs and files verification records behind the registered group interfaces.
 * Register makes the object reachable and saves the earlier implementation, which gets the calls
 * passed on. A change reported by the records refreshes their list window. The public-group pane
 * is looked up anew for each use, because it can come and go.
 */
#include "contactviews/bridges/GroupWindows.h"

#include "ActiveModalScope.h"
#include "ContactModelCalls.h"
#include "contactviews/bridges/GroupCheckListCalls.h"
#include "contactviews/dialogs/CreateGroupDlg.h"
#include "contactviews/dialogs/GroupInvitePromptDlg.h"
#include "contactviews/panes/PublicGroupList.h"

GroupWindows::GroupWindows() {
  m_records.SetChanged([] { GroupCheckListCalls::Current().RefreshCheckMessages(); });
}

GroupWindows::~GroupWindows() {
  // An implementation registered later stays in place. After a second Register call m_previous is
  // this object, so null is registered instead of a pointer to a destroyed one.
  if (&GroupWindowCalls::Current() == this)
    GroupWindowCalls::Register(m_previous == this ? nullptr : m_previous);
  if (&GroupVerifyListCalls::Current() == this) GroupVerifyListCalls::Register(nullptr);
}

void GroupWindows::Register() {
  // Read before registering: afterwards Current() is this object, and the calls passed on would
  // come back here without end.
  m_previous = &GroupWindowCalls::Current();
  GroupWindowCalls::Register(this);
  GroupVerifyListCalls::Register(this);
}

CPublicGroupList* GroupWindows::PublicGroups() {
  // The registered calls need not be a pane's list; the cast then gives null, which callers take
  // as no pane.
  return dynamic_cast<CPublicGroupList*>(&PublicGroupPaneCalls::Current());
}

std::optional<GroupCreationChoice> GroupWindows::RunCreateGroupDialog(QWidget* parent) {
  CCreateGroupDlg dialog(parent, QString());
  const ActiveModalScope active(&dialog);
  if (dialog.DoModal() != IDOK) return std::nullopt;
  GroupCreationChoice choice;
  choice.name = dialog.Name();
  choice.synopsis = dialog.Synopsis();
  choice.validateType = dialog.ValidationType();
  return choice;
}

void GroupWindows::AddPublicGroupToList(const PublicGroupInfo& group) {
  if (CPublicGroupList* groups = PublicGroups())
    groups->AddGroup(group);
  else
    m_previous->AddPublicGroupToList(group);
}

void GroupWindows::ShowGroupCreatedPrompt(std::int32_t localId) {
  PublicGroupInfo group;
  // Without a pane the prompt still opens, but with the name of a fresh record and an empty
  // addMembers.
  CPublicGroupList* groups = PublicGroups();
  if (groups != nullptr) groups->Records().GetRecord(localId, group);
  std::function<void(std::int32_t)> addMembers;
  if (groups != nullptr)
    addMembers = [](std::int32_t id) {
      // The pane may have gone while the prompt was open.
      if (CPublicGroupList* pane = PublicGroups()) pane->InviteMembers(id);
    };
  auto* prompt = new CGroupInvitePromptDlg(localId, group.name, std::move(addMembers));
  prompt->Create();
  prompt->raise();
}

GroupVerifyFiling GroupWindows::FileGroupVerifyMessage(std::int32_t type,
                                                       const GroupVerifyFields& fields,
                                                       std::uint32_t time, bool quiet) {
  return m_records.File(type, fields, time, quiet, ContactModelCalls::Current().OwnRecord().m_nId);
}

bool GroupWindows::FileFriendVerifyMessage(const FriendVerifyEvent& event) {
  return m_records.FileFriendMessage(event);
}

void GroupWindows::OpenGroupCheckList() {
  GroupCheckListCalls::Current().OpenGroupCheckList();
}

void GroupWindows::HandleCheckResult(std::uint16_t result, std::uint32_t id, std::uint16_t answer) {
  m_records.ApplyAnswerResult(result, id, answer);
}
