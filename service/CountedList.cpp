/*
 * Puts the count before the entries and answers with both; the caller's count must match the
 * entries written.
 */
#include "CountedList.h"

#include "BodyBytes.h"
#include "ServiceHub.h"

void SendCountedList(ServiceHub& hub, std::uint16_t command, std::uint32_t count,
                     const BodyBytes& entries) {
  BodyBytes body;
  body.U32(count).Bytes(entries.Get());
  hub.Answer(command, body.Get());
}
