#pragma once
// The call and remote-assistance pieces a conversation window hosts but does not build: the
// voice panel of a call or meeting, the remote-assistance panel, the viewer window of the
// peer's desktop and the session that serves the user's desktop, with the voice-device
// settings window. The voice and remote-assistance libraries register their factory; until
// they do, the window gets the minimal panels of this library (a caption, the member list and
// the panel's buttons) and no viewer or served session. Tests register recording fakes. UI
// thread.

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "UpwardCalls.h"

// What a panel asks of the window that hosts it.
struct CallPanelHost {
  std::function<void()> closeVoicePanel;
  // The meeting password check: true when the caller may go on.
  std::function<bool(const QString& password)> checkMeetingPassword;
  // Remote assistance: the panel's buttons.
  std::function<void()> acceptAssist;
  std::function<void()> refuseAssist;
  std::function<void()> cancelAssist;
  std::function<void()> stopAssist;
};

// The voice panel of one call (one-to-one) or meeting (multi-person or group conversation).
class VoicePanel {
 public:
  struct Fields {
    bool multi = false;
    std::int32_t ownId = 0;
    std::int32_t peerId = 0;
    std::vector<std::int32_t> memberIds;  // a copy of the window's member-id list
    bool initiator = false;               // the user started the call or meeting
    bool connected = false;
    bool meetingQueryPending = false;
    bool joinPending = false;
    bool answeredElsewhere = false;
    std::uint32_t voiceAddress = 0;
    std::uint16_t voicePort = 0;
    std::int32_t meetingValue = 0;
    std::int32_t meetingCreator = 0;
    std::uint64_t callStamp = 0;
    QString password;
  };

  virtual ~VoicePanel() = default;
  Fields fields;

  // The panel's page, a child of the window.
  virtual QWidget* Widget() = 0;
  // Sends the opening request (invitation, meeting request or meeting query) and refreshes.
  virtual void StartRequest() = 0;
  // Refreshes the buttons and the caption for the fields.
  virtual void SetState() = 0;
  // Ends what runs (the call hung up, cancelled or refused; the meeting left) without taking
  // the panel away.
  virtual void EndCall() = 0;
  // Accepts the incoming call (voice control code 1) and shows it connected.
  virtual void AcceptCall() = 0;
  // Joins the meeting after the password check; refuses a full meeting.
  virtual void JoinMeeting() = 0;
  // Adds or updates a member of the meeting's member list.
  virtual void FillMembers(std::int32_t memberId, std::uint16_t state) = 0;
  virtual void ResetMembers() = 0;
  virtual std::vector<std::int32_t> Members() const = 0;
  virtual void EnableMeetingButton(bool enabled) = 0;
  // The meeting's member list refresh (every 50 ms while the creator's meeting starts).
  virtual void StartMemberRefresh() = 0;
  // Seconds since the call was connected.
  virtual int CallSeconds() const = 0;
};

// The remote-assistance panel on the first page of a one-to-one window's right panel.
class RemoteAssistPanel {
 public:
  struct Fields {
    std::int32_t ownId = 0;
    std::int32_t peerId = 0;
    QString peerName;
    int state = 0;  // 0 to 5
    // False when the accepted session (states 4 and 5) has no viewer or served desktop here:
    // the panel says that remote assistance is not available, and its end button stays.
    bool sessionAvailable = true;
    bool stopKeyUnregistered = false;
  };

  virtual ~RemoteAssistPanel() = default;
  Fields fields;

  virtual QWidget* Widget() = 0;
  // Shows and places the buttons and texts of the state.
  virtual void LayoutButtons() = 0;
  // Shift+Esc stops a session in which the peer controls the user's desktop; false when the
  // desktop has no global keys (the stop button remains).
  virtual bool RegisterStopHotKey() = 0;
  virtual void UnregisterStopHotKey() = 0;
};

// The window that shows and controls the peer's desktop.
class RemoteAssistViewer {
 public:
  virtual ~RemoteAssistViewer() = default;
  virtual QWidget* Widget() = 0;
  virtual void StartClient(std::uint64_t sessionId) = 0;
  virtual void CloseSubWindows() = 0;
  // Ends the session once; with notifyPeer the peer is sent the end command.
  virtual void EndSession(bool notifyPeer) = 0;
};

// The session that serves the user's desktop to the peer.
class RemoteHelperSession {
 public:
  virtual ~RemoteHelperSession() = default;
  virtual void Start(std::uint64_t sessionId) = 0;
  virtual bool Stopped() const = 0;
  virtual void CloseSocket() = 0;
};

// The served sessions the remote-assistance library makes for a conversation window (which
// reports their breaks with WM_USER+100 and +101); none while it has registered nothing, or
// while the desktop cannot be shown.
class RemoteAssistSessions : public UpwardCalls<RemoteAssistSessions> {
 public:
  virtual std::unique_ptr<RemoteHelperSession> CreateHelperSession(QWidget* /*owner*/) {
    return nullptr;
  }
};

class CallPanelFactory : public UpwardCalls<CallPanelFactory> {
 public:
  // The panels (a hidden child of parent); the minimal panels of this library by default.
  virtual std::unique_ptr<VoicePanel> CreateVoicePanel(QWidget* parent, CallPanelHost host);
  virtual std::unique_ptr<RemoteAssistPanel> CreateAssistPanel(QWidget* parent, CallPanelHost host);
  // The viewer window (owned by the conversation window, which it reports to with
  // WM_USER+100 and +101), none while it is not built; and the served session, by default the
  // one RemoteAssistSessions makes.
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
