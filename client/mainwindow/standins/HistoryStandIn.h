#pragma once
// The recording stand-in of the message history (CallRecorder.h).

#include "CallRecorder.h"
#include "HistoryCalls.h"

class HistoryStandIn final : public HistoryCalls {
 public:
  void OpenMessageManager() override { Record(u"open the message manager"); }

 private:
  static void Record(QStringView what) { CallRecorder::Record(u"message history", what); }
};
