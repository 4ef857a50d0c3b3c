/*
 * Records requests to open the message manager, with or without a conversation to show, and opens
 * nothing.
 */
#pragma once
// The recording stand-in of the message history (CallRecorder.h).

#include "CallRecorder.h"
#include "HistoryCalls.h"

class HistoryStandIn final : public HistoryCalls {
 public:
  void OpenMessageManager() override { Record(u"open the message manager"); }
  void OpenHistoryFor(int kind, std::int32_t id, bool wholeConversation) override {
    // The id comes before the kind: kind 2 with id 12 gives "on 12 of kind 2".
    Record(QStringLiteral("open the message manager on %1 of kind %2%3")
               .arg(id)
               .arg(kind)
               .arg(wholeConversation ? QStringLiteral(" (whole conversation)") : QString()));
  }

 private:
  static void Record(QStringView what) { CallRecorder::Record(u"message history", what); }
};
