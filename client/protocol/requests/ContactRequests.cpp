// The request builders of contacts, presence, restrictions, terminals and the password.

#include <algorithm>
#include <array>
#include <cstring>

#include "ByteOrder.h"
#include "Communicate.h"
#include "ConnectionValues.h"
#include "Log.h"
#include "TransactionIds.h"

namespace {

constexpr std::size_t kMaxProfileSize = 8192;
constexpr std::size_t kDigestField = 33;
constexpr std::size_t kProtectedField = 256;

// Copies at most the field's width; the rest of the field stays zero.
void CopyField(const QByteArray& text, std::uint8_t* field, std::size_t width) {
  std::memcpy(field, text.constData(), std::min(static_cast<std::size_t>(text.size()), width));
}

}  // namespace

void CCommunicate::RequestContactList(std::uint32_t since) {
  SendQueue.QueueU32(since, 9);
}

void CCommunicate::RequestContactIds(std::uint32_t since) {
  SendQueue.QueueU32(since, 67);
}

void CCommunicate::RequestPresenceList() {
  SendQueue.QueueRequest(13);
}

void CCommunicate::SendPresence(std::uint32_t ownId, std::uint32_t presence) {
  std::array<std::uint8_t, 8> body{};
  StoreU32BE(body.data(), ownId);
  StoreU32BE(body.data() + 4, presence);
  SendQueue.QueueRequest(15, body);
}

void CCommunicate::SendPersonalInfo(std::span<const std::uint8_t> data) {
  if (data.size() > kMaxProfileSize) {
    LogError(__FILE__, __LINE__, u"personal info too large (%u bytes)\r\n",
             static_cast<std::uint32_t>(data.size()));
    return;
  }
  SendMultiPart(data, 11);
}

void CCommunicate::RequestSendRestrictions() {
  SendQueue.QueueRequest(57);
}

void CCommunicate::RequestFlaggedIds() {
  SendQueue.QueueRequest(59);
}

void CCommunicate::RequestTimeWindow() {
  SendQueue.QueueRequest(61);
}

void CCommunicate::RequestCmd63() {
  SendQueue.QueueRequest(63);
}

void CCommunicate::RequestMailDomains(std::uint32_t since) {
  SendQueue.QueueU32(since, 78);
}

void CCommunicate::RequestLoginTerminals() {
  SendQueue.QueueRequest(94);
}

void CCommunicate::SendLoginManageRequest(std::uint32_t loginId) {
  std::array<std::uint8_t, 8> body{};
  StoreU32BE(body.data(), NextTransactionId());
  StoreU32BE(body.data() + 4, loginId);
  SendQueue.QueueRequest(96, body);
}

void CCommunicate::ChangePassword(const QString& newDigest, const QString& oldDigest,
                                  const QByteArray& protectedPassword) {
  // transaction id, old digest[33], new digest[33], protected new password[256], 2 reserved
  std::array<std::uint8_t, 4 + 2 * kDigestField + kProtectedField + 2> body{};
  StoreU32BE(body.data(), NextTransactionId());
  CopyField(oldDigest.toUtf8(), body.data() + 4, kDigestField);
  CopyField(newDigest.toUtf8(), body.data() + 4 + kDigestField, kDigestField);
  CopyField(protectedPassword, body.data() + 4 + 2 * kDigestField, kProtectedField);
  SendQueue.QueueRequest(278, body);
}
