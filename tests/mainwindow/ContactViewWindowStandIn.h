#pragma once
// The recording stand-in of the contact list views' windows (CallRecorder.h): the picker is
// cancelled. The contact views' own windows derive from it for what they build.

#include "CallRecorder.h"
#include "ContactViewWindowCalls.h"

class ContactViewWindowStandIn : public ContactViewWindowCalls {
 public:
  void OpenFindDialog() override { Record(u"open the find dialog"); }
  std::optional<std::vector<std::int32_t>> PickContacts(std::int32_t ownId) override {
    Record(QStringLiteral("pick contacts with %1 picked (cancelled)").arg(ownId));
    return std::nullopt;
  }

 private:
  static void Record(QStringView what) { CallRecorder::Record(u"contact views", what); }
};
