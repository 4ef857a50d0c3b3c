#pragma once
// Voice calls, voice meetings and remote assistance as the server notices (3095, sub-codes 4
// to 13, 24 and 25) bring them: a request, invitation or call reaches the peer's or the
// conversation's window (made hidden when needed, the event kept in it until it is shown),
// the invitation pop-up, the message box, the chat log and the sound "recv.wav"; answers and
// control codes change the window's call. A second call of a peer whose invitation still
// waits is answered busy; every control code must carry the window's call stamp; a peer's
// acceptance of remote assistance starts a session only for the user's own waiting request or
// invitation, with the id the server gave it. Each handler frees its record. UI thread.

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

#include "ConnectionMessages.h"

class CMessageBoxStore;
class IncomingMessageHost;
class MessageBoxHost;
struct RemoteAssistRecord;
struct VoiceSignalRecord;

class CCallNotices {
 public:
  // now: the time in seconds since 1970.
  CCallNotices(MessageBoxHost& box, IncomingMessageHost& host, CMessageBoxStore& store,
               std::function<std::int64_t()> now);

  // Takes the record of a sub-code of this family; false for other sub-codes (nothing taken).
  bool OnServerNotice(WPARAM subCode, LPARAM lParam);

  void OnRemoteAssistNotice(const RemoteAssistRecord& record);
  void OnRemoteAssistAnswer(const RemoteAssistRecord& record);
  void OnVoiceInvitation(const VoiceSignalRecord& record);
  void OnVoiceControl(const VoiceSignalRecord& record);
  void OnMeetingInvitation(const VoiceSignalRecord& record);
  void OnMeetingRemoved(const VoiceSignalRecord& record);
  // Sub-codes 6, 7, 9 to 12: the conversation's created window takes the event.
  void OnMeetingEvent(WPARAM subCode, const VoiceSignalRecord& record);

  // The path of the invitation sound.
  static QString InvitationSound();

 private:
  void PlayInvitationSound();
  // "%H:%M:%S" of now.
  QString ClockText() const;

  MessageBoxHost& m_box;
  IncomingMessageHost& m_host;
  CMessageBoxStore& m_store;
  std::function<std::int64_t()> m_now;
};
