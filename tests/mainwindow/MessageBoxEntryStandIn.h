#pragma once
// The recording stand-in of the message box's entries (CallRecorder.h), with entries waiting
// when the test says so.

#include "CallRecorder.h"
#include "MessageBoxEntryCalls.h"

class MessageBoxEntryStandIn final : public MessageBoxEntryCalls {
 public:
  void RemoveEntry(std::int32_t senderId, std::int64_t time) override {
    CallRecorder::Record(u"message box",
                         QStringLiteral("remove the entry of %1 at %2").arg(senderId).arg(time));
  }
  bool HasEntries() override { return hasEntries; }
  bool hasEntries = false;  // what the test lets wait
};
