// The menu commands of a conversation window, each carried out by the part it belongs to.

#include "ChatCommands.h"


#include <algorithm>

#include "ChatConversation.h"
#include "ChatFiles.h"
#include "ChatGroupTransfers.h"
#include "ChatLogStatements.h"
#include "ChatMenus.h"
#include "ChatParticipantMenus.h"
#include "ChatParticipants.h"
#include "ChatPictures.h"
#include "ChatPublicGroup.h"
#include "ChatRemoteAssist.h"
#include "ChatRightTabs.h"
#include "ChatVoiceCall.h"
#include "ContactGroupStore.h"
#include "UserSetup.h"
#include "contactviews/bridges/GroupWindows.h"
#include "contactviews/panes/PublicGroupList.h"

using ChatMenus::Command;

ChatCommands::ChatCommands(ChatConversation& chat, const ChatParticipants& participants,
                           ChatParticipantMenus& participantMenus, ChatPublicGroup& publicGroup,
                           ChatRightTabs& rightTabs, ChatPictures& pictures, ChatFiles& files,
                           ChatVoiceCall& voiceCall, ChatRemoteAssist& remoteAssist,
                           WindowCalls calls)
    : m_chat(chat),
      m_participants(participants),
      m_participantMenus(participantMenus),
      m_publicGroup(publicGroup),
      m_rightTabs(rightTabs),
      m_pictures(pictures),
      m_files(files),
      m_voiceCall(voiceCall),
      m_remoteAssist(remoteAssist),
      m_calls(std::move(calls)) {}

// Chooses the menu for the current selection, or none. The count is tested before the type, so two
// or more selected rows get the selection menu whatever they are, while a single row must be of
// type 2.
std::optional<PaneMenu> ChatCommands::ParticipantMenuHere() {
  if (!m_calls.hasMemberList()) return std::nullopt;
  if (m_participants.SelectedAll().size() >= 2) return ChatMenus::SelectionMenu();
  const ContactInfo* member = m_participants.Selected();
  if (!member || member->m_nType != 2) return std::nullopt;
  // Either state is enough: a member with m_nState 0 and m_nPhoneState 1 counts as online.
  const bool online = member->m_nState != 0 || member->m_nPhoneState != 0;
  if (m_chat.Kind() == ChatKind::PublicGroup) {
    ChatMenus::GroupMemberFacts facts;
    facts.userLevel = m_publicGroup.OwnGroupLevel();
    facts.memberLevel = member->m_nMemberLevel;
    facts.signedIn = m_calls.signedIn();
    facts.memberOnline = online;
    // The panel is tested first because there is none without a call; fields would otherwise be
    // read through a null pointer.
    facts.voiceHost = m_voiceCall.Panel() && m_voiceCall.Panel()->fields.initiator;
    return ChatMenus::GroupMemberMenu(facts);
  }
  ChatMenus::ParticipantFacts facts;
  facts.canReceiveFiles = online;
  // Asking for the log id may search the log and store what it finds, so building this menu can
  // change the conversation's cached id.
  facts.removable = CacheMultiLogId() == -1 && m_chat.State().noTransferYet;
  facts.voiceHost = m_voiceCall.Panel() && m_voiceCall.Panel()->fields.initiator;
  return ChatMenus::ParticipantMenu(facts);
}

// Looks the log id up when first needed, with -1 standing for none. Only a positive result is
// stored: a found 12 is returned from then on without a search, while a miss leaves -1 and the
// next call searches again.
std::int32_t ChatCommands::CacheMultiLogId() {
  if (m_chat.MultiLogId() == -1 && m_chat.Kind() == ChatKind::MultiPerson) {
    const std::int32_t found = FindMultiLogId(m_chat.CreatorId(), m_chat.ChatId());
    if (found > 0) m_chat.SetMultiLogId(found);
  }
  return m_chat.MultiLogId();
}

// Tests the log id and the selection anew, since either may have changed between the opening of
// the menu and the command.
void ChatCommands::RemoveSelectedParticipant() {
  // A conversation that has started keeps its participants.
  if (CacheMultiLogId() != -1) return;
  const ContactInfo* member = m_participants.Selected();
  if (!member) return;
  const std::int32_t id = member->m_nId;
  std::vector<std::int32_t> ids = m_chat.MemberIds();
  // The first two ids are kept whatever is selected: the search starts at the third, and the size
  // test keeps begin() + 2 inside the vector. From 5, 8, 9, choosing 9 leaves 5, 8, while choosing
  // 8 changes nothing.
  if (ids.size() > 2) {
    if (const auto found = std::find(ids.begin() + 2, ids.end(), id); found != ids.end())
      ids.erase(found);
  }
  // The shortened list is stored before the tree and the title are refreshed, so that callbacks
  // reading it find the new members.
  m_chat.SetMemberIds(std::move(ids));
  m_calls.fillMemberTree();
  m_calls.updateTitle();
  // A contact group bound to a conversation the user started no longer holds its people.
  if (m_chat.CreatorId() == m_chat.OwnId())
    ContactGroupStore::ClearChat(static_cast<std::uint32_t>(m_chat.ChatId()));
}

