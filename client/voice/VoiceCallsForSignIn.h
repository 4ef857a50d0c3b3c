#pragma once
// What the program holds of voice calls while an account is signed in: the conversation
// windows' voice panels and device settings (VoiceCallPanels registered as their call pieces),
// the call manager made on first use over the SIP engine with the audio back-end that
// conf/voice.ini of the data folder names ([VoiceAudio]: backend, its files, and address, the
// address the engine binds; PulseAudio on any address by default) and the user's
// setup.ini for its devices and levels, and the main window's tick over the manager, woken
// when the manager is made. The manager goes with the sign-in. UI thread.

#include "VoiceCallPanels.h"
#include "VoiceEngineCalls.h"

class VoiceCallsForSignIn final : public VoiceEngineCalls {
 public:
  VoiceCallsForSignIn();
  ~VoiceCallsForSignIn() override;
  VoiceCallsForSignIn(const VoiceCallsForSignIn&) = delete;
  VoiceCallsForSignIn& operator=(const VoiceCallsForSignIn&) = delete;

  bool Ready() override;
  void Poll(bool release) override;

 private:
  VoiceCallPanels m_panels;
};
