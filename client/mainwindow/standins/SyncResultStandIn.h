/*
 * Records what would be done with synchronisation answers under "synchronisation results"; no
 * contact, account or request is touched.
 */
#pragma once
// The recording stand-in of the synchronisation results (CallRecorder.h).

#include "CallRecorder.h"
#include "SyncResultCalls.h"

class SyncResultStandIn final : public SyncResultCalls {
 public:
  void OnSyncResult(WPARAM command, std::unique_ptr<PacketCopy> packet) override {
    // Owns the packet and frees it on return, keeping only its size. The packet must not be null,
    // as its bytes are read untested.
    Record(QStringLiteral("store the answer to command %1 (%2 bytes)")
               .arg(command)
               .arg(packet->bytes.size()));
  }
  void OnContactsDeleted(std::uint32_t timeStamp) override {
    Record(QStringLiteral("remove the contacts deleted since %1").arg(timeStamp));
  }
  void OnOwnAccountRemoved() override { Record(u"sign off the removed own account"); }
  void OnResyncRequest() override { Record(u"send the synchronisation requests again"); }

 private:
  static void Record(QStringView what) { CallRecorder::Record(u"synchronisation results", what); }
};
