// CCommunicate::Dispatch: the one switch through which every received packet or reassembled
// message reaches its handler, on the process thread.

#include "AppChannel.h"
#include "ByteOrder.h"
#include "CommandHandlers.h"
#include "Communicate.h"
#include "ConnectionMessages.h"
#include "Log.h"
#include "PacketCommands.h"
#include "PacketRelays.h"
#include "PostQueue.h"
#include "SignInValues.h"
#include "SystemNotice.h"

using namespace CommandHandlers;

namespace {

// The u32 at offset 16 of an answer; nothing (logged) when the packet is too short for it.
std::optional<std::uint32_t> ResultAt16(const InboundPacket& message) {
  // 20 is the offset 16 plus the four bytes of the number.
  if (message.Size() < 20) {
    LogError(__FILE__, __LINE__, u"answer %u too short (%u bytes)\r\n", message.Command(),
             static_cast<std::uint32_t>(message.Size()));
    return std::nullopt;
  }
  return LoadU32BE(message.Data() + 16);
}

}  // namespace

// Three stages are tried in order: the application channel by command range, then RelayByCommand,
// then the switch. A packet taken by an earlier stage never reaches a later one, so a case added
// below has no effect for a command that one of them already claims.
void CCommunicate::Dispatch(const InboundPacket& message, int origin) {
  const std::uint16_t command = message.Command();
  if (IsAppChannelCommand(command)) {
    RelayAppAnswer(message);
    return;
  }
  // A true result means the packet was dealt with there.
  if (RelayByCommand(message)) return;
  switch (command) {
    case 10:
      OnContactList(message, origin);
      break;
    case 11:
      // The packet's contents are not read; its arrival is only logged.
      LogError(__FILE__, __LINE__, u"CMDG_CONTACT_UPDATE 已停用\r\n");
      break;
    case 12:
      // Only the value 1 shows the tip. Other values pass silently, and so does a packet that is
      // too short, because an empty optional never equals 1.
      if (ResultAt16(message) == 1u) PostTip(QStringLiteral("个人信息更新失败！"));
      break;
    case 14:
      OnPresenceList(message, origin);
      break;
    case 15:
      OnPresenceChanged(message, origin);
      break;
    case 68:
      OnContactIds(message, origin);
      break;
    case kCmdOrganisationRows:
      OnOrganisationRows(message, origin);
      break;
    case 17:
      OnBroadcastMessage(message, origin);
      break;
    // Commands that share a handler arrive with the packet itself, so the handler can still tell
    // them apart through Command().
    case 74:
    case 270:
    case 272:
    case 274:
    case 276:
      OnChatMessage(message, origin);
      break;
    case 20:
    case 69:
      OnStoredMessage(message, origin);
      break;
    case 210:
      OnMissedMessages(message, origin);
      break;
    case 21:
      OnMultiChatInvite(message, origin);
      break;
    case 23:
      OnMultiChatMemberLeft(message, origin);
      break;
    case 25:
      OnFileRequest(message, origin);
      break;
    case 27:
      OnFileCancelled(message, origin);
      break;
    case 29:
      OnFileAccepted(message, origin);
      break;
    case 33:
      OnFileNotice(message, origin);
      break;
    case 41:
    case 289:
    case 294:
    case 295:
      OnOfflineFileEvent(message, origin);
      break;
    case 43:
      OnOfflineFileNotice(message, origin);
      break;
    case 113:
      OnSwitchToOfflineFile(message, origin);
      break;
    case 220:
      OnRemoteAssistRequest(message, origin);
      break;
    case 221:
      OnRemoteAssistReply(message, origin);
      break;
    case 38:
      OnAvatarFile(message, origin);
      break;
    case 45:
      OnWindowShake(message, origin);
      break;
    case 49:
    case 51:
    case 53:
    case 55:
      OnFolderPacket(message, origin);
      break;
    case 103:
      OnCustomGroupDeleteAck(message, origin);
      break;
    case 58:
    case 60:
    case 62:
    case 65:
      OnRestrictionPacket(message, origin);
      break;
    case 79:
    case 85:
    case 95:
      OnTerminalPacket(message, origin);
      break;
    case 138:
    case 141:
    case 150:
      OnPublicGroupNotice(message, origin);
      break;
    case 237:
    case 238:
    case 239:
    case 242:
      OnJoinRequestRelay(message, origin);
      break;
    case 155:
    case 156:
    case 157:
    case 158:
    case 159:
    case 160:
    case 161:
    case 162:
    case 163:
    case 164:
      OnVoiceCallSignal(message, origin);
      break;
    case 75:
    case 99:
    case 101:
    case 165:
    case 171:
    case 261:
    // This group and the next post under the same message and differ only in the flag given to
    // RelayPacket, so a new command must go into the group with the right flag.
    case 263:
      RelayPacket(message, true, kMsgSyncResult);
      break;
    case 105:
    case 173:
    case 203:
    case 215:
    case 265:
    case 267:
    case 269:
      RelayPacket(message, false, kMsgSyncResult);
      break;
    case 132:
    case 144:
    case 147:
    case 152:
    case 232:
      // Group packets are split by the same flag, here false and in the next group true, and both
      // use kMsgGroupPacket.
      RelayPacket(message, false, kMsgGroupPacket);
      break;
    case 134:
    case 137:
    case 140:
    case 143:
    case 146:
    case 149:
    case 234:
    case 236:
      RelayPacket(message, true, kMsgGroupPacket);
      break;
    case 283:
      RelayPacket(message, false, kMsgVisitorPacket);
      break;
    case 177:
      OnFriendGroupList(message, origin);
      break;
    case 183:
      OnDeleteFriendGroupAck(message, origin);
      break;
    case 187:
      OnFriendSyncList(message, origin);
      break;
    case 195:
      OnTempFriendAck(message, origin);
      break;
    case 224:
    case 225:
    case 226:
      OnDataLineFile(message, origin);
      break;
    case 243:
    case 245:
    case 247:
    case 249:
    case 251:
    case 257:
    case 259:
    case 290:
      OnVisitorPacket(message, origin);
      break;
    case 292:
      OnVisitorTyping(message, origin);
      break;
    case 279:
      // Only the success code signs the user off; 1 and every unknown code are failures.
      if (const auto result = ResultAt16(message)) {
        // An answer too short to hold a result enters neither branch: the user is not signed off
        // and sees no tip, and only the log records it.
        if (*result == kPasswordChanged) {
          // The text travels with the message as an owned record, since the window reads it after
          // this call has returned.
          PostToWindow(GetMainWindowHandle(), kMsgForcedOffline, 0,
                       std::make_unique<QString>(QStringLiteral("密码修改成功，请重新登录！")));
        } else {
          PostTip(QStringLiteral("密码修改失败！"));
        }
      }
      break;
    case 280:
      OnLocationMessage(message, origin);
      break;
    case 64:
      // The window learns only that the signal came; nothing from the packet is passed on.
      PostToWindow(GetMainWindowHandle(), kMsgServerNotice, kNoticeSignal, 0);
      break;
    case 118:
      // Both parameters are 0, so the message itself is the whole request.
      PostToWindow(GetMainWindowHandle(), kMsgResync, 0, 0);
      break;
    case 121:
      // This command and the next post nothing: they only leave a code in the shared
      // LoginResultCode, 4 here and 1 for command 122, for other code to read.
      LoginResultCode = 4;
      break;
    case 122:
      LoginResultCode = 1;
      break;
    case 126:
      // Unlike most handlers here, this one is not given the origin.
      OnSystemNotice(message);
      break;
    default:
      break;  // commands without a row are ignored
  }
}
