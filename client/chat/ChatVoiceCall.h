#pragma once
// The voice call or meeting of a conversation window: the voice button and its menu, the
// opening of a call or meeting with its refusals, the panel the voice library makes for it (a
// hidden child of the window), the page the right panel shows for it, what closing that page
// asks and does, the call's control codes, the meeting's answers (created, membership,
// information, dissolution) with its password, multi-person voice and the voice-device
// settings. Owned by the window (std::unique_ptr), which lends it its notice lines, its tabs and
// its voice button. UI thread.

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "CallPanelHost.h"
#include "VoicePageHooks.h"

class ChatConversation;
#include "VoicePanel.h"

class ChatVoiceCall {
 public:
  // What the call asks of its window.
  struct WindowCalls {
    // The voice page went: the first page is chosen where the voice page was, the tabs laid
    // out again.
    std::function<void()> pageClosed;
    // A notice line in the conversation's view.
    std::function<void(const QString& line)> notice;
    // The right panel's tabs laid out again.
    std::function<void()> updateTabs;
    // A refusal as a notice line, the input focused.
    std::function<void(const QString& text)> refusal;
    // A tip in the band above the message view.
    std::function<void(const QString& text)> tip;
    // Whether the service bars the user's call to the peer; the window tells what it must.
    std::function<bool()> sendBarred;
    std::function<bool()> signedIn;
    // A group window short of receivers offers to invite people.
    std::function<void()> offerInvitation;
    std::function<void()> showAndActivate;
    // The voice page chosen, the right panel expanded, the tabs laid out, the input focused.
    std::function<void()> showPage;
    // The voice button (element 28): its place, none while it is off; and it turned on or off.
    std::function<std::optional<QRect>()> button;
    std::function<void(bool enabled)> enableButton;
    // Attention called for while the window is not in front.
    std::function<void()> callForAttention;
    // What the panels ask of the window.
    std::function<CallPanelHost()> host;
  };
  // window: the parent of the panel and of its questions; chat: the window's conversation.
  ChatVoiceCall(QWidget& window, ChatConversation& chat, WindowCalls calls);
  ~ChatVoiceCall();

  // The voice button: a click in its right-most 19 pixels opens the voice menu, elsewhere it
  // starts a call or meeting. clientPos: where it was clicked, in the window.
  void OnVoiceButton();
  void OnVoiceButtonAt(QPoint clientPos);
  // Opens the voice panel (own: the user starts the call or meeting; else an incoming one)
  // and sends its opening request; the refusals are notice lines, tips or questions.
  void StartVoiceSession(bool own);
  // "多人语音": the picked people's conversation starts a meeting.
  void StartMultiVoice();
  void OpenVoiceSettings();
  // A control code of a one-to-one call (OnCallState), the page closed when the call ended.
  void OnVoiceCallState(int code);
  // The peer of a one-to-one call is told that the user cancels it, and the page goes.
  void SendVoiceCancel();
  void AcceptVoiceInvitation();
  void JoinVoiceMeeting();
  // The panel and its page go (Close), the voice button comes back unless the user left.
  void CloseVoicePanel();

  // Makes the panel with the fields, sends its opening request and shows it as the voice page;
  // false when the program makes no panel. Nothing is made while a panel is open.
  bool Open(const VoicePanel::Fields& fields, CallPanelHost host);
  // The voice engine hangs up the panel's call and the panel and its page go; false when no
  // panel was open.
  bool Close();
  VoicePanel* Panel() const { return m_panel.get(); }

  // The page the right panel shows for the call and the hooks of its closing, as a voice
  // library's own page attaches itself; Detach forgets both (the page stays with its owner).
  void Attach(QWidget* page, VoicePageHooks hooks);
  void Detach();
  QWidget* Page() const { return m_page; }

  // What closing the page asks first: none while no page is shown or it has no question.
  VoicePageHooks::Question Question() const;
  // Ends what runs on the page, then takes the page away, each through its hook.
  void EndOnClose() const;
  void ClosePage() const;

  // A control code of a one-to-one call: 1 shows the panel connected; any other ends the call,
  // after a notice line (kept in the peer's log) where the user is told why. The window then
  // closes the page, calling for attention first when the peer refused the user's call.
  // A keep-alive (30) is heard by the panel and changes nothing else.
  enum class CallState { Connected, Heard, Ended, Refused };
  CallState OnCallState(int code);
  // A system line of the panel in the conversation, also written to the peer's log (keep) of a
  // one-to-one conversation.
  void ShowLine(const QString& line, bool keep);
  // Asks for the meeting's password (sets an optional one while it has none); true when the
  // caller may go on.
  bool CheckMeetingPassword(const QString& password);
  // Meeting answers: created (the meeting's creator, whether it was created from this
  // terminal, the voice address and port), membership (end: the meeting ended for the user),
  // information (code 0) or dissolution (code 1), and a change that asks for the meeting again.
  void OnMeetingCreated(std::int32_t creatorId, bool createdHere, std::uint32_t address,
                        std::uint16_t port);
  void OnMeetingMemberChange(bool end);
  struct MeetingInfo {
    int code = 0;
    std::int32_t creatorId = 0;
    std::int32_t meetingValue = 0;
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    QString password;
    std::vector<std::int32_t> members;
  };
  void OnMeetingDissolved(const MeetingInfo& info);
  void OnMeetingKick();
  // Invites a participant (not the user) into the meeting of a multi-person conversation.
  void InviteToMeeting(std::int32_t memberId);

 private:
  // The questions of the panel made here.
  VoicePageHooks PanelHooks();

  QWidget& m_window;
  ChatConversation& m_chat;
  WindowCalls m_calls;
  std::unique_ptr<VoicePanel> m_panel;
  QPointer<QWidget> m_page;
  VoicePageHooks m_hooks;
};
