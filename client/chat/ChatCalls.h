#pragma once
// The calls of a conversation window: the voice call or meeting (ChatVoiceCall) and the remote
// assistance (ChatRemoteAssist), the host their panels call back, and what closing the window
// asks and ends of them. Owned by the window (std::unique_ptr). UI thread.

#include <QString>

#include <memory>

#include "CallPanelHost.h"
#include "ChatRemoteAssist.h"
#include "ChatVoiceCall.h"

class CWnd;
class ChatConversation;

class ChatCalls {
 public:
  // The calls' own calls of the window; the panels' host is the calls' own.
  ChatCalls(CWnd& window, ChatConversation& chat, ChatVoiceCall::WindowCalls voice,
            ChatRemoteAssist::WindowCalls assist);
  ~ChatCalls();

  // The voice page (tab 4 of the right panel), the voice call and the meeting (ChatVoiceCall).
  ChatVoiceCall& VoiceCall() { return *m_voiceCall; }
  const ChatVoiceCall& VoiceCall() const { return *m_voiceCall; }
  // The remote-assistance page (tab 1 of a one-to-one window) and its sessions
  // (ChatRemoteAssist).
  ChatRemoteAssist& RemoteAssist() { return *m_remoteAssist; }
  const ChatRemoteAssist& RemoteAssist() const { return *m_remoteAssist; }

  // The question of closing the window while a call, meeting or remote assistance runs
  // (the assistance's first); empty when closing ends none.
  QString CloseQuestion() const;
  // The window closes: a call or meeting ends through the server before its panel goes, and
  // the remote assistance ends.
  void EndOnClose();

 private:
  // What the call panels call back: the voice panel's lines and password check, the answers
  // to and the end of a remote assistance.
  CallPanelHost Host();

  std::unique_ptr<ChatVoiceCall> m_voiceCall;
  std::unique_ptr<ChatRemoteAssist> m_remoteAssist;
};
