#pragma once
// The window shakes of a one-to-one conversation: one sent to the partner at most every 10
// seconds of the whole run (too soon a tip, the partner offline a notice, the user's account
// barred from sending a notice), each sent or received shake told in the view and the
// partner's log, and the window jumping for a sent shake and for a received one while the user
// shows shakes; a shake that comes before the window is shown waits in the conversation. Owns
// the window's jump. Owned by the window (std::unique_ptr). UI thread.

#include <QString>

#include <functional>
#include <memory>

#include "ChatConversation.h"

class ChatShakeAnimation;
class QWidget;

class ChatShakes {
 public:
  // What the shakes ask of their window.
  struct WindowCalls {
    // A refusal as a notice line, the input focused.
    std::function<void(const QString& text)> notice;
    // A notice line at the end of the message view.
    std::function<void(const QString& line)> line;
    // A tip in the band above the message view.
    std::function<void(const QString& text)> tip;
    // Whether the service bars sending to the partner; the window tells what it must.
    std::function<bool()> sendBarred;
    std::function<void()> showAndActivate;
    // An item kept for the window while it was never shown.
    std::function<void(const PendingChatItem& item)> keep;
    // The message view to its end, its pop-up closed.
    std::function<void()> viewToEnd;
  };
  ChatShakes(QWidget& window, const ChatConversation& chat, WindowCalls calls);
  ~ChatShakes();

  void SendShake();
  void OnShakeReceived();
  // From a shake's start until its last step.
  bool Shaking() const;

 private:
  QWidget& m_window;
  const ChatConversation& m_chat;
  WindowCalls m_calls;
  std::unique_ptr<ChatShakeAnimation> m_jump;
};
