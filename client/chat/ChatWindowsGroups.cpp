// The public groups' windows as the group routines reach them (GroupChatWindowCalls): each
// call goes to the live windows of the group with the server id, none when it has none.

#include "ChatDlg.h"
#include "ChatWindowsForMainWindow.h"

// Looks up the windows of one public group and hands each group event on to them. The lookup walks
// m_windows, tests the conversation kind before it reads the group fields, and leaves out windows
// that are already closing. It returns a separate vector, so the loops below never iterate over
// m_windows itself and an entry may leave the map while a window handles its call. With no match
// the vector is empty and the call does nothing.
std::vector<CChatDlg*> ChatWindowsForMainWindow::GroupWindowsOf(std::uint32_t sid) const {
  std::vector<CChatDlg*> found;
  for (const auto& [handle, dialog] : m_windows) {
    const ChatConversation& chat = dialog->Conversation();
    if (!dialog->IsClosing() && chat.Kind() == ChatKind::PublicGroup &&
        chat.GroupFields().id == sid)
      found.push_back(dialog);
  }
  return found;
}

void ChatWindowsForMainWindow::RefreshGroupInfo(std::uint32_t sid, const PublicGroupInfo& record) {
  for (CChatDlg* dialog : GroupWindowsOf(sid))
    dialog->RefreshGroupInfo(record);
}

void ChatWindowsForMainWindow::OnGroupRenamed(std::uint32_t sid, const QString& name) {
  for (CChatDlg* dialog : GroupWindowsOf(sid))
    dialog->OnGroupRenamed(name);
}

void ChatWindowsForMainWindow::OnGroupMembersChanged(std::uint32_t sid,
                                                     const std::vector<std::uint32_t>& ids) {
  // The ids are converted once for all the windows. The dialogs take signed ids, so a value above
  // 2147483647 turns negative: 4294967295 arrives as -1.
  const std::vector<std::int32_t> members(ids.begin(), ids.end());
  for (CChatDlg* dialog : GroupWindowsOf(sid))
    dialog->OnGroupMembersChanged(members);
}

void ChatWindowsForMainWindow::OnMemberRemoved(std::uint32_t sid, std::int32_t memberId) {
  for (CChatDlg* dialog : GroupWindowsOf(sid))
    dialog->OnMemberRemoved(memberId);
}

void ChatWindowsForMainWindow::OnOwnerTransferred(std::uint32_t sid, std::int32_t ownerId) {
  for (CChatDlg* dialog : GroupWindowsOf(sid))
    dialog->OnOwnerTransferred(ownerId);
}

void ChatWindowsForMainWindow::OnAdminRevoked(std::uint32_t sid, std::int32_t memberId) {
  for (CChatDlg* dialog : GroupWindowsOf(sid))
    dialog->OnAdminRevoked(memberId);
}

void ChatWindowsForMainWindow::OnAdminGranted(std::uint32_t sid, std::int32_t memberId) {
  for (CChatDlg* dialog : GroupWindowsOf(sid))
    dialog->OnAdminGranted(memberId);
}

void ChatWindowsForMainWindow::CloseForGroupGone(std::uint32_t sid) {
  for (CChatDlg* dialog : GroupWindowsOf(sid))
    dialog->CloseForGroupGone();
}

void ChatWindowsForMainWindow::SetGroupAdminButton(std::uint32_t sid) {
  for (CChatDlg* dialog : GroupWindowsOf(sid))
    dialog->SetGroupAdminButton();
}

// The record names its own group here, so its sid must be filled in before the call.
void ChatWindowsForMainWindow::RefreshGroupChatWindow(const PublicGroupInfo& record) {
  RefreshGroupInfo(record.sid, record);
}
