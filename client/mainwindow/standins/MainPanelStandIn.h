#pragma once
// The recording stand-in of the main panel (CallRecorder.h).

#include "CallRecorder.h"
#include "MainPanelCalls.h"

class MainPanelStandIn final : public MainPanelCalls {
 public:
  void BuildMainPanel() override { Record(u"build its elements"); }
  void ReloadNoHintLists() override { Record(u"reload the no-hint lists"); }
  void LoadPublicGroupAdmins() override { Record(u"load the public-group administrators"); }
  bool IsSuperAdmin() override {
    Record(u"tell whether the user administers the groups (not yet: no)");
    return false;
  }
  void UpdateSuperAdminState() override { Record(u"read the group administrator state again"); }
  void LoadRecentVisitors() override { Record(u"load the recent visitors"); }
  void LayoutPanels() override { Record(u"lay out the panels"); }
  void SavePosition(QPoint topLeft) override {
    Record(QStringLiteral("save the window position %1,%2").arg(topLeft.x()).arg(topLeft.y()));
  }
  void ClickElement(int id) override { Record(QStringLiteral("click element %1").arg(id)); }
  void SetCurrentTab(int tab) override {
    Record(QStringLiteral("set the current tab to %1").arg(tab));
  }
  void SetOrganisationView(int view) override {
    Record(QStringLiteral("set the organisation view to %1").arg(view));
  }
  void SetGroupView(int view) override {
    Record(QStringLiteral("set the group view to %1").arg(view));
  }

 private:
  static void Record(QStringView what) { CallRecorder::Record(u"main panel", what); }
};
