#pragma once
// What the group commands of the main window ask of the group windows and panes above it: the
// group-creation dialog, the contact-group pane's creation of a contact group, the public-group
// pane's record of a new group, the chat window of a public group, the pane's removal of a
// dismissed group, the group-created prompt and the verification records and list. Registered
// by the contact model and panes when they exist (UpwardCalls.h). UI thread.

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "FriendMainWindowCalls.h"
#include "GroupVerifyFields.h"
#include "PublicGroupInfo.h"
#include "UpwardCalls.h"
#include "WinTypes.h"

class QWidget;

// What the user chose in the group-creation dialog.
struct GroupCreationChoice {
  QString name;
  QString synopsis;
  std::uint16_t validateType = 0;  // the group type chosen
  std::vector<std::uint32_t> members;
};

class GroupWindowCalls : public UpwardCalls<GroupWindowCalls> {
 public:
  // Runs the group-creation dialog modally over parent with an empty name; nothing when the
  // user cancelled it. While it runs the group answers find it as the creating dialog.
  virtual std::optional<GroupCreationChoice> RunCreateGroupDialog(QWidget* /*parent*/) {
    return std::nullopt;
  }
  // The contact-group pane asks for the name of a new contact group and creates it (it tells
  // the user when not signed in).
  virtual void AskContactGroupName() {}
  // The public-group pane shows the group and keeps its record under its local id.
  virtual void AddPublicGroupToList(const PublicGroupInfo& /*group*/) {}
  // Creates the chat window of a public group (desktop as parent), shown with the focus in its
  // input; the null handle when the group cannot be set up.
  virtual HWND CreateGroupChatDlg(const PublicGroupInfo& /*group*/) { return HWND{}; }
  // The public-group pane removes a dismissed group; false without the pane.
  virtual bool DismissPublicGroup(std::uint32_t /*first*/, std::uint32_t /*second*/) {
    return false;
  }
  // The prompt that the public group of the local id was created, with its "添加成员".
  virtual void ShowGroupCreatedPrompt(std::int32_t /*localId*/) {}
  // Files a received group verification message of the type (31 invitation, 32 join
  // request, 33 answered request, 34 joined member) among the verification records, counted
  // unless quiet (a replay); what it left (nothing while nobody keeps the records).
  virtual GroupVerifyFiling FileGroupVerifyMessage(std::int32_t /*type*/,
                                                   const GroupVerifyFields& /*fields*/,
                                                   std::uint32_t /*time*/, bool /*quiet*/) {
    return {};
  }
  // Files a friend verification message among the verification records (counted unread, kept
  // in friend_request.db); false when the same contact's event of that type and time is
  // there already, or nobody keeps the records.
  virtual bool FileFriendVerifyMessage(const FriendVerifyEvent& /*event*/) { return false; }
  // The verification list, brought forward or opened.
  virtual void OpenGroupCheckList() {}
};
