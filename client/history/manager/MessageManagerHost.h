#pragma once
// What the message manager asks of the program around it: the signed-in account, the clock
// and time zone its time filters use, the conversation starts of the main window, questions
// to the user, and the time-range chooser run modally. The program's implementation is
// MessageManagerForMainWindow; tests put a recording one. UI thread.

#include <QString>
#include <QTimeZone>

#include <cstdint>
#include <optional>
#include <vector>

#include "HistoryRecords.h"

class QWidget;

class MessageManagerHost {
 public:
  virtual ~MessageManagerHost() = default;

  virtual std::int32_t OwnId() = 0;
  virtual QString AccountName() = 0;
  // The product's display name (one product has no 企业APP category).
  virtual QString ProductName() = 0;
  // The account signed in with sending disabled: it reads its history but starts nothing.
  virtual bool SendingDisabled() = 0;
  // Whether a visitor can be answered (its reply state is 1).
  virtual bool VisitorAnswerable(std::int32_t visitorId) = 0;
  virtual std::int64_t Now() = 0;
  virtual QTimeZone TimeZone() = 0;

  virtual void OpenChatWindow(std::int32_t contactId) = 0;
  virtual void StartMultiChat(const std::vector<std::int32_t>& ids) = 0;
  // Opens a stored multi-person conversation again with its members.
  virtual void OpenStoredMultiChat(const QString& members, std::int32_t creatorId,
                                   std::int32_t chatId) = 0;
  virtual void ShowContactCard(std::int32_t id) = 0;

  // The program's message box: 1 for 确定. buttons as ShowMsgBox's.
  virtual int Ask(QWidget* over, const QString& text, const QString& title, int buttons) = 0;
  // Runs the time-range chooser modally (mode 0 delete, 1 export); the chosen span, or
  // nothing when it was cancelled.
  virtual std::optional<HistoryTimeRange> ChooseTimeRange(QWidget* over, int mode) = 0;
};
