/*
 * Joins five caller-side interfaces to the subsystems that do the work. Construction puts one
 * object behind all five, each call is then passed straight on, and destruction withdraws the
 * object. Most targets are looked up through Current() at the moment of the call, so no target is
 * cached here. Friend verifications go to a dispatcher the object owns, and three calls go to the
 * main dialog, doing nothing or answering false while it does not exist.
 */
#include "MainWindowUpwardCalls.h"

#include "ContactModelCalls.h"
#include "ContactPaneCalls.h"
#include "FeedCalls.h"
#include "GroupWindowCalls.h"
#include "IncomingEventCalls.h"
#include "KivDlg.h"
#include "SettingsCalls.h"

namespace {

// The type argument must be given at the call: it converts the object to that one interface, so
// the address compared is that of the same base part that was registered. Left to deduction it
// would be the derived class, in which Current is ambiguous among five bases.
template <typename Calls>
void TakeBack(Calls* calls) {
  // Clears the slot only if it still holds this object. Had another object registered itself
  // since, clearing would cut off the newer one.
  if (&Calls::Current() == calls) Calls::Register(nullptr);
}

using GroupVerifyKind = IncomingEventCalls::GroupVerifyKind;

}  // namespace

// Each interface has a slot of its own, so a new base class needs a line here and one in the
// destructor.
MainWindowUpwardCalls::MainWindowUpwardCalls() {
  FeedMainWindowCalls::Register(this);
  FriendMainWindowCalls::Register(this);
  GroupMainWindowCalls::Register(this);
  MsgBoxMainWindowCalls::Register(this);
  ReadMarkMainWindowCalls::Register(this);
}

MainWindowUpwardCalls::~MainWindowUpwardCalls() {
  TakeBack<FeedMainWindowCalls>(this);
  TakeBack<FriendMainWindowCalls>(this);
  TakeBack<GroupMainWindowCalls>(this);
  TakeBack<MsgBoxMainWindowCalls>(this);
  TakeBack<ReadMarkMainWindowCalls>(this);
}

void MainWindowUpwardCalls::OnFeedPublished(std::uint32_t transid, std::uint32_t errcode,
                                            std::int32_t sid) {
  FeedCalls::Current().OnFeedPublished(transid, errcode, sid);
}

void MainWindowUpwardCalls::MarkFeedDeleted(std::int32_t sid) {
  FeedCalls::Current().MarkFeedDeleted(sid);
}

// The error code comes first here and in OnLikeAnswer, but after transid in OnFeedPublished. These
// are plain integers that convert silently, so a swapped pair still compiles.
std::int32_t MainWindowUpwardCalls::OnCommentAnswer(std::uint32_t errcode, std::int32_t commentSid,
                                                    std::uint32_t transid,
                                                    std::int32_t commentTime) {
  return FeedCalls::Current().OnCommentAnswer(errcode, commentSid, transid, commentTime);
}

void MainWindowUpwardCalls::OnLikeAnswer(std::uint32_t errcode, std::uint16_t command,
                                         std::uint32_t transid, std::int32_t sid,
                                         std::int32_t time) {
  FeedCalls::Current().OnLikeAnswer(errcode, command, transid, sid, time);
}

void MainWindowUpwardCalls::ShowMessageBox(const QString& title, const QString& text) {
  FeedCalls::Current().ShowFeedMessageBox(title, text);
}

void MainWindowUpwardCalls::OnFriendVerifyMessage(const FriendVerifyEvent& event) {
  m_friendVerify.Dispatch(event);
}

void MainWindowUpwardCalls::RefreshContactEntry(std::uint32_t contactId) {
  ContactPaneCalls::Current().RefreshContactEntry(contactId);
}

void MainWindowUpwardCalls::RemoveContactItem(std::uint32_t contactId) {
  ContactPaneCalls::Current().RemoveContactItem(contactId);
}

// Nothing is queued: with no dialog the request is dropped and the caller is not told.
void MainWindowUpwardCalls::RequestSync() {
  if (CKivDlg* window = CKivDlg::Instance()) window->RequestSync();
}

void MainWindowUpwardCalls::ShowGroupNotice(const QString& text) {
  IncomingEventCalls::Current().ShowGroupNotice(text);
}

void MainWindowUpwardCalls::ShowGroupCreatedPrompt(std::int32_t localId) {
  GroupWindowCalls::Current().ShowGroupCreatedPrompt(localId);
}

// False also covers the case that there is no dialog, which a caller cannot tell apart from an
// ordinary member.
bool MainWindowUpwardCalls::IsSuperAdmin() {
  const CKivDlg* window = CKivDlg::Instance();
  return window && window->IsGroupAdministrator();
}

void MainWindowUpwardCalls::UpdateSuperAdminState() {
  if (CKivDlg* window = CKivDlg::Instance()) window->LoadPublicGroupAdmins();
}

std::uint32_t MainWindowUpwardCalls::FindMessageStampTime(std::uint64_t messageId) {
  return ContactModelCalls::Current().FindMessageStampTime(messageId);
}

// A group verification message goes to two different owners, each doing its own part once:
// the group windows file it among the verification records (and refresh an open list), the
// incoming events count it as unread and announce it.
void MainWindowUpwardCalls::OnGroupInvitation(const GroupVerifyFields& fields, int stored,
                                              std::uint32_t time) {
  // The number here and the kind in the next call must name the same event: 31 invitation, 32 join
  // request, 33 join answer, 34 member joined. The value of stored goes only to the incoming
  // events, and the filing call comes before the announcing one.
  GroupWindowCalls::Current().FileGroupVerifyMessage(31, fields, time);
  IncomingEventCalls::Current().OnGroupVerifyMessage(GroupVerifyKind::Invitation, fields, stored,
                                                     time);
}

void MainWindowUpwardCalls::OnGroupJoinRequest(const GroupVerifyFields& fields, int stored,
                                               std::uint32_t time) {
  GroupWindowCalls::Current().FileGroupVerifyMessage(32, fields, time);
  IncomingEventCalls::Current().OnGroupVerifyMessage(GroupVerifyKind::JoinRequest, fields, stored,
                                                     time);
}

void MainWindowUpwardCalls::OnGroupJoinAnswer(const GroupVerifyFields& fields, int stored,
                                              std::uint32_t time) {
  GroupWindowCalls::Current().FileGroupVerifyMessage(33, fields, time);
  IncomingEventCalls::Current().OnGroupVerifyMessage(GroupVerifyKind::JoinAnswer, fields, stored,
                                                     time);
}

void MainWindowUpwardCalls::OnGroupMemberJoinedNotice(const GroupVerifyFields& fields, int stored,
                                                      std::uint32_t time) {
  GroupWindowCalls::Current().FileGroupVerifyMessage(34, fields, time);
  IncomingEventCalls::Current().OnGroupVerifyMessage(GroupVerifyKind::MemberJoined, fields, stored,
                                                     time);
}

void MainWindowUpwardCalls::OpenPersonalSetupPage(int page) {
  SettingsCalls::Current().OpenPersonalSetupPage(page);
}

void MainWindowUpwardCalls::OpenSystemSetupPage(int page) {
  SettingsCalls::Current().OpenSystemSetupPage(page);
}

void MainWindowUpwardCalls::SyncMessageBoxItems(std::uint32_t kind, std::uint32_t firstId,
                                                std::uint32_t secondId, std::int64_t sid) {
  IncomingEventCalls::Current().SyncMessageBoxItems(kind, firstId, secondId, sid);
}
