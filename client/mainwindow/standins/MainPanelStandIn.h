#pragma once
// The recording stand-in of the main panel (CallRecorder.h).

#include "CallRecorder.h"
#include "MainPanelCalls.h"

class MainPanelStandIn final : public MainPanelCalls {
 public:
  void BuildMainPanel() override { Record(u"build its elements"); }
  void LayoutPanels() override { Record(u"lay out the panels"); }
  void SavePosition(QPoint topLeft) override {
    Record(QStringLiteral("save the window position %1,%2").arg(topLeft.x()).arg(topLeft.y()));
  }
  void OnSkinChanged(WPARAM wParam, LPARAM lParam) override {
    Record(QStringLiteral("apply the chosen skin (%1, %2)").arg(wParam).arg(lParam));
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
