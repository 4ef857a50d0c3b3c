#pragma once
// The contact model as the main window reaches it: counts its calls while registered.

#include "ContactModelCalls.h"

class RecordingContactModel : public ContactModelCalls {
 public:
  RecordingContactModel() { ContactModelCalls::Register(this); }
  ~RecordingContactModel() override { ContactModelCalls::Register(nullptr); }
  RecordingContactModel(const RecordingContactModel&) = delete;
  RecordingContactModel& operator=(const RecordingContactModel&) = delete;

  void MarkAllOffline() override { ++markedOffline; }
  void ClearFullListRefreshed() override { ++fullListCleared; }
  void ClearAvatarsRefreshed() override { ++avatarsCleared; }

  int markedOffline = 0;
  int fullListCleared = 0;
  int avatarsCleared = 0;
};
