/*
 * Records each call on the group windows as one line under "group windows" and returns a fixed
 * answer, opening nothing. A test that needs other answers registers its own GroupWindowCalls in
 * its place, as GroupCommandsTest does.
 */
#pragma once
// The recording stand-in of the group windows and panes (CallRecorder.h).

#include "CallRecorder.h"
#include "GroupWindowCalls.h"

class GroupWindowStandIn final : public GroupWindowCalls {
 public:
  // No choice reads as a cancelled dialog, after which CreatePublicGroup sends and stores nothing.
  std::optional<GroupCreationChoice> RunCreateGroupDialog(QWidget*) override {
    Record(u"run the group-creation dialog");
    return std::nullopt;
  }
  void AskContactGroupName() override { Record(u"ask for the name of a new contact group"); }
  // The name goes in last, so a "%1" within it stays as it is.
  void AddPublicGroupToList(const PublicGroupInfo& group) override {
    Record(QStringLiteral("show public group %1 (\"%2\")").arg(group.id).arg(group.name));
  }
  HWND CreateGroupChatDlg(const PublicGroupInfo& group) override {
    Record(QStringLiteral("open the chat window of public group %1").arg(group.sid));
    return HWND{};
  }
  bool DismissPublicGroup(std::uint32_t first, std::uint32_t second) override {
    Record(QStringLiteral("remove the dismissed group (%1, %2)").arg(first).arg(second));
    return false;
  }
  void ShowGroupCreatedPrompt(std::int32_t localId) override {
    Record(QStringLiteral("show that public group %1 was created").arg(localId));
  }
  void FileGroupVerifyMessage(std::int32_t type, const GroupVerifyFields& fields,
                              std::uint32_t) override {
    Record(QStringLiteral("file group verification %1 of group %2").arg(type).arg(fields.groupSid));
  }
  // Answers true for every event; in FriendVerifyDispatchTest the incoming events are then asked
  // to show the same verification.
  bool FileFriendVerifyMessage(const FriendVerifyEvent& event) override {
    Record(QStringLiteral("file friend verification %1 of contact %2")
               .arg(event.type)
               .arg(event.contactId));
    return true;
  }
  void OpenGroupCheckList() override { Record(u"open the group verification list"); }

 private:
  static void Record(QStringView what) { CallRecorder::Record(u"group windows", what); }
};
