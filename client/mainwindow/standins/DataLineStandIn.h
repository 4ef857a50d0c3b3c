/*
 * Answers the data line's calls by recording them and keeps no transfer state, so marking a file
 * finished changes nothing that a later listing returns.
 */
#pragma once
// The recording stand-in of the data line (CallRecorder.h): it has no transfers.

#include "CallRecorder.h"
#include "DataLineCalls.h"

class DataLineStandIn final : public DataLineCalls {
 public:
  std::vector<DataLineTransfer> Transfers() override {
    Record(u"list its transfers (not yet: none)");
    // A caller that loops over the result simply does nothing.
    return {};
  }
  void MarkFinished(std::int32_t fileId, bool sending) override {
    Record(QStringLiteral("mark the %1 of file %2 finished")
               .arg(sending ? QStringLiteral("sending") : QStringLiteral("receiving"))
               .arg(fileId));
  }
  void ShowItemState(std::int32_t fileId) override {
    Record(QStringLiteral("show the state of file %1").arg(fileId));
  }

 private:
  static void Record(QStringView what) { CallRecorder::Record(u"data line", what); }
};
