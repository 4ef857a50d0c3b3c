#pragma once
// The contact panes' way to the main window of the signed-in period: conversations through
// its list of chat windows, settings through the settings calls, unread marks from its
// pending notices, the file route and account from the connection, mail and history through
// the incoming events, the message manager through the history calls, the message lists
// through the notice-list calls. A contact's card opens as a pop-up with the colleague's or the
// visitor's details. What belongs to windows that are not built yet (broadcasts) is recorded
// (CallRecorder.h). A group found by the find dialog opens its data, view or join window over
// the public-group pane's list, which also keeps the joins in progress.
// UI thread.

#include <functional>

#include "contactviews/panes/ContactPaneHost.h"

class CContactStore;
class CKivDlg;
class CPublicGroupList;

class MainWindowPaneHost final : public ContactPaneHost {
 public:
  // organisationShowType tells the organisation pane's display mode (the picker places persons
  // by it); publicGroups the public-group pane's list (null while that pane does not exist).
  MainWindowPaneHost(CKivDlg& window, CContactStore& store,
                     std::function<int()> organisationShowType,
                     std::function<CPublicGroupList*()> publicGroups)
      : m_window(window),
        m_store(store),
        m_organisationShowType(std::move(organisationShowType)),
        m_publicGroups(std::move(publicGroups)) {}

  bool OpenContactConversation(const ContactInfo& contact) override;
  void OpenChatWindow(std::int32_t contactId, bool chooseFiles) override;
  HWND StartMultiChat(bool chooseFiles, const std::vector<std::int32_t>& ids) override;
  void BroadcastTo(const std::vector<std::int32_t>& ids,
                   const std::vector<ContactInfo>& receivers) override;
  void MailToContacts(const std::vector<std::int32_t>& ids) override;
  void OpenPersonalSetup() override;
  void OpenFriendValidationSetup() override;
  void OpenSystemSetup(int page) override;
  void OpenHistoryFor(std::int32_t id, bool group) override;
  void ShowContactCard(std::int32_t id) override;
  void PostMainWindowCommand(UINT id) override;
  void TransferVisitor(int mode, std::int32_t visitorId) override;
  void SetVisitorRemark(std::int32_t visitorId, const QString& remark) override;
  bool HasUnreadMessages(std::int32_t contactId) override;
  bool HasAnyUnreadMessages() override;
  bool OfflineFileRoute() override;
  QString Account() override;
  bool SendingDisabled() override;
  void SendFilesToContacts(std::int32_t groupId, const std::vector<std::int32_t>& ids,
                           const std::vector<QString>& files,
                           const std::vector<QString>& folders) override;
  void SendFilesToPublicGroup(std::uint32_t sid, const std::vector<std::int32_t>& members,
                              const std::vector<QString>& files,
                              const std::vector<QString>& folders) override;
  void OpenRegistrationPage(bool findOrganisation) override;
  void OpenFindDialog() override;
  void ShowFoundGroup(const GroupApplyInfo& group) override;
  void OpenJoinGroupDialog(const GroupApplyInfo& group) override;
  void RememberGroupJoin(std::uint32_t sid, const QString& name) override;

  // Group panes and the recent list.
  void OpenGroupChat(std::int32_t creatorId, std::int32_t chatId,
                     const std::vector<std::int32_t>& members, bool chooseFiles) override;
  void OpenMessageList(int listKind) override;
  void OpenGroupCheckList() override;
  void OpenMessageManager() override;
  void RemoveUnreadKey(const QString& key, bool noticesOnly) override;
  void ShowTipsBlocked(bool group, std::int32_t id) override;
  std::optional<std::vector<std::int32_t>> PickContacts(int mode,
                                                        const std::vector<ContactInfo>& preset,
                                                        MemberPickerKey forGroup) override;

 private:
  CKivDlg& m_window;
  CContactStore& m_store;
  std::function<int()> m_organisationShowType;
  std::function<CPublicGroupList*()> m_publicGroups;
};
