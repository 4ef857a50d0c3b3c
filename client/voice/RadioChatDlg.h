#pragma once
// The voice panel a conversation window shows beside the conversation while a one-to-one voice
// call or a voice meeting runs: it speaks the call's signalling through the service (the
// invitation, the control codes, the meeting requests), carries the sound through the voice
// call manager (registration, dialling, the call's state posted back as kMsgVoiceCallState),
// and shows the state, the buttons, the avatars or the meeting's members, the volume controls
// and the call's duration. What the user must know of the outcome goes into the conversation
// as a system line. Every end closes the panel through the window; it never reopens. UI thread.
//
// Timers: 1 register and dial (once, 50 ms after state 1 began); 3 the keep-alive, the
// silence limits and the presences of the user, the host and the members (1 s); 5 the levels and
// the duration (500 ms); 7 the dial wait of the caller (200 ms); 8 the unanswered invitation (180
// s, once). Times are read from ChatClock.

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "CallPanelHost.h"
#include "VoicePanel.h"
#include "Wnd.h"

class QLabel;
class QListWidget;
class QPushButton;
class QSlider;
class QToolButton;

class CRadioChatDlg final : public CWnd, public VoicePanel {
 public:
  // The panel's drawn elements by id (the buttons, the mute buttons, the avatars, the texts).
  enum Element {
    kAccept = 1,
    kRefuse = 2,
    kCancel = 3,
    kHangUp = 4,
    kJoin = 5,
    kDissolve = 6,
    kExit = 7,
    kMic = 8,
    kSpeaker = 9,
    kOwnAvatar = 10,
    kPeerAvatar = 11,
    kDuration = 50,
    kCaption = 51,
  };
  enum Timer : UINT_PTR {
    kDialTimer = 1,
    kWatchTimer = 3,
    kLevelTimer = 5,
    kDialWaitTimer = 7,
    kUnansweredTimer = 8,
  };
  static constexpr int kMaxMeetingMembers = 20;

  CRadioChatDlg(QWidget* parent, CallPanelHost host);
  ~CRadioChatDlg() override;

  // VoicePanel.
  QWidget* Widget() override { return this; }
  void StartRequest() override;
  void SetState() override;
  void EndCall() override;
  void AcceptCall() override;
  void JoinMeeting() override;
  void FillMembers(std::int32_t memberId, std::uint16_t state) override;
  void ResetMembers() override;
  std::vector<std::int32_t> Members() const override;
  void EnableMeetingButton(bool enabled) override;
  void StartMemberRefresh() override;
  int CallSeconds() const override { return m_elapsed; }
  void Heard() override;

  // The buttons' handlers.
  void RefuseCall();
  void CancelRequest();
  void HangUpCall();
  void DissolveMeeting();
  void ExitMeeting();
  void ToggleMicrophone();
  void ToggleSpeaker();
  // The host removes a member (the member list's "踢出会议").
  void KickMember(std::int32_t memberId);

  // The panels open in the process.
  static int OpenCount();
  // The element's widget (null for an id without one); whether it is shown.
  QWidget* ElementWidget(int id) const;
  bool ElementShown(int id) const;
  QString DurationText() const;
  bool MediaConnected() const { return m_mediaConnected; }
  // The slider of the volume: hidden (0), speaker (1) or microphone (2), and its level.
  int SliderMode() const { return m_sliderMode; }
  QSlider* Slider() const { return m_slider; }

  // The credential the account registers with (the password digest of the sign-in); tests
  // set their own, an empty function gives the connection's back.
  static void SetCredentialSource(std::function<QString()> source);
  // Where a one-to-one caller's LAN test writes its dial mode: 1 the peer answered on its
  // local address (written when the test tells reached, or returns 1), 2 it did not. Tests
  // set their own test, an empty function gives the peer discovery's back.
  using LanTestFunction = std::function<int(std::uint32_t own, std::uint32_t peer, bool longWait,
                                            const std::function<void()>& reached)>;
  static void SetLanTest(LanTestFunction test);

  void OnTimer(UINT_PTR id) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  LRESULT OnCallState(WPARAM code, LPARAM);
  DECLARE_MESSAGE_MAP()

  bool Host() const { return fields.multi && fields.initiator; }
  bool InState1() const { return fields.connected; }
  std::uint32_t Key(std::size_t i) const;
  // The conversation's member ids (the list from entry 2).
  std::vector<std::uint32_t> ConversationMembers() const;
  // The meeting's timer 3: the user offline, the host offline (member), members offline (host).
  void WatchMeetingPresence();
  void LayoutControls();
  void ShowChatLine(const QString& text, bool keep = false);
  void SendControl(std::uint32_t code, bool withAddress = false);
  // Hangs the call up through the manager and has the window take the panel away.
  void ClosePanel();
  void RegisterAndDial();
  void Dial(const std::string& target);
  void StartLanTest();
  // The failure line of a dial (one-to-one) with the input device's wording.
  QString InputPrefix() const;
  void ApplyLevels();
  void ShowSlider(int mode);
  void SetLevelFromSlider(int position);
  void UpdateDurationText();
  void ShowMemberMenu(const QPoint& at);

  CallPanelHost m_host;
  QLabel* m_caption;
  QLabel* m_duration;
  QLabel* m_ownAvatar;
  QLabel* m_peerAvatar;
  QPushButton* m_accept;
  QPushButton* m_refuse;
  QPushButton* m_cancel;
  QPushButton* m_hangUp;
  QPushButton* m_join;
  QPushButton* m_dissolve;
  QPushButton* m_exit;
  QToolButton* m_mic;
  QToolButton* m_speaker;
  QListWidget* m_members;
  QSlider* m_slider;

  bool m_closing = false;
  bool m_dialStarted = false;
  bool m_mediaConnected = false;
  bool m_meetingButtonEnabled = true;
  std::int64_t m_lastHeard = 0;
  int m_keepAlive = 0;
  bool m_state1Seen = false;
  int m_dialWait = 0;
  std::shared_ptr<std::atomic<int>> m_dialMode;
  int m_speakerLevel = 80;
  int m_micLevel = 80;
  bool m_speakerApplied = false;
  bool m_micApplied = false;
  bool m_micMuted = false;
  bool m_speakerMuted = false;
  int m_sliderMode = 0;
  int m_sliderCountdown = 0;
  int m_elapsed = 0;
  std::int64_t m_nextTick = 0;
};
