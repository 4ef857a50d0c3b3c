#pragma once
// What the main window asks of its contact panes (the list views above it): building them,
// refreshing their lists and redrawing them. The panes register their implementation when
// they exist (UpwardCalls.h). UI thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "ContactInfo.h"
#include "MainWindowPane.h"
#include "UpwardCalls.h"

class QWidget;
struct VisitorInfo;

// What a contact pane is given at its creation.
struct ContactPaneSetup {
  // 0 organisation, 2 contact groups, 3 public groups, 4 recent conversations, 5 friends,
  // 6 visitor conversations, 7 customer-service staff.
  int listType = 0;
  int friendMode = 0;      // the login answer's friend mode
  int orgDisplayMode = 1;  // setup.ini [showtype] type: 1 organisation tree, 2 custom grouping
  bool largeAvatars = false;
  // A refresh while the pane is hidden waits until it is shown: the tree of a large
  // organisation is built when somebody looks at it.
  bool fillWhenShown = false;
};

class ContactPaneCalls : public UpwardCalls<ContactPaneCalls> {
 public:
  // The pane of a list type as a child of the main window (hidden), or null while the panes
  // do not exist; the main window owns it.
  virtual std::unique_ptr<MainWindowPane> CreatePane(const ContactPaneSetup& /*setup*/,
                                                     QWidget* /*parent*/) {
    return nullptr;
  }
  // Refills the pane of a list type (7 the customer-service staff, the visitor list).
  virtual void RefreshVisitorList() {}
  virtual void RefreshStaffList() {}
  virtual void BuildRecentList() {}
  // The public-groups pane lists its groups again from their table (after a re-login).
  virtual void RefreshPublicGroupList() {}
  // A contact's entry in the panes' trees: refreshed (and its presence asked for), or removed.
  virtual void RefreshContactEntry(std::uint32_t /*contactId*/) {}
  virtual void RemoveContactItem(std::uint32_t /*contactId*/) {}
  // The visitors pane shows a visitor's record anew.
  virtual void UpdateContactInTree(const ContactInfo& /*contact*/) {}
  // The friends were stored anew: the friends pane (and the custom grouping of the
  // organisation pane) refill.
  virtual void RefreshFriendList() {}
  // The recent-conversations pane repaints (its verification entry shows the unread count).
  virtual void RepaintRecentList() {}
  // The contact groups were stored anew: the contact-groups pane refills.
  virtual void RefreshContactGroupList() {}
  // A multi-person conversation (creator, conversation number) in table recentgroup while the
  // recent-conversations pane exists, its entry's title following the members: stored with
  // exactly these members (a new row named after its creator, else with the name given),
  // members added (a comma-separated text), one member removed (the user: the conversation
  // goes), moved to now by activity, or deleted with its entry.
  virtual void SaveRecentGroup(std::int32_t /*createId*/, std::int32_t /*chatId*/,
                               const std::vector<std::int32_t>& /*members*/,
                               const QString& /*name*/) {}
  virtual void AddRecentGroupMembers(std::int32_t /*createId*/, std::int32_t /*chatId*/,
                                     const QString& /*members*/) {}
  virtual void RemoveRecentGroupMember(std::int32_t /*createId*/, std::int32_t /*chatId*/,
                                       std::int32_t /*memberId*/) {}
  virtual void TouchRecentGroup(std::int32_t /*createId*/, std::int32_t /*chatId*/) {}
  virtual void DeleteRecentGroup(std::int32_t /*createId*/, std::int32_t /*chatId*/) {}
  // A conversation's members go into a contact group of the contact-groups pane (at most 199
  // people); false when nothing was written.
  virtual bool UpdateContactGroupMembers(const std::vector<std::int32_t>& /*members*/,
                                         std::int32_t /*groupId*/, std::int32_t /*createId*/,
                                         std::int32_t /*chatId*/) {
    return false;
  }
  // A friend group the server listed, confirmed as added, renamed or deleted (by its server
  // id), already applied to table grouping: the custom grouping of the organisation pane
  // shows it (a deleted group's friends go under the default group).
  enum class FriendGroupEvent { Listed, Added, Renamed, Deleted };
  virtual void FriendGroupChanged(FriendGroupEvent /*event*/, std::int32_t /*sid*/,
                                  const QString& /*name*/) {}
  // The pane of the current tab reloads its skin at its next paint when it is behind.
  virtual void ReloadCurrentPaneSkin() {}
  // The keyboard focus into the recent-conversation pane's tree.
  virtual void FocusRecentTree() {}
  // The contact table was read anew: the organisation, friends, visitor and all-colleagues
  // panes refill.
  virtual void RefreshContactLists() {}
  // Every item of the pane of a list type is drawn again with the avatar size.
  virtual void RefreshAllItems(int /*listType*/, bool /*largeAvatars*/) {}
  // The organisation pane is busy with an operation (its view cannot change meanwhile).
  virtual bool IsOrganisationPaneBusy() { return false; }
  // The organisation pane shows the view (1 the organisation tree, 2 the custom grouping) and
  // refills its list.
  virtual void ShowOrganisationView(int /*viewType*/) {}
  // The organisation pane asks for a new contact group.
  virtual void CreateContactGroup() {}
  // An empty contact group of that name in the contact-groups pane: its id, or -1 when the
  // pane does not exist or the group could not be stored.
  virtual std::int32_t CreateNamedContactGroup(const QString& /*name*/) { return -1; }
  // The order of the friend groups is edited.
  virtual void ShowFriendGroupOrder() {}
  // The contact-groups pane asks for the name of a new group; false when the pane does not
  // exist.
  virtual bool AskFriendGroupName() { return false; }
  // The find dialog for adding contacts: made when missing, else restored; brought forward.
  virtual void OpenFindDialog() {}
  // The friend dialog of a friend-verification event: 10 asks for the verification text of a
  // friend request (or raises the dialog open for the friend), 51 confirms deleting a friend
  // (modal), other types show the event (requestId and text as the event carries them) in the
  // style given: 0 a tray pop-up over the main window, 1 modal over it, 2 a modeless window.
  virtual void OpenFriendDialog(std::int32_t /*friendId*/, int /*type*/,
                                std::uint32_t /*requestId*/, const QString& /*text*/,
                                int /*style*/) {}
  // The customer-service transfer dialog for the visitor, modal over the parent: the id of
  // the colleague the user chose, -1 when the user cancelled or nothing could be shown.
  virtual std::int32_t ChooseVisitorStaff(const VisitorInfo& /*visitor*/, QWidget* /*parent*/) {
    return -1;
  }
};
