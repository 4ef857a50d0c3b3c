#pragma once
// What the main window asks of the settings and personal profile above it: opening a page of
// the personal settings or of the system settings, another contact's details, the folder
// cleaner, and the warning about its hot keys. The
// settings register their implementation (UpwardCalls.h); until they do, the defaults record
// each call (CallRecorder.h). UI thread.

#include <QString>

#include <cstdint>

#include "CallRecorder.h"
#include "UpwardCalls.h"

class SettingsCalls : public UpwardCalls<SettingsCalls> {
 public:
  virtual void OpenPersonalSetupPage(int page) {
    Record(QStringLiteral("open page %1 of the personal settings").arg(page));
  }
  virtual void OpenSystemSetupPage(int page) {
    Record(QStringLiteral("open page %1 of the system settings").arg(page));
  }
  // The open system settings window shows the page when it has that many pages.
  virtual void SelectSystemSetupPage(int page) {
    Record(QStringLiteral("show page %1 of the open system settings").arg(page));
  }
  // Opens the personal settings with the own record, or restores and raises the open window.
  virtual void OpenPersonalSetup() { Record(u"open the personal settings"); }
  // Opens a new read-only frame of another contact's details (a visitor's in its layout).
  virtual void OpenContactDetails(std::int32_t id, bool visitor) {
    Record(QStringLiteral("open the details of %1%2")
               .arg(id)
               .arg(visitor ? QStringLiteral(" (visitor)") : QString()));
  }
  // Brings the open folder cleaner to the front, or opens one (the folder-size bubble).
  virtual void OpenFolderCleaner() { Record(u"open the folder cleaner"); }
  // Runs the warning that global hot keys could not be registered, with its choice not to
  // show it again; kind 0 both keys failed, 1 the first, 2 the second.
  virtual void ShowHotKeyWarning(int kind) {
    Record(QStringLiteral("warn that hot keys failed (kind %1)").arg(kind));
  }

 protected:
  static void Record(QStringView what) { CallRecorder::Record(u"settings", what); }
};
