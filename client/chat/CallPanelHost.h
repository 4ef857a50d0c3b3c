#pragma once
// What a panel asks of the window that hosts it.

#include <QString>

#include <functional>

struct CallPanelHost {
  std::function<void()> closeVoicePanel;
  // A system line of the call in the conversation (keep: also written to the chat log).
  std::function<void(const QString& line, bool keep)> showLine;
  // The meeting password check: true when the caller may go on.
  std::function<bool(const QString& password)> checkMeetingPassword;
  // Remote assistance: the panel's buttons.
  std::function<void()> acceptAssist;
  std::function<void()> refuseAssist;
  std::function<void()> cancelAssist;
  std::function<void()> stopAssist;
};
