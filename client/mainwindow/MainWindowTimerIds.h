#pragma once
// The main window's timers: their ids and periods.

#include <cstdint>

#include "WinTypes.h"

namespace MainTimer {

enum Id : UINT_PTR {
  kDock = 1,            // docking at the top screen edge
  kTrayHealth = 2,      // tray icon, file-id counter, tray flashing
  kDockShown = 4,       // a docked window shown from the tray or a hot key
  kConnecting = 5,      // tray animation while a re-login runs
  kLoginLimits = 7,     // login-time window and automatic away
  kHotKeys = 17,        // deferred hot-key registration
  kRelogin = 18,        // automatic re-login (one shot)
  kUpdater = 20,        // updater check (one shot)
  kWeatherTip = 25,     // hides the weather tip
  kWeatherHover = 26,   // shows the weather tip (one shot)
  kFolderSize = 28,     // personal folder size check (one shot)
  kMessageBoxTip = 31,  // the message-box tray pop-up
  kLastLogin = 34,      // last-login notice (one shot)
  kVoiceEngine = 35,
  kScreenCapture = 36,  // deferred screen capture (one shot)
  kFeatureShow = 37,
  kRecordHandOver = 101,  // queued incoming records, one per tick
};

// The period of a timer id; 0 for an id that is not the main window's.
constexpr UINT PeriodMs(UINT_PTR id) {
  switch (id) {
    case kDock:
      return 100;
    case kTrayHealth:
      return 500;
    case kDockShown:
      return 100;
    case kConnecting:
      return 300;
    case kLoginLimits:
      return 1000;
    case kHotKeys:
      return 800;
    case kRelogin:
      return 30000;
    case kUpdater:
      return 300000;
    case kWeatherTip:
      return 500;
    case kWeatherHover:
      return 300;
    case kFolderSize:
      return 3600000;
    case kMessageBoxTip:
      return 500;
    case kLastLogin:
      return 2000;
    case kVoiceEngine:
      return 1000;
    case kScreenCapture:
      return 50;
    case kFeatureShow:
      return 500;
    case kRecordHandOver:
      return 300;
    default:
      return 0;
  }
}

}  // namespace MainTimer
