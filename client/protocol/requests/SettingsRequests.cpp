// The requests of the do-not-notify list and of the personal settings.

#include "BodyBytes.h"
#include "Communicate.h"
#include "TransactionIds.h"
#include "Utf8Fields.h"

void CCommunicate::SetMessageNoHint(std::uint32_t operation,
                                    const std::vector<std::uint32_t>& ids) {
  if (ids.empty()) return;
  BodyBytes body;
  body.U32(NextTransactionId()).U32(operation).U32(static_cast<std::uint32_t>(ids.size()));
  body.U32s(ids);
  SendMultiPart(body.Get(), 166);
}

void CCommunicate::SendPersonalSettings(const std::vector<std::uint32_t>& values) {
  if (values.empty()) return;
  BodyBytes body;
  body.U32(NextTransactionId()).U32s(values);
  SendMultiPart(body.Get(), 170);
}
