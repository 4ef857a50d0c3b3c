/*
 * Turns each request to the contact panes into one fixed line of the call record. No pane is
 * built, refreshed or focused, and no state is kept, so the calls may come in any order and repeat
 * freely.
 */
#pragma once
// The recording stand-in of the contact panes (CallRecorder.h).

#include "CallRecorder.h"
#include "ContactPaneCalls.h"

class ContactPaneStandIn final : public ContactPaneCalls {
 public:
  void CreateContactPanels() override { Record(u"create the panes of every list"); }
  void RefreshVisitorList() override { Record(u"refresh the visitor pane"); }
  void RefreshStaffList() override { Record(u"refresh the customer-service staff pane"); }
  void BuildRecentList() override { Record(u"build the recent-conversation list"); }
  void RedrawAvatars() override { Record(u"redraw the panes with the loaded avatars"); }
  void RebuildMenus() override { Record(u"rebuild the contact tree menus"); }
  void ReloadCurrentPaneSkin() override { Record(u"reload the skin of the current pane"); }
  void FocusRecentTree() override { Record(u"focus the recent-conversation tree"); }

 private:
  // Gives every line the same subsystem name, so the overrides pass only the action.
  static void Record(QStringView what) { CallRecorder::Record(u"contact panes", what); }
};
