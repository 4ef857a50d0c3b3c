#pragma once
// The organisation configuration held by the main window (row 1 of org_conf): product type,
// organisation type (2 at every start), colleague circle and update time. Applying a changed
// configuration says what the window must do; a switch of the organisation mode asks for a
// restart once per process and, when announced before, quits without asking. UI thread.

#include <cstdint>

struct OrgConfigRecord;

class COrgConfig {
 public:
  struct Values {
    std::uint32_t productType = 1;
    std::uint32_t orgType = 2;
    std::uint32_t isCircle = 0;
    std::uint32_t updateTime = 0;
  };
  // What the main window does after Apply.
  struct Outcome {
    bool circleChanged = false;   // show (isCircle 1) or hide the colleague-circle tab
    bool productChanged = false;  // lay the main panel header out again
    bool goOffline = false;       // the organisation mode switched
    bool askRestart = false;  // ask "由于管理员切换了组织模式…"; on yes ConfirmRestart
    bool quit = false;        // the switch was announced before: quit now
  };

  // Reads row 1 of org_conf; the organisation type held is 2 whatever the table says.
  void Load();
  Outcome Apply(const OrgConfigRecord& record);
  // The user agreed to restart after a mode switch: the table takes the values; then the
  // window starts the program with "changeuser" and quits.
  void ConfirmRestart(const OrgConfigRecord& record);

  const Values& Held() const { return m_held; }

 private:
  bool Store(const OrgConfigRecord& record);

  Values m_held;
  bool m_switchAnnounced = false;
};
