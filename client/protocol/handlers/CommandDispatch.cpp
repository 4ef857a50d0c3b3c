// DispatchCommand and the command table through which every received packet or
// reassembled message reaches its routine, on the process thread.

#include "CommandDispatch.h"

#include <array>

#include "AppChannel.h"
#include "ByteOrder.h"
#include "CommandHandlers.h"
#include "ConnectionMessages.h"
#include "Log.h"
#include "PacketCommands.h"
#include "PacketRelays.h"
#include "PostQueue.h"
#include "SignInValues.h"
#include "SystemNotice.h"
#include "TipMessage.h"

using namespace CommandHandlers;

namespace {

// The u32 at offset 16 of an answer; nothing (logged) when the packet is too short for it.
std::optional<std::uint32_t> ResultAt16(const InboundPacket& message) {
  // The value occupies bytes 16 to 19, so 20 bytes is the smallest size that holds it; with 19 the
  // load below would read one byte past the packet.
  if (message.Size() < 20) {
    LogError(__FILE__, __LINE__, u"answer %u too short (%u bytes)\r\n", message.Command(),
             static_cast<std::uint32_t>(message.Size()));
    return std::nullopt;
  }
  // The offset counts from the start of the packet, not from its body, and the value is
  // big-endian.
  return LoadU32BE(message.Data() + 16);
}

// Neither the packet nor any state is touched. Without its row in kRoutes the command would be
// ignored silently; with it, each arrival leaves a log line.
void OnRetiredContactUpdate(const InboundPacket& /*message*/, int /*origin*/) {
  LogError(__FILE__, __LINE__, u"CMDG_CONTACT_UPDATE 已停用\r\n");
}

void OnContactUpdateAnswer(const InboundPacket& message, int /*origin*/) {
  // Comparing the optional with 1u holds only when a value is present and equals 1. An answer too
  // short therefore shows no tip, just the log line of ResultAt16, and every other result passes
  // silently.
  if (ResultAt16(message) == 1u) PostTip(QStringLiteral("个人信息更新失败！"));
}

// The outer test asks whether a result was read, not whether it is nonzero. This matters because
// kPasswordChanged is 0: a success still enters the block, while a packet too short skips both
// branches and the user is told nothing.
void OnChangePasswordAnswer(const InboundPacket& message, int /*origin*/) {
  // Only the success code signs the user off; 1 and every unknown code are failures.
  if (const auto result = ResultAt16(message)) {
    if (*result == kPasswordChanged) {
      // The string is handed over with its ownership, so nothing here may keep a pointer to it
      // after the call.
      PostToWindow(GetMainWindowHandle(), kMsgForcedOffline, 0,
                   std::make_unique<QString>(QStringLiteral("密码修改成功，请重新登录！")));
    } else {
      PostTip(QStringLiteral("密码修改失败！"));
    }
  }
}

// The arrival of the command is the whole message: the packet is not read, and a constant tells
// the window what happened.
void OnSignal(const InboundPacket& /*message*/, int /*origin*/) {
  PostToWindow(GetMainWindowHandle(), kMsgServerNotice, kNoticeSignal, 0);
}

void OnResync(const InboundPacket& /*message*/, int /*origin*/) {
  PostToWindow(GetMainWindowHandle(), kMsgResync, 0, 0);
}

// The code is a template argument because a table row holds a plain function pointer with no room
// for an extra value. SetLoginResult<4> and SetLoginResult<1> are thus two separate functions, one
// for each row.
template <std::int32_t Code>
void SetLoginResult(const InboundPacket& /*message*/, int /*origin*/) {
  // Nothing is posted, so the result is seen only by code that reads this shared variable. A later
  // command overwrites the code of an earlier one.
  LoginResultCode = Code;
}

// A new-mail notice to the main window (3126 one mail, 3127 several) with its text; a form
// other than 1 or 2, or a text longer than what arrived, is dropped (logged).
void OnNewMail(const InboundPacket& message, int /*origin*/) {
  const std::size_t size = message.BodySize();
  const std::uint8_t* body = message.Body();
  // Both loads come before the length check, so each is guarded by itself: a body under 8 bytes
  // gives 0 instead of a read past its end.
  const std::uint32_t form = size >= 8 ? LoadU32BE(body) : 0;
  const std::uint32_t length = size >= 8 ? LoadU32BE(body + 4) : 0;
  // The size test must stay first: size is unsigned, and size - 8 would wrap to a huge number for
  // a shorter body, letting any length through. With a body of 20 bytes a length of 12 is accepted
  // and 13 is dropped. A length below 12 is also accepted, and the bytes after the text are
  // ignored; 0 gives an empty text.
  if (size < 8 || (form != 1 && form != 2) || length > size - 8) {
    LogError(__FILE__, __LINE__, u"new-mail notice dropped (%u bytes)\r\n",
             static_cast<std::uint32_t>(size));
    return;
  }
  // The length counts UTF-8 bytes, not characters, and no terminator is needed. The QString holds
  // its own converted copy, so the text does not depend on the packet's buffer.
  auto text = std::make_unique<QString>(
      QString::fromUtf8(reinterpret_cast<const char*>(body + 8), static_cast<qsizetype>(length)));
  // The form can only be 1 or 2 here, so the second choice stands for 2 alone.
  PostToWindow(GetMainWindowHandle(), form == 1 ? kMsgNewMail : kMsgNewMail2, 0,
               PostedPayload(std::move(text)));
}

// OnSystemNotice is called with the message alone, while a row needs the two-parameter form of
// CommandRoutine. This wrapper supplies that form and drops the origin.
void OnSystemNoticeRoutine(const InboundPacket& message, int /*origin*/) {
  OnSystemNotice(message);
}

// A new row goes where its command number belongs, not beside its family:
// CMDG_STORED_MESSAGE_OLD_IDS (69) follows CMDG_CONTACT_IDS (68), far from CMDG_STORED_MESSAGE
// (20), though both stored-message rows share a routine. The Relay templates are instantiated in
// the row itself, with the target window message and, for the fixed forms, further numbers as
// template arguments.
constexpr auto kRoutes = std::to_array<CommandRoute>({
    {CMDG_CONTACT_LIST, OnContactList},
    {CMDG_CONTACT_UPDATE, OnRetiredContactUpdate},
    {CMDG_CONTACT_UPDATE_ANSWER, OnContactUpdateAnswer},
    {CMDG_PRESENCE_LIST, OnPresenceList},
    {CMDG_PRESENCE, OnPresenceChanged},
    {CMDG_BROADCAST, OnBroadcastMessage},
    {CMDG_STORED_MESSAGE, OnStoredMessage},
    {CMDG_MULTICHAT_INVITE, OnMultiChatInvite},
    {CMDG_MULTICHAT_LEAVE, OnMultiChatMemberLeft},
    {CMDG_FILE_REQUEST, OnFileRequest},
    {CMDG_FILE_CANCEL, OnFileCancelled},
    {CMDG_FILE_ACCEPT, OnFileAccepted},
    {CMDG_FILE_NOTICE, OnFileNotice},
    {CMDG_AVATAR_FILE, OnAvatarFile},
    {CMDG_OFFLINE_FILE, OnOfflineFileEvent},
    {CMDG_OFFLINE_FILE_NOTICE, OnOfflineFileNotice},
    {CMDG_WINDOW_SHAKE, OnWindowShake},
    {CMDG_FOLDER_REQUEST, OnFolderPacket},
    {CMDG_FOLDER_CANCEL, OnFolderPacket},
    {CMDG_FOLDER_ACCEPT, OnFolderPacket},
    {CMDG_FOLDER_NOTICE, OnFolderPacket},
    {CMDG_SEND_RESTRICTIONS, OnRestrictionPacket},
    {CMDG_FLAGGED_IDS, OnRestrictionPacket},
    {CMDG_TIME_WINDOW, OnRestrictionPacket},
    {CMDG_SIGNAL, OnSignal},
    {CMDG_FLAGGED_ID, OnRestrictionPacket},
    {CMDG_CONTACT_IDS, OnContactIds},
    {CMDG_STORED_MESSAGE_OLD_IDS, OnStoredMessage},
    {CMDG_CHAT, OnChatMessage},
    {CMDG_SYNC_ANSWER, RelayWholeTo<kMsgSyncResult>},
    {CMDG_MAIL_DOMAINS, OnTerminalPacket},
    {CMDG_TERMINAL_EVENT, OnTerminalPacket},
    {CMDG_TERMINALS, OnTerminalPacket},
    {CMDG_CUSTOM_GROUP_ADD_ANSWER, RelayWholeTo<kMsgSyncResult>},
    {CMDG_CUSTOM_GROUP_UPDATE_ANSWER, RelayWholeTo<kMsgSyncResult>},
    {CMDG_CUSTOM_GROUP_DELETE_ANSWER, OnCustomGroupDeleteAck},
    {CMDG_CUSTOM_GROUPS, RelayReceivedTo<kMsgSyncResult>},
    {CMDG_FILE_TO_OFFLINE, OnSwitchToOfflineFile},
    {CMDG_RESYNC, OnResync},
    {CMDG_LOGIN_RESULT_4, SetLoginResult<4>},
    {CMDG_LOGIN_RESULT_1, SetLoginResult<1>},
    {CMDG_ORGANISATION_ROWS, OnOrganisationRows},
    {CMDG_SYSTEM_NOTICE, OnSystemNoticeRoutine},
    {CMDG_PUBLIC_GROUPS, RelayReceivedTo<kMsgGroupPacket>},
    {CMDG_GROUP_CREATE_ANSWER, RelayWholeTo<kMsgGroupPacket>},
    {CMDG_SHOWN_DEPARTMENTS, OnShownDepartments},
    {CMDG_GROUP_MODIFY_ANSWER, RelayWholeTo<kMsgGroupPacket>},
    {CMDG_GROUP_CHANGED, OnPublicGroupNotice},
    {CMDG_GROUP_DISMISS_ANSWER, RelayWholeTo<kMsgGroupPacket>},
    {CMDG_GROUP_DISMISSED, OnPublicGroupNotice},
    {CMDG_GROUP_INVITE_ANSWER, RelayWholeTo<kMsgGroupPacket>},
    {CMDG_GROUP_MEMBERS_ADDED, RelayReceivedTo<kMsgGroupPacket>},
    {CMDG_GROUP_REMOVE_ANSWER, RelayWholeTo<kMsgGroupPacket>},
    {CMDG_GROUP_MEMBERS_REMOVED, RelayReceivedTo<kMsgGroupPacket>},
    {CMDG_GROUP_SET_LEVEL_ANSWER, RelayWholeTo<kMsgGroupPacket>},
    {CMDG_GROUP_LEVEL_CHANGED, OnPublicGroupNotice},
    {CMDG_GROUP_ADMINS, RelayReceivedTo<kMsgGroupPacket>},
    {CMDG_VOICE_INVITE, OnVoiceCallSignal},
    {CMDG_VOICE_CONTROL, OnVoiceCallSignal},
    {CMDG_CONFERENCE_REQUEST, OnVoiceCallSignal},
    {CMDG_CONFERENCE_CREATE, OnVoiceCallSignal},
    {CMDG_CONFERENCE_ANSWER, OnVoiceCallSignal},
    {CMDG_CONFERENCE_MEMBERS, OnVoiceCallSignal},
    {CMDG_CONFERENCE_JOIN, OnVoiceCallSignal},
    {CMDG_CONFERENCE_MEMBER_STATE, OnVoiceCallSignal},
    {CMDG_CONFERENCE_UPDATE, OnVoiceCallSignal},
    {CMDG_CONFERENCE_END, OnVoiceCallSignal},
    {CMDG_SYNC_NOTICE, RelayWholeTo<kMsgSyncResult>},
    {CMDG_NO_HINT_CHANGE_ANSWER, RelayFixedTo<kMsgSyncResult, 24>},
    {CMDG_NO_HINT_LIST, RelayReceivedTo<kMsgSyncResult>},
    {CMDG_PERSONAL_SETTINGS_ANSWER, RelayWholeTo<kMsgSyncResult>},
    {CMDG_PERSONAL_SETTINGS_LIST, RelayReceivedTo<kMsgSyncResult>},
    {CMDG_FRIEND_GROUPS, OnFriendGroupList},
    {CMDG_FRIEND_GROUP_ADD_ANSWER, RelayFixedWithCode<kMsgFriendGroupEvent, 32, 2>},
    {CMDG_FRIEND_GROUP_UPDATE_ANSWER, RelayFixedWithCode<kMsgFriendGroupEvent, 24, 3>},
    {CMDG_FRIEND_GROUP_DELETE_ANSWER, OnDeleteFriendGroupAck},
    {CMDG_FRIEND_MOVE_ANSWER, RelayFixedTo<kMsgFriendPacket, 24>},
    {CMDG_FRIEND_SYNC, OnFriendSyncList},
    {CMDG_FRIEND_REQUEST_ANSWER, RelayFixedTo<kMsgFriendPacket, 32>},
    {CMDG_FRIEND_REPLY_ANSWER, RelayFixedTo<kMsgFriendPacket, 32>},
    {CMDG_FRIEND_DELETE_ANSWER, RelayFixedTo<kMsgFriendPacket, 28>},
    {CMDG_TEMP_FRIEND_ANSWER, OnTempFriendAck},
    {CMDG_FRIEND_REQUEST_NOTICE, RelayFixedTo<kMsgFriendPacket, 228>},
    {CMDG_FRIEND_REPLY_NOTICE, RelayFixedTo<kMsgFriendPacket, 228>},
    {CMDG_ORG_SETTINGS, RelayReceivedTo<kMsgSyncResult>},
    {CMDG_CONTACT_SEARCH_ANSWER, RelayReceivedTo<kMsgFriendPacket>},
    {CMDG_MISSED_MESSAGE, OnMissedMessages},
    {CMDG_READ_MARKS, RelayReceivedTo<kMsgSyncResult>},
    {CMDG_REMOTE_ASSIST_REQUEST, OnRemoteAssistRequest},
    {CMDG_REMOTE_ASSIST_REPLY, OnRemoteAssistReply},
    {CMDG_DATA_LINE_FILE_1, OnDataLineFile},
    {CMDG_DATA_LINE_FILE_2, OnDataLineFile},
    {CMDG_DATA_LINE_FILE_3, OnDataLineFile},
    {CMDG_GROUP_FIND_ANSWER, RelayReceivedTo<kMsgGroupPacket>},
    {CMDG_GROUP_JOIN_ANSWER, RelayWholeTo<kMsgGroupPacket>},
    {CMDG_GROUP_VERIFY_REPLY_ANSWER, RelayWholeTo<kMsgGroupPacket>},
    {CMDG_GROUP_INVITATION, OnJoinRequestRelay},
    {CMDG_GROUP_JOIN_REQUEST, OnJoinRequestRelay},
    {CMDG_GROUP_JOIN_ANSWERED, OnJoinRequestRelay},
    {CMDG_GROUP_MEMBER_JOINED, OnJoinRequestRelay},
    {CMDG_VISITOR_SEND_RESULT, OnVisitorPacket},
    {CMDG_VISITOR_LIST, OnVisitorPacket},
    {CMDG_VISITOR_REMARK_ANSWER, OnVisitorPacket},
    {CMDG_PENDING_VISITORS, OnVisitorPacket},
    {CMDG_VISITOR_TRANSFER_ANSWER, OnVisitorPacket},
    {CMDG_VISITOR_STATES, OnVisitorPacket},
    {CMDG_VISITOR_SESSION_EVENT, OnVisitorPacket},
    {CMDG_REPLY_ADD_ANSWER, RelayWholeTo<kMsgSyncResult>},
    {CMDG_REPLY_MODIFY_ANSWER, RelayWholeTo<kMsgSyncResult>},
    {CMDG_PRIVATE_REPLIES, RelayReceivedTo<kMsgSyncResult>},
    {CMDG_PUBLIC_REPLIES, RelayReceivedTo<kMsgSyncResult>},
    {CMDG_PUBLIC_FILES, RelayReceivedTo<kMsgSyncResult>},
    {CMDG_VISITOR_CHAT, OnChatMessage},
    {CMDG_WEB_VISITOR_MESSAGE, OnChatMessage},
    {CMDG_WECHAT_VISITOR_MESSAGE, OnChatMessage},
    {CMDG_APP_VISITOR_MESSAGE, OnChatMessage},
    {CMDG_CHANGE_PASSWORD_ANSWER, OnChangePasswordAnswer},
    {CMDG_LOCATION_MESSAGE, OnLocationMessage},
    {CMDG_VISITOR_MESSAGES, RelayReceivedTo<kMsgVisitorPacket>},
    {CMDG_APP_VISITOR_OFFLINE_FILE, OnOfflineFileEvent},
    {CMDG_APP_VISITOR_SEND_RESULT, OnVisitorPacket},
    {CMDG_VISITOR_TYPING, OnVisitorTyping},
    {CMDG_NEW_MAIL, OnNewMail},
    {CMDG_WEB_VISITOR_OFFLINE_FILE, OnOfflineFileEvent},
    {CMDG_WECHAT_VISITOR_OFFLINE_FILE, OnOfflineFileEvent},
});

// This is checked while compiling, so a misplaced or repeated row stops the build instead of
// misrouting packets at run time. The header promises the same order to callers of
// CommandRoutes().
static_assert(SortedByCommandOnce(std::span<const CommandRoute>(kRoutes)),
              "the command table is sorted, each command once");

// DispatchCommand does not consult this list: a command found only here is passed over just like
// an unknown one. A row gives the reason in place of a routine.
constexpr auto kIgnored = std::to_array<IgnoredCommand>({
    {CMDG_ACK, "acknowledgements are consumed by the receive and process threads"},
    {CMDG_LOGIN_REPLY, "read by the sign-in on its own wait"},
    {CMDG_LOGOFF, "a forced log-off is handled by the process thread"},
    {CMDG_VERSION_ANSWER, "answered on the route query's socket"},
    {CMDG_ACK_WITH_NUMBER, "acknowledgements are consumed by the receive and process threads"},
    {CMDG_ROUTE_ANSWER, "answered on the route query's socket"},
    {CMDG_UNREAD_PARTS_285, "no routine reads it"},
    {CMDG_UNREAD_PARTS_287, "no routine reads it"},
    {CMDG_QR_CODE, "read by the QR sign-in thread on its own socket"},
    {CMDG_QR_SCANNED, "read by the QR sign-in thread on its own socket"},
    {CMDG_QR_CONFIRMED, "read by the QR sign-in thread on its own socket"},
    {CMDG_QR_EXPIRED, "read by the QR sign-in thread on its own socket"},
});

}  // namespace

// The span views a constant table that lives as long as the program, so callers may keep it and
// have nothing to free.
std::span<const CommandRoute> CommandRoutes() {
  return kRoutes;
}

std::span<const IgnoredCommand> IgnoredCommands() {
  return kIgnored;
}

// Only kRoutes is searched, so a command listed in kIgnored alone gives null, as an unknown one
// does. Callers must test the result before calling it.
CommandRoutine FindCommandRoutine(CommandNumber command) {
  return FindRoutine<CommandRoutine>(kRoutes, command);
}

// The routine runs on the calling thread and finishes before this returns. For example, command
// 126 finds OnSystemNoticeRoutine, which passes the packet on to OnSystemNotice.
void DispatchCommand(const InboundPacket& message, int origin) {
  const std::uint16_t command = message.Command();
  // This test comes before the lookup, so a row added to kRoutes for a channel command would not
  // be reached. The origin is not passed to the channel.
  if (IsAppChannelCommand(command)) {
    RelayAppAnswer(message);
    return;
  }
  // Commands without a row are ignored.
  if (const CommandRoutine routine = FindCommandRoutine(command)) routine(message, origin);
}
