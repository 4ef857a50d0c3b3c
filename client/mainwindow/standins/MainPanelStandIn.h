/*
 * Notes each tab or view switch asked of the main panel as a line under "main panel"; the numbers
 * are recorded as given, with no range check, and no state is kept.
 */
#pragma once
// The recording stand-in of the main panel (CallRecorder.h).

#include "CallRecorder.h"
#include "MainPanelCalls.h"

class MainPanelStandIn final : public MainPanelCalls {
 public:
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
