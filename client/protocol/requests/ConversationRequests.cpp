// Requests of multi-person conversations: bringing people in (21) and members leaving (23).

#include "ConversationRequests.h"

#include <vector>

#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "SessionRequests.h"

namespace {

// Grows the body by four bytes and writes the id into the new end. The data pointer is taken again
// after each resize, because growing may move the buffer.
void AppendIds(std::vector<std::uint8_t>& body, std::span<const std::uint32_t> ids) {
  for (std::uint32_t id : ids) {
    body.resize(body.size() + 4);
    StoreU32BE(body.data() + body.size() - 4, id);
  }
}

void AppendCount(std::vector<std::uint8_t>& body, std::size_t count) {
  // A count travels in the same four-byte big-endian form as an id, so it goes through AppendIds
  // as a list of one.
  const std::uint32_t value = static_cast<std::uint32_t>(count);
  AppendIds(body, std::span(&value, 1));
}

}  // namespace

void SendMultiChatInvite(std::uint32_t creatorId, std::uint32_t chatId,
                         std::span<const std::uint32_t> present,
                         std::span<const std::uint32_t> added) {
  std::vector<std::uint8_t> body;
  // 16 bytes hold creator, chat and the two counts; two present and one added member make 28.
  body.reserve(16 + 4 * (present.size() + added.size()));
  const std::uint32_t head[] = {creatorId, chatId};
  AppendIds(body, head);
  AppendCount(body, present.size());
  AppendIds(body, present);
  AppendCount(body, added.size());
  AppendIds(body, added);
  SendMultiPart(body, CMDG_MULTICHAT_INVITE);
}

void SendMultiChatMembers(std::uint32_t creatorId, std::uint32_t chatId,
                          std::span<const std::uint32_t> ids) {
  std::vector<std::uint8_t> body;
  // One count fewer than in the invitation: 12 bytes plus four per member.
  body.reserve(12 + 4 * ids.size());
  const std::uint32_t head[] = {creatorId, chatId};
  AppendIds(body, head);
  AppendCount(body, ids.size());
  AppendIds(body, ids);
  SendMultiPart(body, CMDG_MULTICHAT_LEAVE);
}
