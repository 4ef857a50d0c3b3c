#pragma once
// The organisation configuration held by the main window (row 1 of org_conf): product type,
// organisation type (2 at every start), colleague circle and update time. The values are held
// in the window's one record (CurrentOrgConfig), which the header and the tab row read and
// against which the connection tells a changed configuration from a repeated one. Applying a
// changed configuration says what the window must do; a switch of the organisation mode asks
// for a restart once per process and, when announced before, quits without asking. UI thread.

#include <cstdint>

#include "ContactModelCalls.h"
#include "SettingsRoutines.h"

class COrgConfig {
 public:
  // What the main window does after Apply.
  using Outcome = OrgConfigChange;

  // Reads row 1 of org_conf; the organisation type held is 2 whatever the table says.
  void Load();
  Outcome Apply(const OrgConfigRecord& record);
  // The user agreed to restart after a mode switch: the table takes the values; then the
  // window starts the program with "changeuser" and quits.
  void ConfirmRestart(const OrgConfigRecord& record);

  const OrgConfigRecord& Held() const { return CurrentOrgConfig(); }

 private:
  bool Store(const OrgConfigRecord& record);

  bool m_switchAnnounced = false;
};
