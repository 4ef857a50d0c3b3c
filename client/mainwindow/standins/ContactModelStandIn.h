#pragma once
// The recording stand-in of the contact model (CallRecorder.h): it keeps an own record of its
// own and records every other call.

#include "CallRecorder.h"
#include "ContactModelCalls.h"

class ContactModelStandIn final : public ContactModelCalls {
 public:
  ContactInfo& OwnRecord() override { return m_own; }
  void MarkAllOffline() override { Record(u"mark every contact offline"); }
  void LoadOrgConfig() override { Record(u"load the organisation configuration"); }
  bool HandleMessage(UINT message, WPARAM wParam, LPARAM) override {
    Record(QStringLiteral("handle message %1 (%2)").arg(message).arg(wParam));
    return true;
  }

 private:
  static void Record(QStringView what) { CallRecorder::Record(u"contact model", what); }

  ContactInfo m_own;
};
