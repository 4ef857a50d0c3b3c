/*
 * Writes each request to open or show a settings page as a line under "settings", page number
 * included.
 */
#pragma once
// The recording stand-in of the settings (CallRecorder.h).

#include "CallRecorder.h"
#include "SettingsCalls.h"

class SettingsStandIn final : public SettingsCalls {
 public:
  void OpenPersonalSetupPage(int page) override {
    Record(QStringLiteral("open page %1 of the personal settings").arg(page));
  }
  void OpenSystemSetupPage(int page) override {
    Record(QStringLiteral("open page %1 of the system settings").arg(page));
  }
  void SelectSystemSetupPage(int page) override {
    // Does not check that the system settings were opened before; the line differs from that of
    // OpenSystemSetupPage only in its words.
    Record(QStringLiteral("show page %1 of the open system settings").arg(page));
  }
  void OpenPersonalSetup() override { Record(u"open the personal settings"); }

 private:
  static void Record(QStringView what) { CallRecorder::Record(u"settings", what); }
};
