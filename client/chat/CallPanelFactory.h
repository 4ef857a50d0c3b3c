#pragma once
// The call and remote-assistance pieces a conversation window hosts but does not build: the
// voice panel of a call or meeting, the remote-assistance panel, the viewer window of the
// peer's desktop and the session that serves the user's desktop, with the voice-device
// settings window. The voice and remote-assistance libraries register their factory; until
// they do, the window gets the minimal panels of this library (a caption, the member list and
// the panel's buttons) and no viewer or served session. Tests register recording fakes. UI
// thread.

#include <memory>

#include "CallPanelHost.h"
#include "RemoteAssistPanel.h"
#include "RemoteAssistViewer.h"
#include "RemoteHelperSession.h"
#include "UpwardCalls.h"
#include "VoicePanel.h"

class QWidget;

class CallPanelFactory : public UpwardCalls<CallPanelFactory> {
 public:
  // The panels (a hidden child of parent); the minimal panels of this library by default.
  virtual std::unique_ptr<VoicePanel> CreateVoicePanel(QWidget* parent, CallPanelHost host);
  virtual std::unique_ptr<RemoteAssistPanel> CreateAssistPanel(QWidget* parent, CallPanelHost host);
  // The viewer window (owned by the conversation window, which it reports to with
  // WM_USER+100, +101 and +102) and the served session, by default the ones
  // RemoteAssistSessions makes.
  virtual std::unique_ptr<RemoteAssistViewer> CreateViewer(QWidget* owner);
  virtual std::unique_ptr<RemoteHelperSession> CreateHelperSession(QWidget* owner);
  // The voice panels open in the process.
  virtual int OpenVoicePanels();
  // The voice engine hangs up the call bound to the panel's window.
  virtual void HangUp(QWidget* /*panel*/) {}
  // The voice-device settings window: open, and shown (made when missing); false when the
  // program has none, which the conversation window then tells the user.
  virtual bool VoiceSettingsOpen() { return false; }
  virtual bool ShowVoiceSettings() { return false; }
};
