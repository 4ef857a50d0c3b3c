#pragma once
// A message manager host for tests: the history fixture's own account, a settable clock,
// product and sending state, the conversation starts and choosers it was asked for, and the
// answers it gives to questions and to the time-range chooser.

#include <QStringList>

#include <optional>

#include "HistoryFixture.h"
#include "MessageManagerHost.h"

class RecordingHost final : public MessageManagerHost {
 public:
  std::int32_t OwnId() override { return HistoryIds::kOwn; }
  QString AccountName() override { return QStringLiteral("alice"); }
  QString ProductName() override { return product; }
  bool SendingDisabled() override { return sendingDisabled; }
  bool VisitorAnswerable(std::int32_t id) override { return id == HistoryIds::kWebVisitor; }
  std::int64_t Now() override { return now; }
  QTimeZone TimeZone() override { return QTimeZone::utc(); }
  void OpenChatWindow(std::int32_t id) override { calls << QStringLiteral("chat %1").arg(id); }
  void StartMultiChat(const std::vector<std::int32_t>& ids) override {
    calls << QStringLiteral("multi chat of %1 from %2").arg(ids.size()).arg(ids.front());
  }
  void OpenStoredMultiChat(const QString& members, std::int32_t creator,
                           std::int32_t chat) override {
    calls << QStringLiteral("stored chat %1/%2 with %3").arg(creator).arg(chat).arg(members);
  }
  void ShowContactCard(std::int32_t id) override { calls << QStringLiteral("card %1").arg(id); }
  int Ask(QWidget*, const QString& text, const QString&, int) override {
    asked << text;
    return answer;
  }
  std::optional<HistoryTimeRange> ChooseTimeRange(QWidget*, int mode) override {
    calls << QStringLiteral("chooser %1").arg(mode);
    return range;
  }

  QString product = QStringLiteral("Pelquardo");
  bool sendingDisabled = false;
  std::int64_t now = 0;
  int answer = 1;
  std::optional<HistoryTimeRange> range;
  QStringList calls;
  QStringList asked;
};
