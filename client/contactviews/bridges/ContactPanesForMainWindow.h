#pragma once
// The contact panes as the main window reaches them (ContactPaneCalls.h): it creates the pane
// of each list type over the contact model and keeps track of the panes it made (the main
// window owns them), so that refreshes, avatar repaints and contact changes reach them. With
// the first pane it also makes the drop list of the main window's search box (owned by the
// main window) and registers it (QuickSearchListCalls.h). It follows the contact store, which
// tells it of presence changes for its panes and the open conversation windows. The program
// registers it while the contact model lives. UI thread.

#include <QPointer>

#include <memory>
#include <span>
#include <vector>

#include "ContactPaneCalls.h"
#include "ContactStoreListener.h"
#include "RecentConversationCalls.h"
#include "contactviews/dialogs/PaneDialogs.h"
#include "contactviews/dialogs/QSUserListDlg.h"
#include "contactviews/dialogs/Search2Dlg.h"
#include "contactviews/panes/UserListDlg.h"

class CContactModel;
class CPublicGroupList;
class RecentPaneList;
struct RecentChatRecord;

class ContactPanesForMainWindow final : public ContactPaneCalls,
                                        public RecentConversationCalls,
                                        private ContactStoreListener {
 public:
  explicit ContactPanesForMainWindow(CContactModel& model);
  // Panes made over the given host instead of the main window's (they need no main window;
  // the search box's list is not made).
  ContactPanesForMainWindow(CContactModel& model, std::unique_ptr<ContactPaneHost> host);
  ~ContactPanesForMainWindow() override;

  // The host the panes reach the main window through.
  ContactPaneHost& Host() const { return *m_host; }

  std::unique_ptr<MainWindowPane> CreatePane(const ContactPaneSetup& setup,
                                             QWidget* parent) override;
  void RefreshVisitorList() override;
  void RefreshStaffList() override;
  void BuildRecentList() override;
  void RefreshPublicGroupList() override;
  void RefreshContactEntry(std::uint32_t contactId) override;
  void RemoveContactItem(std::uint32_t contactId) override;
  void UpdateContactInTree(const ContactInfo& contact) override;
  void RefreshFriendList() override;
  void RefreshContactGroupList() override;
  void SaveRecentGroup(std::int32_t createId, std::int32_t chatId,
                       const std::vector<std::int32_t>& members, const QString& name) override;
  void AddRecentGroupMembers(std::int32_t createId, std::int32_t chatId,
                             const QString& members) override;
  void RemoveRecentGroupMember(std::int32_t createId, std::int32_t chatId,
                               std::int32_t memberId) override;
  void TouchRecentGroup(std::int32_t createId, std::int32_t chatId) override;
  void DeleteRecentGroup(std::int32_t createId, std::int32_t chatId) override;
  bool UpdateContactGroupMembers(const std::vector<std::int32_t>& members, std::int32_t groupId,
                                 std::int32_t createId, std::int32_t chatId) override;
  // The recent pane's shown entry of that kind and conversation, or null.
  const RecentChatRecord* FindRecentEntry(int type, std::int32_t createId,
                                          std::int32_t chatId) const;
  void RepaintRecentList() override;
  // RecentConversationCalls.
  void RecordRecentMessage(std::int32_t type, std::int32_t fromId, std::int32_t createId,
                           std::int32_t chatId, std::int64_t time, const QString& content) override;
  // SaveRecentGroup above answers both interfaces.
  // The recent pane acts on an entry given by the caller (CRecentActions); false without the
  // pane or when the action does nothing for the entry.
  bool OpenRecentRecord(int action, const RecentChatRecord& entry) const;
  void FriendGroupChanged(FriendGroupEvent event, std::int32_t sid, const QString& name) override;
  void ReloadCurrentPaneSkin() override;
  void FocusRecentTree() override;
  void RefreshContactLists() override;
  void RefreshAllItems(int listType, bool largeAvatars) override;
  void ShowOrganisationView(int viewType) override;
  void CreateContactGroup() override;
  std::int32_t CreateNamedContactGroup(const QString& name) override;
  bool AskFriendGroupName() override;
  void OpenFriendDialog(std::int32_t friendId, int type, std::uint32_t requestId,
                        const QString& text, int style) override;
  void ShowFriendGroupOrder() override;
  std::int32_t ChooseVisitorStaff(const VisitorInfo& visitor, QWidget* parent) override;
  // The find dialog: made when missing (once the panes exist), else restored; brought forward.
  void OpenFindDialog() override;

  // The live pane of a list type, or null.
  CUserListDlg* Pane(int listType) const;
  // The public-group pane's list of groups, or null while that pane does not exist.
  CPublicGroupList* PublicGroups() const;
  // The organisation pane's display mode (1 organisation tree, 2 custom grouping).
  int OrganisationShowType() const;

 private:
  void Refresh(int listType);
  RecentPaneList* RecentPane() const;
  // A multi-person conversation's members changed: its entry takes the new title.
  void UpdateRecentGroupLabel(std::int32_t createId, std::int32_t chatId);
  // The panes that follow presence move the rows of the changed contacts (with no changes,
  // compare every row with the store).
  void PresenceChanged(const PresenceChange& change) override;
  void PresencesReset() override;
  void ApplyPresence(std::span<const CUserList::PresenceChange> changes);

  CContactModel& m_model;
  std::unique_ptr<ContactPaneHost> m_host;
  std::vector<QPointer<CUserListDlg>> m_panes;
  // The one find dialog while it is open (it deletes itself when closed) and its notices.
  QPointer<CSearch2Dlg> m_findDialog;
  std::unique_ptr<PaneDialogs> m_findPrompts;
  QPointer<CQSUserListDlg> m_quickSearch;
};
