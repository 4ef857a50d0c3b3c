#pragma once
// The read reports and the calls for attention of a conversation window: activating the window
// reports the conversation's newest message stamp read (215) when the main window keeps one newer
// than the window reported last, and ends the window's call for attention; a message for a window
// that is not in front asks for attention (the tab of a docked window flashes instead), and only
// the window that asked stops it. Owned by the window (std::unique_ptr). UI thread.

#include <cstdint>
#include <functional>

class ChatConversation;
class QWidget;

class ChatAttention {
 public:
  // flashTab: the tab of a docked window flashes (on) or stops; false when the window is not
  // docked.
  ChatAttention(QWidget& window, const ChatConversation& chat,
                std::function<bool(bool on)> flashTab);

  // The window came to the front.
  void Activated();
  // The conversation's newest message stamp, when the main window keeps a newer one than the
  // window reported last, goes to the server as read (215).
  void ReportMessagesRead();
  bool HasMessageStamp() const;
  // The closing window drops the conversation's stamp from the main window's list.
  void ForgetMessageStamp();
  // Value 1 asks for attention while the window is not in front; another value stops a
  // request this window made.
  void FlashForMessage(int value);
  bool FlashFlag() const { return m_flashFlag; }

 private:
  QWidget& m_window;
  const ChatConversation& m_chat;
  std::function<bool(bool on)> m_flashTab;
  std::uint64_t m_lastReportedStamp = 0;
  bool m_flashFlag = false;
};
