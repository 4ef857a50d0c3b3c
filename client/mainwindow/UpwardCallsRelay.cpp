#include "UpwardCallsRelay.h"

#include "ContactModelCalls.h"
#include "ContactPaneCalls.h"
#include "GroupWindowCalls.h"
#include "IncomingEventCalls.h"
#include "KivDlg.h"
#include "SettingsCalls.h"

namespace {

template <typename Calls>
void TakeBack(Calls* calls) {
  if (&Calls::Current() == calls) Calls::Register(nullptr);
}

using GroupVerifyKind = IncomingEventCalls::GroupVerifyKind;

}  // namespace

UpwardCallsRelay::UpwardCallsRelay() {
  FriendMainWindowCalls::Register(this);
  GroupMainWindowCalls::Register(this);
  MsgBoxMainWindowCalls::Register(this);
  ReadMarkMainWindowCalls::Register(this);
}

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
  if (CKivDlg* window = CKivDlg::Instance()) window->RequestSync();
}

void UpwardCallsRelay::ShowGroupNotice(const QString& text) {
  IncomingEventCalls::Current().ShowGroupNotice(text);
}

void UpwardCallsRelay::ShowGroupCreatedPrompt(std::int32_t localId) {
  GroupWindowCalls::Current().ShowGroupCreatedPrompt(localId);
}

bool UpwardCallsRelay::IsSuperAdmin() {
  const CKivDlg* window = CKivDlg::Instance();
  return window && window->IsGroupAdministrator();
}

void UpwardCallsRelay::UpdateSuperAdminState() {
  if (CKivDlg* window = CKivDlg::Instance()) window->LoadPublicGroupAdmins();
}

std::uint32_t UpwardCallsRelay::FindMessageStampTime(std::uint64_t messageId) {
  return ContactModelCalls::Current().FindMessageStampTime(messageId);
}

// A group verification message goes to two different owners, each doing its own part once:
// the group windows file it among the verification records (and refresh an open list), the
// incoming events count it as unread and announce it.
void UpwardCallsRelay::OnGroupInvitation(const GroupVerifyFields& fields, int stored,
                                         std::uint32_t time) {
  GroupWindowCalls::Current().FileGroupVerifyMessage(31, fields, time);
  IncomingEventCalls::Current().OnGroupVerifyMessage(GroupVerifyKind::Invitation, fields, stored,
                                                     time);
}

void UpwardCallsRelay::OnGroupJoinRequest(const GroupVerifyFields& fields, int stored,
                                          std::uint32_t time) {
  GroupWindowCalls::Current().FileGroupVerifyMessage(32, fields, time);
  IncomingEventCalls::Current().OnGroupVerifyMessage(GroupVerifyKind::JoinRequest, fields, stored,
                                                     time);
}

void UpwardCallsRelay::OnGroupJoinAnswer(const GroupVerifyFields& fields, int stored,
                                         std::uint32_t time) {
  GroupWindowCalls::Current().FileGroupVerifyMessage(33, fields, time);
  IncomingEventCalls::Current().OnGroupVerifyMessage(GroupVerifyKind::JoinAnswer, fields, stored,
                                                     time);
}

void UpwardCallsRelay::OnGroupMemberJoinedNotice(const GroupVerifyFields& fields, int stored,
                                                 std::uint32_t time) {
  GroupWindowCalls::Current().FileGroupVerifyMessage(34, fields, time);
  IncomingEventCalls::Current().OnGroupVerifyMessage(GroupVerifyKind::MemberJoined, fields, stored,
                                                     time);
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
