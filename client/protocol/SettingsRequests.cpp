// The requests of the do-not-notify list and of the personal settings.

#include "Communicate.h"
#include "TransactionIds.h"
#include "Utf8Fields.h"

void CCommunicate::SetMessageNoHint(std::uint32_t operation,
                                    const std::vector<std::uint32_t>& ids) {
  if (ids.empty()) return;
  BodyWriter body;
  // The count precedes the ids: three ids make a body of 12 + 12 = 24 bytes.
  body.U32(NextTransactionId()).U32(operation).U32(static_cast<std::uint32_t>(ids.size()));
  body.U32List(ids);
  SendMultiPart(body.Bytes(), 166);
}

// No count is written, so the number of values shows only in the body length. An empty list sends
// nothing.
void CCommunicate::SendPersonalSettings(const std::vector<std::uint32_t>& values) {
  if (values.empty()) return;
  BodyWriter body;
  body.U32(NextTransactionId()).U32List(values);
  SendMultiPart(body.Bytes(), 170);
}
