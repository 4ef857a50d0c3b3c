#pragma once
// The presenters of broadcasts, system messages and OA messages (kinds 3, 4 and 6 of the
// received messages), of the user's own broadcast that could not be sent, and of the notice
// that the restrictions refused some recipients (3092). A broadcast goes to the broadcast log
// and its window: shown at once when chat windows pop up, else kept hidden behind a pending
// notice and a message-box entry (the entry also when no window can be made). System and OA
// messages go to the tray bubble, a system message only when it is meant for this client.
// The failure and refusal notices take strictly increasing times. UI thread.

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class CMessageBoxStore;
class IncomingMessageHost;
class MessageBoxHost;
struct BroadcastShown;
struct ReceivedMessage;

class CNoticeMessages {
 public:
  // What the presenters read of the world: the time now (seconds since 1970), and the program's
  // version number from version.txt (nothing when it cannot be read).
  struct Environment {
    std::function<std::int64_t()> now;
    std::function<std::optional<std::uint32_t>()> programVersion;
  };
  // The program's: the clock and the program folder's version.txt.
  static Environment ProgramEnvironment();

  CNoticeMessages(MessageBoxHost& box, IncomingMessageHost& host, CMessageBoxStore& store,
                  Environment environment);

  // Each clears playSound when no sound is wanted.
  void OnBroadcastMessage(ReceivedMessage& message, bool& playSound);
  void OnSystemMessage(ReceivedMessage& message, bool& playSound);
  void OnOaMessage(ReceivedMessage& message, bool& playSound);
  // The user's own broadcast (text: recipients, "\n", body) that could not be sent.
  void OnBroadcastNotSent(const ReceivedMessage& message);
  // The refusal the broadcast window reports (an empty or null text does nothing).
  void OnSendRefusedNotice(std::unique_ptr<QString> text);

  // The time a failure or refusal notice of time T takes: T, or one past the last notice's
  // time when that is not earlier than T.
  std::int64_t NextNoticeTime(std::int64_t time);

 private:
  // Shows the broadcast window at once when chat windows pop up and one can be made;
  // otherwise keeps the window hidden behind a pending notice (while the message box window
  // is closed) and gives the caller the message box's turn. True when shown.
  bool ShowOrKeepHidden(const BroadcastShown& broadcast, std::int32_t noticeId,
                        std::int32_t avatarIndex, std::int64_t noticeTime);
  void FlashMessageBox();

  MessageBoxHost& m_box;
  IncomingMessageHost& m_host;
  CMessageBoxStore& m_store;
  Environment m_environment;
  std::int64_t m_lastNoticeTime = 0;
};
