/*
 * Records the two requests for tips as fixed lines under "tips"; no window is created and nothing
 * is remembered between calls.
 */
#pragma once
// The recording stand-in of the tips (CallRecorder.h).

#include "CallRecorder.h"
#include "TipsCalls.h"

class TipsStandIn final : public TipsCalls {
 public:
  void CreateNewMailTip() override { Record(u"create the new-mail tip"); }
  void PrepareNewFeatureShow() override { Record(u"prepare the show of new features"); }

 private:
  static void Record(QStringView what) { CallRecorder::Record(u"tips", what); }
};
