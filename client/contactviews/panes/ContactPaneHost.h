#pragma once
// What a contact pane asks of the main window and of the windows it opens: conversations,
// settings, history, the contact card, broadcasts, mail, visitor hand-over and the commands
// the main window carries out for every pane. The program gives the panes the implementation
// over the main window (MainWindowPaneHost); tests give a recording one. The bodies do
// nothing by default. UI thread.

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "ContactInfo.h"
#include "GroupSearchDialogCalls.h"
#include "WinTypes.h"
#include "contactviews/dialogs/MemberPickers.h"

class ContactPaneHost {
 public:
  virtual ~ContactPaneHost() = default;

  // A double click on a contact: its conversations with unread messages, or its window. True
  // when exactly one unread conversation of the contact was waiting.
  virtual bool OpenContactConversation(const ContactInfo& /*contact*/) { return false; }
  // The one-to-one conversation with a contact; chooseFiles opens its file chooser at once.
  virtual void OpenChatWindow(std::int32_t /*contactId*/, bool /*chooseFiles*/) {}
  // A new multi-person conversation with the contacts; the window or the null handle.
  virtual HWND StartMultiChat(bool /*chooseFiles*/, const std::vector<std::int32_t>& /*ids*/) {
    return HWND{};
  }
  // The broadcast window addressed to the contacts, showing the receiver records.
  virtual void BroadcastTo(const std::vector<std::int32_t>& /*ids*/,
                           const std::vector<ContactInfo>& /*receivers*/) {}
  // The mail program addressed to the contacts' accounts.
  virtual void MailToContacts(const std::vector<std::int32_t>& /*ids*/) {}
  virtual void OpenPersonalSetup() {}
  // The personal settings at their page of friend validation.
  virtual void OpenFriendValidationSetup() {}
  virtual void OpenSystemSetup(int /*page*/) {}
  // The message history of a contact, or (group) of a multi-person conversation's log.
  virtual void OpenHistoryFor(std::int32_t /*id*/, bool /*group*/) {}
  // The contact card of a person.
  virtual void ShowContactCard(std::int32_t /*id*/) {}
  // The avatar, display and refresh commands (34001 to 34005) that the main window carries
  // out for all panes.
  virtual void PostMainWindowCommand(UINT /*id*/) {}
  // Hand a visitor over to another agent (mode 1, the user chooses the agent) or close the
  // visitor's conversation (mode 0).
  virtual void TransferVisitor(int /*mode*/, std::int32_t /*visitorId*/) {}
  virtual void SetVisitorRemark(std::int32_t /*visitorId*/, const QString& /*remark*/) {}
  // Whether messages of the contact wait unread.
  virtual bool HasUnreadMessages(std::int32_t /*contactId*/) { return false; }
  // Whether messages of any contact or conversation wait unread.
  virtual bool HasAnyUnreadMessages() { return false; }
  // Whether offline files can be sent (the session with the file server is ready).
  virtual bool OfflineFileRoute() { return false; }
  // The signed-in account text.
  virtual QString Account() { return {}; }
  // The administrator switched the account's sending off.
  virtual bool SendingDisabled() { return false; }
  // Offers files and folders to the contacts, as one transfer each; groupId is the contact
  // group they were dropped on, 0 for none.
  virtual void SendFilesToContacts(std::int32_t /*groupId*/,
                                   const std::vector<std::int32_t>& /*ids*/,
                                   const std::vector<QString>& /*files*/,
                                   const std::vector<QString>& /*folders*/) {}
  // Offers files and folders to the members of the public group (its server id) in the
  // group's conversation, opened when needed.
  virtual void SendFilesToPublicGroup(std::uint32_t /*sid*/,
                                      const std::vector<std::int32_t>& /*members*/,
                                      const std::vector<QString>& /*files*/,
                                      const std::vector<QString>& /*folders*/) {}
  // The find dialog (one for the process), brought forward.
  virtual void OpenFindDialog() {}
  // The find dialog's group results. The group's window: the group data window when the
  // user is a member, else the group's view window; a window open for the group already is
  // brought forward instead.
  virtual void ShowFoundGroup(const GroupApplyInfo& /*group*/) {}
  // The join face of the group's view window, where the user writes the request's text.
  virtual void OpenJoinGroupDialog(const GroupApplyInfo& /*group*/) {}
  // The public-group pane keeps the name of a group whose join request goes out, for the
  // answer.
  virtual void RememberGroupJoin(std::uint32_t /*sid*/, const QString& /*name*/) {}
  // The registration pages for a numeric account without an organisation: finding one
  // (findOrganisation) or creating one.
  virtual void OpenRegistrationPage(bool /*findOrganisation*/) {}

  // Group panes and the recent list.
  // The conversation of a multi-person conversation (creator, number) or of a public group
  // (creator 0, its number) with the members: its window brought forward, or opened;
  // chooseFiles opens the window's file chooser at once.
  virtual void OpenGroupChat(std::int32_t /*creatorId*/, std::int32_t /*chatId*/,
                             const std::vector<std::int32_t>& /*members*/, bool /*chooseFiles*/) {}
  // The list of broadcasts (0), system messages (1) or friend verification (2), brought
  // forward or opened; the group verification list; the message manager.
  virtual void OpenMessageList(int /*listKind*/) {}
  virtual void OpenGroupCheckList() {}
  virtual void OpenMessageManager() {}
  // The key leaves the main window's unread lists (noticesOnly: its pending notices only).
  virtual void RemoveUnreadKey(const QString& /*key*/, bool /*noticesOnly*/) {}
  // The open conversation window of the person or public group shows its tips blocked.
  virtual void ShowTipsBlocked(bool /*group*/, std::int32_t /*id*/) {}
  // The contact picker (mode 1 everybody, 2 the own mail domain) with the entries chosen
  // already, registered under the key when it is opened for a public group; the ids chosen,
  // or nothing when the user cancelled or the picker was closed from outside.
  virtual std::optional<std::vector<std::int32_t>> PickContacts(
      int /*mode*/, const std::vector<ContactInfo>& /*preset*/, MemberPickerKey /*forGroup*/) {
    return std::nullopt;
  }
};
