// DispatchRequest and the request table through which every request of a signed-in client
// reaches its family.

#include "RequestDispatch.h"

#include <array>
#include <type_traits>

#include "AppReader.h"
#include "RequestFamilies.h"

namespace {

// A family's routine takes the request, or for the application channel its reader.
template <class Member>
struct RoutineOf;
// Takes a pointer to a member function apart into its class and its request type. Request is
// deduced with its const, so it becomes either AppReader or const InboundPacket. A routine with
// another return type or parameter list, or a const member function, matches only the undefined
// primary template, and its route then fails to compile.
template <class Family, class Request>
struct RoutineOf<void (Family::*)(ServiceHub&, std::uint32_t, Request&)> {
  using FamilyType = Family;
  // Decided by the routine's own signature, so a route need not say which kind it is. Changing a
  // routine's parameter from the packet to AppReader& switches its call without an edit to the
  // table.
  static constexpr bool kReadsChannel = std::is_same_v<Request, AppReader>;
};

// Turns a member function into a plain function with one common signature, so that routines of
// unrelated classes fit into one table. The member is a template argument, fixed at compile time:
// each routine gets its own instance and nothing has to be stored beside the function pointer.
template <auto Member>
void Call(RequestFamilies& families, ServiceHub& hub, std::uint32_t senderId,
          const InboundPacket& request) {
  using Routine = RoutineOf<decltype(Member)>;
  // The class comes from the member pointer's type. For a routine inherited from a base class that
  // type names the base, even when written as &Derived::Routine, so the lookup would ask for the
  // base and not for the derived family.
  auto& family = families.Get<typename Routine::FamilyType>();
  // Must be if constexpr: a plain if would compile both calls for every routine, although each
  // routine accepts only one of the two argument types.
  if constexpr (Routine::kReadsChannel) {
    // A named object is needed because the routine takes a non-const reference, which cannot bind
    // to a temporary. It lasts only for this call, so a routine must not keep a reference to it.
    AppReader reader(request);
    (family.*Member)(hub, senderId, reader);
  } else {
    (family.*Member)(hub, senderId, request);
  }
}

// A new request needs one line here, at the place its command number gives it, not beside the
// other routes of its family. Several commands may share a routine: the three CMDG_DATA_LINE_FILE
// commands all lead to RelayDataLine, which can still tell them apart by the Command() of the
// request it receives. The array is built at compile time and its size follows from the entries.
constexpr auto kRoutes = std::to_array<RequestRoute>({
    {CMDG_CONTACT_LIST_REQUEST, Call<&PresenceService::OnContactListRequest>},
    {CMDG_CONTACT_UPDATE, Call<&PresenceService::SaveProfile>},
    {CMDG_PRESENCE_LIST_REQUEST, Call<&PresenceService::SendPresenceList>},
    {CMDG_PRESENCE, Call<&PresenceService::OnPresence>},
    {CMDG_BROADCAST, Call<&ChatRelay::RelayBroadcast>},
    {CMDG_MULTICHAT_INVITE, Call<&ConversationRelay::Invite>},
    {CMDG_MULTICHAT_LEAVE, Call<&ConversationRelay::Leave>},
    {CMDG_FILE_REQUEST, Call<&TransferRelay::RelayOffer>},
    {CMDG_FILE_CANCEL, Call<&TransferRelay::RelayAnswer>},
    {CMDG_FILE_ACCEPT, Call<&TransferRelay::RelayAnswer>},
    {CMDG_FILE_NOTICE, Call<&TransferRelay::RelayNotice>},
    {CMDG_AVATAR_UPLOAD, Call<&AvatarUploads::OnUpload>},
    {CMDG_OFFLINE_FILE, Call<&TransferRelay::RelayOfflineFile>},
    {CMDG_OFFLINE_FILE_NOTICE, Call<&TransferRelay::RelayNotice>},
    {CMDG_WINDOW_SHAKE, Call<&NoticeRelay::RelayWindowShake>},
    {CMDG_FOLDER_REQUEST, Call<&TransferRelay::RelayOffer>},
    {CMDG_FOLDER_CANCEL, Call<&TransferRelay::RelayAnswer>},
    {CMDG_FOLDER_ACCEPT, Call<&TransferRelay::RelayAnswer>},
    {CMDG_FOLDER_NOTICE, Call<&TransferRelay::RelayNotice>},
    {CMDG_SEND_RESTRICTIONS_REQUEST, Call<&RestrictionService::SendRestrictions>},
    {CMDG_FLAGGED_IDS_REQUEST, Call<&RestrictionService::SendMarkedContacts>},
    {CMDG_TIME_WINDOW_REQUEST, Call<&RestrictionService::SendTimeWindow>},
    {CMDG_SIGNAL_REQUEST, Call<&RestrictionService::SendSignal>},
    {CMDG_CONTACT_IDS_REQUEST, Call<&PresenceService::SendContactIds>},
    {CMDG_CHAT, Call<&ChatRelay::RelayChat>},
    {CMDG_MAIL_DOMAINS_REQUEST, Call<&TerminalService::SendMailDomains>},
    {CMDG_TERMINALS_REQUEST, Call<&TerminalService::SendTerminals>},
    {CMDG_TERMINAL_LOGOFF, Call<&TerminalService::OnTerminalLogoff>},
    {CMDG_CUSTOM_GROUP_ADD, Call<&GroupService::AddContactGroup>},
    {CMDG_CUSTOM_GROUP_UPDATE, Call<&GroupService::UpdateContactGroups>},
    {CMDG_CUSTOM_GROUP_DELETE, Call<&GroupService::DeleteContactGroups>},
    {CMDG_CUSTOM_GROUPS_REQUEST, Call<&GroupService::SendContactGroups>},
    {CMDG_FILE_TO_OFFLINE, Call<&TransferRelay::RelayAnswer>},
    {CMDG_BIG_AVATAR_UPLOAD, Call<&AvatarUploads::OnUpload>},
    {CMDG_PUBLIC_GROUPS_REQUEST, Call<&GroupService::SendGroupList>},
    {CMDG_GROUP_CREATE, Call<&GroupService::CreateGroup>},
    {CMDG_GROUP_MODIFY, Call<&GroupService::ModifyGroup>},
    {CMDG_GROUP_DISMISS, Call<&GroupService::DismissGroup>},
    {CMDG_GROUP_INVITE, Call<&GroupService::InviteMembers>},
    {CMDG_GROUP_REMOVE, Call<&GroupService::RemoveMembers>},
    {CMDG_GROUP_SET_LEVEL, Call<&GroupService::SetMemberLevel>},
    {CMDG_GROUP_ADMINS_REQUEST, Call<&SuperAdminService::SendAdmins>},
    {CMDG_VOICE_INVITE, Call<&CallRelay::RelayInvite>},
    {CMDG_VOICE_CONTROL, Call<&CallRelay::RelayControl>},
    {CMDG_CONFERENCE_REQUEST, Call<&CallRelay::RelayRequest>},
    {CMDG_CONFERENCE_CREATE, Call<&CallRelay::CreateMeeting>},
    {CMDG_CONFERENCE_MEMBERS, Call<&CallRelay::InviteMembers>},
    {CMDG_CONFERENCE_JOIN, Call<&CallRelay::RelayJoin>},
    {CMDG_CONFERENCE_UPDATE, Call<&CallRelay::UpdateMembers>},
    {CMDG_CONFERENCE_END, Call<&CallRelay::RemoveMember>},
    {CMDG_NO_HINT_CHANGE, Call<&SettingsService::OnNoHintChange>},
    {CMDG_NO_HINT_REQUEST, Call<&SettingsService::SendNoHintList>},
    {CMDG_PERSONAL_SETTINGS, Call<&SettingsService::OnSettingsChange>},
    {CMDG_PERSONAL_SETTINGS_REQUEST, Call<&SettingsService::SendSettingsList>},
    {CMDG_FRIEND_GROUPS_REQUEST, Call<&FriendService::OnGroupList>},
    {CMDG_FRIEND_GROUP_ADD, Call<&FriendService::OnAddGroup>},
    {CMDG_FRIEND_GROUP_UPDATE, Call<&FriendService::OnUpdateGroups>},
    {CMDG_FRIEND_GROUP_DELETE, Call<&FriendService::OnDeleteGroups>},
    {CMDG_FRIEND_MOVE, Call<&FriendService::OnMove>},
    {CMDG_FRIEND_SYNC_REQUEST, Call<&FriendService::OnFriendList>},
    {CMDG_FRIEND_REQUEST, Call<&FriendService::OnFriendRequest>},
    {CMDG_FRIEND_REPLY, Call<&FriendService::OnAnswer>},
    {CMDG_FRIEND_DELETE, Call<&FriendService::OnDelete>},
    {CMDG_ORG_SETTINGS_REQUEST, Call<&SettingsService::SendOrgConfig>},
    {CMDG_CONTACT_SEARCH, Call<&FriendService::OnValidateQuery>},
    {CMDG_MESSAGES_SINCE, Call<&ChatRelay::SendMissed>},
    {CMDG_READ_MARKS, Call<&NoticeRelay::RelayReadMarks>},
    {CMDG_REMOTE_ASSIST_REQUEST, Call<&TransferRelay::RelayAssistRequest>},
    {CMDG_REMOTE_ASSIST_REPLY, Call<&TransferRelay::RelayAssistReply>},
    {CMDG_DATA_LINE_FILE_1, Call<&NoticeRelay::RelayDataLine>},
    {CMDG_DATA_LINE_FILE_2, Call<&NoticeRelay::RelayDataLine>},
    {CMDG_DATA_LINE_FILE_3, Call<&NoticeRelay::RelayDataLine>},
    {CMDG_GROUP_FIND, Call<&GroupService::FindGroups>},
    {CMDG_GROUP_JOIN, Call<&GroupService::AskToJoin>},
    {CMDG_GROUP_VERIFY_REPLY, Call<&GroupService::AnswerRequest>},
    {CMDG_VISITOR_DETAILS_REQUEST, Call<&VisitorDesk::OnDetailsRequest>},
    {CMDG_VISITOR_REMARK, Call<&VisitorDesk::OnRemark>},
    {CMDG_PENDING_VISITORS_REQUEST, Call<&VisitorDesk::SendWaitingCount>},
    {CMDG_VISITOR_TRANSFER, Call<&VisitorDesk::OnTransfer>},
    {CMDG_VISITOR_SESSION_LIST, Call<&VisitorDesk::OnSessionList>},
    {CMDG_REPLY_ADD, Call<&ReplyService::OnAddReply>},
    {CMDG_REPLY_MODIFY, Call<&ReplyService::OnModifyReplies>},
    {CMDG_PRIVATE_REPLIES_REQUEST, Call<&ReplyService::SendOwnReplies>},
    {CMDG_PUBLIC_REPLIES_REQUEST, Call<&ReplyService::SendPublicReplies>},
    {CMDG_PUBLIC_FILES_REQUEST, Call<&ReplyService::SendPublicFiles>},
    {CMDG_VISITOR_CHAT, Call<&VisitorDesk::OnStaffMessage>},
    {CMDG_CHANGE_PASSWORD, Call<&PasswordService::OnChange>},
    {CMDG_VISITOR_MESSAGES_REQUEST, Call<&VisitorDesk::OnPageRequest>},
    {CMDG_VISITOR_OFFLINE_FILE, Call<&VisitorDesk::OnOfflineFile>},
    {CMDG_FEED_PUBLISH, Call<&FeedService::Publish>},
    {CMDG_FEED_DELETE, Call<&FeedService::DeletePost>},
    {CMDG_FEED_LIST_REQUEST, Call<&FeedService::List>},
    {CMDG_FEED_DETAILS_REQUEST, Call<&FeedService::Details>},
    {CMDG_FEED_COMMENT, Call<&FeedService::AddComment>},
    {CMDG_FEED_LIKE, Call<&FeedService::Like>},
    {CMDG_FEED_NOTICE_LIST_REQUEST, Call<&FeedService::NoticeList>},
    {CMDG_FEED_NOTICE_DETAILS_REQUEST, Call<&FeedService::NoticeDetails>},
    {CMDG_FEED_UPDATE_QUERY, Call<&FeedService::UpdateCheck>},
    {CMDG_FEED_REMOVE_COMMENT, Call<&FeedService::RemoveComment>},
    {CMDG_VOTE_CREATE, Call<&VoteService::NewVote>},
    {CMDG_VOTE_CAST, Call<&VoteService::Cast>},
    {CMDG_VOTE_DELETE, Call<&VoteService::Delete>},
    {CMDG_VOTE_COMMENT, Call<&VoteService::AddComment>},
});

// Runs during compilation, so a route in the wrong place or a second route for the same command
// stops the build instead of misrouting requests at run time.
static_assert(SortedByCommandOnce(std::span<const RequestRoute>(kRoutes)),
              "the request table is sorted, each command once");

// Commands deliberately left without a route, each with the reason. DispatchRequest does not
// consult this list: for CMDG_ACK it returns false, just as for an unknown number. When one of
// these gets a route, its line here should go, since the assertion above covers only the routes.
constexpr auto kIgnored = std::to_array<IgnoredCommand>({
    {CMDG_ACK, "acknowledgements are taken by the session"},
    {CMDG_LOGIN, "a sign-in is read by the login server before any session exists"},
    {CMDG_LOGOFF, "the log-off ends the session, which takes it itself"},
    {CMDG_HEARTBEAT, "the heartbeat only keeps the session alive; the session takes it"},
    {CMDG_VERSION_QUERY, "asked of the route server"},
    {CMDG_QR_LOCATE, "asked of the route server"},
    {CMDG_QR_LOGIN, "a sign-in is read by the login server before any session exists"},
    {CMDG_ROUTE_QUERY, "asked of the route server"},
    {CMDG_QR_CODE_REQUEST, "asked of the QR server"},
    {CMDG_QR_STOP, "asked of the QR server"},
});

}  // namespace

// The span points into a constant with static storage, so it stays valid for the whole run and
// callers may keep it.
std::span<const RequestRoute> RequestRoutes() {
  return kRoutes;
}

std::span<const IgnoredCommand> IgnoredRequests() {
  return kIgnored;
}

// Looks a routine up without running it; the result is null for a command that has no route, so
// test it before calling.
RequestRoutine FindRequestRoutine(CommandNumber command) {
  return FindRoutine<RequestRoutine>(kRoutes, command);
}

// The result tells only whether a route exists. Routines return nothing, so a request that its
// family refuses or cannot read still gives true. The sender's id comes from the caller and is not
// read from the request here.
bool DispatchRequest(RequestFamilies& families, ServiceHub& hub, std::uint32_t senderId,
                     const InboundPacket& request) {
  const RequestRoutine routine = FindRequestRoutine(request.Command());
  if (routine == nullptr) return false;
  // For CMDG_REPLY_ADD this is Call<&ReplyService::OnAddReply>, which fetches the ReplyService
  // from families and passes on the hub, the sender and the packet. The routine runs before this
  // function returns, so families, hub and request need to live only that long unless a routine
  // keeps a reference.
  routine(families, hub, senderId, request);
  return true;
}
