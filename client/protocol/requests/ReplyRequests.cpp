// The requests of the quick replies and the public files.

#include "ReplyRequests.h"

#include <algorithm>

#include "BodyBytes.h"
#include "CommandNumbers.h"
#include "QuickReplyPhraseRecord.h"
#include "SessionRequests.h"
#include "TransactionIds.h"
#include "Utf8Fields.h"

namespace {

// A reply's content as it travels: its UTF-8 length with the terminator, then the bytes.
void AppendContent(BodyBytes& body, const QString& content) {
  QByteArray bytes = content.toUtf8();
  bytes.append('\0');
  body.U32(static_cast<std::uint32_t>(bytes.size())).Bytes(AsBytes(bytes));
}

}  // namespace

void AddMyReply(const QuickReplyPhraseRecord& reply) {
  BodyBytes body;
  body.U32(NextTransactionId()).U32(static_cast<std::uint32_t>(reply.id));
  AppendContent(body, reply.content);
  SendMultiPart(body.Get(), CMDG_REPLY_ADD);
}

void ModifyMyReplies(const std::vector<QuickReplyPhraseRecord>& replies) {
  // A reply the server has not confirmed has no sid to name it by.
  if (replies.empty() ||
      std::any_of(replies.begin(), replies.end(),
                  [](const QuickReplyPhraseRecord& reply) { return reply.sid == 0; }))
    return;
  BodyBytes body;
  body.U32(NextTransactionId()).U32(static_cast<std::uint32_t>(replies.size()));
  for (const QuickReplyPhraseRecord& reply : replies) {
    body.U32(static_cast<std::uint32_t>(reply.sid));
    AppendContent(body, reply.content);
    body.U16(static_cast<std::uint16_t>(reply.state)).U32(static_cast<std::uint32_t>(reply.sort));
  }
  SendMultiPart(body.Get(), CMDG_REPLY_MODIFY);
}

void RequestPrivateReplies(std::uint32_t since) {
  SendU32(since, CMDG_PRIVATE_REPLIES_REQUEST);
}

void RequestPublicReplies(std::uint32_t since) {
  SendU32(since, CMDG_PUBLIC_REPLIES_REQUEST);
}

void RequestPublicFiles(std::uint32_t since) {
  SendU32(since, CMDG_PUBLIC_FILES_REQUEST);
}
