// The requests of the do-not-notify list and of the personal settings.

#include "SettingsRequests.h"

#include "BodyBytes.h"
#include "CommandNumbers.h"
#include "SessionRequests.h"
#include "TransactionIds.h"
#include "Utf8Fields.h"

// An empty list returns before a transaction number is drawn.
void SetMessageNoHint(std::uint32_t operation, const std::vector<std::uint32_t>& ids) {
  if (ids.empty()) return;
  BodyBytes body;
  body.U32(NextTransactionId()).U32(operation).U32(static_cast<std::uint32_t>(ids.size()));
  body.U32s(ids);
  SendMultiPart(body.Get(), CMDG_NO_HINT_CHANGE);
}

// The values follow the transaction number without a count, unlike the ids above, so their order
// must be kept. The number is not returned to the caller.
void SendPersonalSettings(const std::vector<std::uint32_t>& values) {
  if (values.empty()) return;
  BodyBytes body;
  body.U32(NextTransactionId()).U32s(values);
  SendMultiPart(body.Get(), CMDG_PERSONAL_SETTINGS);
}
