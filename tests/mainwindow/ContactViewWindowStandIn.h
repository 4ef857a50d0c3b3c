#pragma once
// The recording stand-in of the contact list views' windows (CallRecorder.h): the picker is
// cancelled.

#include "CallRecorder.h"
#include "ContactViewWindowCalls.h"

class ContactViewWindowStandIn final : public ContactViewWindowCalls {
 public:
  std::optional<std::vector<std::int32_t>> PickContacts(std::int32_t ownId) override {
    Record(QStringLiteral("pick contacts with %1 picked (cancelled)").arg(ownId));
    return std::nullopt;
  }

 private:
  static void Record(QStringView what) { CallRecorder::Record(u"contact views", what); }
};
