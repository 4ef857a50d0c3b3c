#pragma once
// The recording stand-in of what a message view asks of the conversation window that is not
// built yet: its input-item table and notice strip (RichEditOwnerCalls). Registered while this
// object lives; the program makes one at start-up, tests one per fixture.

#include <QStringList>

#include "CallRecorder.h"
#include "RichEditOwnerCalls.h"

class RichEditOwnerStandIn final : public RichEditOwnerCalls {
 public:
  void AddInputItem(HWND, std::int32_t itemId, int kind, const QString& text) override {
    Record(QStringLiteral("record input item %1 of kind %2 (%3)").arg(itemId).arg(kind).arg(text));
  }
  void ShowNoShakeTip(HWND, const QString& text) override {
    Record(QStringLiteral("show the tip \"%1\"").arg(text));
  }

 private:
  static void Record(const QString& what) { CallRecorder::Record(u"conversation window", what); }
};

class MessageViewStandIns {
 public:
  MessageViewStandIns();
  ~MessageViewStandIns();
  MessageViewStandIns(const MessageViewStandIns&) = delete;
  MessageViewStandIns& operator=(const MessageViewStandIns&) = delete;

  // The interfaces whose stand-in is still registered.
  QStringList Served() const;

 private:
  RichEditOwnerStandIn m_owner;
};
