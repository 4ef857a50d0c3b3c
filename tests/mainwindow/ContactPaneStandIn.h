/*
 * Writes the main window's requests to the contact panes to CallRecorder as text under "contact
 * panes", without creating a pane or dialog. Most calls leave just their line. The few that owe an
 * answer give a fixed one, no pane or false, so the main window goes on as if nothing had been
 * made, was busy or had been entered.
 */
#pragma once
// The recording stand-in of the contact panes (CallRecorder.h): the calls of the main window.

#include "CallRecorder.h"
#include "ContactPaneCalls.h"

class ContactPaneStandIn final : public ContactPaneCalls {
 public:
  // Returns an empty pointer after recording, so the caller owns nothing and has to manage without
  // a pane for this list type.
  std::unique_ptr<MainWindowPane> CreatePane(const ContactPaneSetup& setup, QWidget*) override {
    Record(QStringLiteral("create the pane of list type %1").arg(setup.listType));
    return nullptr;
  }
  void RefreshVisitorList() override { Record(u"refresh the visitor pane"); }
  void RefreshStaffList() override { Record(u"refresh the customer-service staff pane"); }
  void BuildRecentList() override { Record(u"build the recent-conversation list"); }
  void RefreshContactEntry(std::uint32_t contactId) override {
    Record(QStringLiteral("refresh the entry of contact %1").arg(contactId));
  }
  void RemoveContactItem(std::uint32_t contactId) override {
    Record(QStringLiteral("remove the entry of contact %1").arg(contactId));
  }
  // Only the id is taken from the contact; a change in its other fields doesn't show in the line.
  void UpdateContactInTree(const ContactInfo& contact) override {
    Record(QStringLiteral("show contact %1 anew in the visitors pane").arg(contact.m_nId));
  }
  void RefreshFriendList() override { Record(u"refresh the friends pane"); }
  void RepaintRecentList() override { Record(u"repaint the recent-conversation pane"); }
  void RefreshContactGroupList() override { Record(u"refresh the contact-groups pane"); }
  void RefreshPublicGroupList() override { Record(u"refresh the public-group pane"); }
  // The event is written as its number, and the text passed with it is left out: event 2 for group
  // 15 gives "show change 2 of friend group 15".
  void FriendGroupChanged(FriendGroupEvent event, std::int32_t sid, const QString&) override {
    Record(
        QStringLiteral("show change %1 of friend group %2").arg(static_cast<int>(event)).arg(sid));
  }
  void ReloadCurrentPaneSkin() override { Record(u"reload the skin of the current pane"); }
  void FocusRecentTree() override { Record(u"focus the recent-conversation tree"); }
  // List type 4 with the flag set gives "redraw the items of list type 4 with large avatars".
  void RefreshAllItems(int listType, bool largeAvatars) override {
    Record(QStringLiteral("redraw the items of list type %1 with %2 avatars")
               .arg(listType)
               .arg(largeAvatars ? QStringLiteral("large") : QStringLiteral("small")));
  }
  // The question is recorded as well as answered, so asking twice leaves two lines.
  bool IsOrganisationPaneBusy() override {
    Record(u"tell whether the organisation pane is busy (not yet: no)");
    return false;
  }
  void ShowOrganisationView(int viewType) override {
    Record(QStringLiteral("show the organisation view %1").arg(viewType));
  }
  void CreateContactGroup() override { Record(u"ask for a new contact group"); }
  void ShowFriendGroupOrder() override { Record(u"edit the order of the friend groups"); }
  // False is the answer of a request that brought no name, so the caller has to take that path.
  bool AskFriendGroupName() override {
    Record(u"ask for the name of a new friend group (not yet: no pane)");
    return false;
  }
  void OpenFindDialog() override { Record(u"open the find dialog"); }
  // The line names the type before the friend, the reverse of the parameters: friend 7, type 2 and
  // style 1 give "open the friend dialog 2 for 7 in style 1". The two unnamed parameters are not
  // recorded.
  void OpenFriendDialog(std::int32_t friendId, int type, std::uint32_t, const QString&,
                        int style) override {
    Record(QStringLiteral("open the friend dialog %1 for %2 in style %3")
               .arg(type)
               .arg(friendId)
               .arg(style));
  }

 private:
  static void Record(QStringView what) { CallRecorder::Record(u"contact panes", what); }
};