// Returns false for Base alone, which tells the caller that the command was not handled here.
// Every other command counts as handled, even when its case finds nothing to act on, such as a
// missing group pane.
bool ChatCommands::OnCommand(UINT id) {
  const ChatMenus::CommandChoice choice =
      ChatMenus::ResolveCommand(id, m_participantMenus.ContactGroupCount());
  // The participants' menu gets the choice first, and the switch below sees what it declined.
  if (m_participantMenus.Run(choice)) return true;
  UserSetup& setup = UserSetup::Instance();
  switch (choice.command) {
    case Command::Base:
      return false;
    case Command::Nothing:
      break;
    case Command::SendWithEnter:
    case Command::SendWithCtrlEnter:
      // Held as 1 for Enter and 2 for Ctrl+Enter, and written out straight away so that the stored
      // setting agrees with the one in memory.
      setup.nSendKey = choice.command == Command::SendWithEnter ? 1 : 2;
      setup.WriteInt(QStringLiteral("ChatRule"), QStringLiteral("nsendkey"), setup.nSendKey);
      break;
    case Command::ToggleHideOnCapture:
      // Any nonzero value counts as on: a stored 2 turns to 0, and the next toggle gives 1.
      setup.nHideKey = setup.nHideKey == 0 ? 1 : 0;
      setup.WriteInt(QStringLiteral("ChatRule"), QStringLiteral("nhidekey"), setup.nHideKey);
      break;
    case Command::RemoveParticipant:
      RemoveSelectedParticipant();
      break;
    case Command::RemoveMember:
    case Command::TransferOwner:
    case Command::RevokeAdmin:
    case Command::GrantAdmin:
      // The four commands share one handler, which is given the command to tell them apart.
      m_publicGroup.RunGroupMemberCommand(choice.command);
      break;
    case Command::InviteToGroup:
      m_publicGroup.InviteToGroup();
      break;
    case Command::DismissGroup:
    case Command::QuitGroup:
      // Needs both the pane and a nonzero localId; lacking either, the command is consumed without
      // effect. The pane is addressed by localId, not by the id that the group's read reports use.
      if (CPublicGroupList* pane = GroupWindows::PublicGroups();
          pane && m_chat.GroupFields().localId != 0) {
        const std::int32_t localId = m_chat.GroupFields().localId;
        if (choice.command == Command::DismissGroup)
          pane->DismissGroup(localId, false);
        else
          pane->QuitGroup(localId);
      }
      break;
    case Command::History:
      m_rightTabs.OpenHistory(1);
      break;
    case Command::MessageManager:
      m_rightTabs.OpenHistory(2);
      break;
    case Command::Capture:
      m_pictures.CaptureSoon();
      break;
    case Command::SendFiles:
      m_files.ChooseAndSendFiles();
      break;
    case Command::SendFolder:
      m_files.ChooseAndSendFolder();
      break;
    case Command::SendOfflineFiles:
      m_files.ChooseAndSendOfflineFiles();
      break;
    case Command::TransferTree:
      m_files.GroupTransfers().OnTransferCommand(static_cast<int>(id));
      break;
    case Command::Voice:
      m_voiceCall.StartVoiceSession(true);
      break;
    case Command::VoiceMeeting:
      m_voiceCall.StartMultiVoice();
      break;
    case Command::VoiceSettings:
      m_voiceCall.OpenVoiceSettings();
      break;
    case Command::InviteToVoice:
      // The selection is read when the command runs, not when the menu opened, so it may be gone
      // or of another type by now; then nobody is invited.
      if (const ContactInfo* member = m_participants.Selected(); member && member->m_nType == 2)
        m_voiceCall.InviteToMeeting(member->m_nId);
      break;
    case Command::RequestRemoteControl:
      m_remoteAssist.RequestRemoteControl();
      break;
    case Command::InviteRemoteAssist:
      m_remoteAssist.InviteRemoteAssist();
      break;
    case Command::GroupData:
      // The same two conditions as for leaving a group: without a pane or a localId no group data
      // is shown.
      if (CPublicGroupList* pane = GroupWindows::PublicGroups();
          pane && m_chat.GroupFields().localId != 0)
        pane->ShowGroupData(m_chat.GroupFields().localId);
      break;
    default:  // the participants' own commands, run above
      break;
  }
  return true;
}
