/*
 * Takes calls arriving through four interfaces and passes each to a subsystem, to a function in
 * m_window or to m_friendVerify. Subsystems are looked up with Current() at each call and never
 * stored, so one that registers or goes later needs no change here. The object's lifetime is its
 * registration: the constructor registers it for all four interfaces and the destructor takes it
 * back. Group verification messages take two steps, where the result of the filing feeds the
 * announcement.
 */
#include "UpwardCallsRelay.h"

#include "ContactModelCalls.h"
#include "ContactPaneCalls.h"
#include "GroupWindowCalls.h"
#include "IncomingEventCalls.h"
#include "SettingsCalls.h"

namespace {

// Clears the registration only while it still points to this object. If a second relay was created
// before the first is destroyed, Current() is the second one and stays registered. The caller
// names the interface, so the pointer is converted to that base and the addresses compare
// correctly.
template <typename Calls>
void TakeBack(Calls* calls) {
  if (&Calls::Current() == calls) Calls::Register(nullptr);
}

using GroupVerifyKind = IncomingEventCalls::GroupVerifyKind;

}  // namespace

// m_friendVerify is built from the member m_window, because the parameter has been moved from by
// then. This relies on m_window being declared before m_friendVerify in the class. Registration
// comes last, when both members are ready for calls.
UpwardCallsRelay::UpwardCallsRelay(Window window)
    : m_window(std::move(window)), m_friendVerify(m_window.noticeParent) {
  FriendMainWindowCalls::Register(this);
  GroupMainWindowCalls::Register(this);
  MsgBoxMainWindowCalls::Register(this);
  ReadMarkMainWindowCalls::Register(this);
}

// Runs before the members are destroyed, so the interfaces stop pointing here while m_window and
// m_friendVerify still exist.
UpwardCallsRelay::~UpwardCallsRelay() {
  TakeBack<FriendMainWindowCalls>(this);
  TakeBack<GroupMainWindowCalls>(this);
  TakeBack<MsgBoxMainWindowCalls>(this);
  TakeBack<ReadMarkMainWindowCalls>(this);
}

void UpwardCallsRelay::OnFriendVerifyMessage(const FriendVerifyEvent& event) {
  m_friendVerify.Dispatch(event);
}

void UpwardCallsRelay::RefreshContactEntry(std::uint32_t contactId) {
  ContactPaneCalls::Current().RefreshContactEntry(contactId);
}

void UpwardCallsRelay::RemoveContactItem(std::uint32_t contactId) {
  ContactPaneCalls::Current().RemoveContactItem(contactId);
}

void UpwardCallsRelay::RequestSync() {
  // Calling an empty std::function throws, so each function of m_window is tested before its call.
  if (m_window.requestSync) m_window.requestSync();
}

void UpwardCallsRelay::ShowGroupNotice(const QString& text) {
  IncomingEventCalls::Current().ShowGroupNotice(text);
}

void UpwardCallsRelay::ShowGroupCreatedPrompt(std::int32_t localId) {
  GroupWindowCalls::Current().ShowGroupCreatedPrompt(localId);
}

bool UpwardCallsRelay::IsSuperAdmin() {
  // An empty function answers false: without a main window nobody counts as administrator.
  return m_window.isGroupAdministrator && m_window.isGroupAdministrator();
}

void UpwardCallsRelay::UpdateSuperAdminState() {
  if (m_window.loadGroupAdministrators) m_window.loadGroupAdministrators();
}

std::uint32_t UpwardCallsRelay::FindMessageStampTime(std::uint64_t messageId) {
  return ContactModelCalls::Current().FindMessageStampTime(messageId);
}

// A group verification message goes to two different owners, each doing its own part once:
// the group windows file it among the verification records (and refresh an open list), the
// incoming events count it as unread and announce it.
void UpwardCallsRelay::OnGroupInvitation(const GroupVerifyFields& fields, int stored,
                                         std::uint32_t time) {
  // The filing comes first because the incoming events take its result. The number and the kind
  // must name the same case: 31 goes with Invitation, and in the methods below 32 with
  // JoinRequest, 33 with JoinAnswer and 34 with MemberJoined. The group windows get stored as a
  // yes or no, the incoming events the value itself.
  const GroupVerifyFiling filing =
      GroupWindowCalls::Current().FileGroupVerifyMessage(31, fields, time, stored != 0);
  IncomingEventCalls::Current().OnGroupVerifyMessage(GroupVerifyKind::Invitation, fields, stored,
                                                     time, filing);
}

void UpwardCallsRelay::OnGroupJoinRequest(const GroupVerifyFields& fields, int stored,
                                          std::uint32_t time) {
  const GroupVerifyFiling filing =
      GroupWindowCalls::Current().FileGroupVerifyMessage(32, fields, time, stored != 0);
  IncomingEventCalls::Current().OnGroupVerifyMessage(GroupVerifyKind::JoinRequest, fields, stored,
                                                     time, filing);
}

void UpwardCallsRelay::OnGroupJoinAnswer(const GroupVerifyFields& fields, int stored,
                                         std::uint32_t time) {
  const GroupVerifyFiling filing =
      GroupWindowCalls::Current().FileGroupVerifyMessage(33, fields, time, stored != 0);
  IncomingEventCalls::Current().OnGroupVerifyMessage(GroupVerifyKind::JoinAnswer, fields, stored,
                                                     time, filing);
}

void UpwardCallsRelay::OnGroupMemberJoinedNotice(const GroupVerifyFields& fields, int stored,
                                                 std::uint32_t time) {
  const GroupVerifyFiling filing =
      GroupWindowCalls::Current().FileGroupVerifyMessage(34, fields, time, stored != 0);
  IncomingEventCalls::Current().OnGroupVerifyMessage(GroupVerifyKind::MemberJoined, fields, stored,
                                                     time, filing);
}

void UpwardCallsRelay::OpenPersonalSetupPage(int page) {
  SettingsCalls::Current().OpenPersonalSetupPage(page);
}

void UpwardCallsRelay::OpenSystemSetupPage(int page) {
  SettingsCalls::Current().OpenSystemSetupPage(page);
}

void UpwardCallsRelay::SyncMessageBoxItems(std::uint32_t kind, std::uint32_t firstId,
                                           std::uint32_t secondId, std::int64_t sid) {
  IncomingEventCalls::Current().SyncMessageBoxItems(kind, firstId, secondId, sid);
}
