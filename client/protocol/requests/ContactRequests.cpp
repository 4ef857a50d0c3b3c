// The request builders of contacts, presence, restrictions, terminals and the password.

#include "ContactRequests.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <mutex>

#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "ConnectionValues.h"
#include "Log.h"
#include "SessionRequests.h"
#include "TransactionIds.h"

namespace {

constexpr std::size_t kMaxProfileSize = 8192;
constexpr std::size_t kDigestField = 33;
constexpr std::size_t kProtectedField = 256;

// Copies at most the field's width; the rest of the field stays zero.
void CopyField(const QByteArray& text, std::uint8_t* field, std::size_t width) {
  // Text longer than the field is cut without a terminator, so a C string in the field ends
  // properly only while the text is shorter than the width.
  std::memcpy(field, text.constData(), std::min(static_cast<std::size_t>(text.size()), width));
}

// The times of the open contact-list requests, oldest first, and the number of open
// presence-list requests.
struct OpenContactLists {
  // Guards both the deque and the counter, since requests and answers may come from different
  // threads. It is not recursive, so a function holding it must not call another one here that
  // locks.
  std::mutex lock;
  std::deque<std::uint32_t> since;
  int presenceLists = 0;
};

// The function-local static is built once, on first use, even when several threads arrive
// together.
OpenContactLists& OpenLists() {
  static OpenContactLists lists;
  return lists;
}

}  // namespace

void RequestContactList(std::uint32_t since) {
  OpenContactLists& open = OpenLists();
  std::lock_guard<std::mutex> guard(open.lock);
  // The time is recorded before the request is queued, both under the lock. So an answer cannot
  // find the list without its request, and two threads cannot queue in an order other than that of
  // the deque.
  open.since.push_back(since);
  SendQueue.QueueU32(since, CMDG_CONTACT_LIST_REQUEST);
}

bool WholeContactListAsked() {
  OpenContactLists& open = OpenLists();
  std::lock_guard<std::mutex> guard(open.lock);
  // Time 0 stands for the whole list. With open times 0 and 500 this is true until the first
  // answer is taken, then false.
  return std::find(open.since.begin(), open.since.end(), 0u) != open.since.end();
}

std::optional<std::uint32_t> ContactListAnswered() {
  OpenContactLists& open = OpenLists();
  std::lock_guard<std::mutex> guard(open.lock);
  // An empty result differs from a contained 0: the former means no request was open, the latter
  // that the whole list was answered.
  if (open.since.empty()) return std::nullopt;
  const std::uint32_t since = open.since.front();
  open.since.pop_front();
  return since;
}

void ForgetContactListRequests() {
  OpenContactLists& open = OpenLists();
  std::lock_guard<std::mutex> guard(open.lock);
  open.since.clear();
  open.presenceLists = 0;
}

void RequestContactIds(std::uint32_t since) {
  SendQueue.QueueU32(since, CMDG_CONTACT_IDS_REQUEST);
}

void RequestPresenceList() {
  OpenContactLists& open = OpenLists();
  std::lock_guard<std::mutex> guard(open.lock);
  // Counted before queueing for the same reason as the contact-list times: a quick answer must
  // find its request.
  ++open.presenceLists;
  SendQueue.QueueRequest(CMDG_PRESENCE_LIST_REQUEST);
}

bool PresenceListAsked() {
  OpenContactLists& open = OpenLists();
  std::lock_guard<std::mutex> guard(open.lock);
  return open.presenceLists > 0;
}

void PresenceListAnswered() {
  OpenContactLists& open = OpenLists();
  std::lock_guard<std::mutex> guard(open.lock);
  // Stops at zero. An answer arriving after the counter was cleared would otherwise leave -1, and
  // the next request would raise it just to 0 and look unasked.
  if (open.presenceLists > 0) --open.presenceLists;
}

void SendPresence(std::uint32_t ownId, std::uint32_t presence) {
  std::array<std::uint8_t, 8> body{};
  StoreU32BE(body.data(), ownId);
  StoreU32BE(body.data() + 4, presence);
  SendQueue.QueueRequest(CMDG_PRESENCE, body);
}

void SendPersonalInfo(std::span<const std::uint8_t> data) {
  // Exactly 8192 bytes still pass; 8193 are logged and nothing is queued.
  if (data.size() > kMaxProfileSize) {
    LogError(__FILE__, __LINE__, u"personal info too large (%u bytes)\r\n",
             static_cast<std::uint32_t>(data.size()));
    return;
  }
  SendMultiPart(data, CMDG_CONTACT_UPDATE);
}

void RequestSendRestrictions() {
  SendQueue.QueueRequest(CMDG_SEND_RESTRICTIONS_REQUEST);
}

void RequestFlaggedIds() {
  SendQueue.QueueRequest(CMDG_FLAGGED_IDS_REQUEST);
}

void RequestTimeWindow() {
  SendQueue.QueueRequest(CMDG_TIME_WINDOW_REQUEST);
}

void RequestCmd63() {
  SendQueue.QueueRequest(CMDG_SIGNAL_REQUEST);
}

void RequestMailDomains(std::uint32_t since) {
  SendQueue.QueueU32(since, CMDG_MAIL_DOMAINS_REQUEST);
}

void RequestLoginTerminals() {
  SendQueue.QueueRequest(CMDG_TERMINALS_REQUEST);
}

void SendLoginManageRequest(std::uint32_t loginId) {
  std::array<std::uint8_t, 8> body{};
  StoreU32BE(body.data(), NextTransactionId());
  StoreU32BE(body.data() + 4, loginId);
  SendQueue.QueueRequest(CMDG_TERMINAL_LOGOFF, body);
}

void ChangePassword(const QString& newDigest, const QString& oldDigest,
                    const QByteArray& protectedPassword) {
  // transaction id, old digest[33], new digest[33], protected new password[256], 2 reserved
  std::array<std::uint8_t, 4 + 2 * kDigestField + kProtectedField + 2> body{};
  // Offsets in the 328-byte body: transaction 0, old digest 4, new digest 37, protected password
  // 70, reserved 326. A 32-digit digest leaves the last byte of its field zero.
  StoreU32BE(body.data(), NextTransactionId());
  CopyField(oldDigest.toUtf8(), body.data() + 4, kDigestField);
  CopyField(newDigest.toUtf8(), body.data() + 4 + kDigestField, kDigestField);
  CopyField(protectedPassword, body.data() + 4 + 2 * kDigestField, kProtectedField);
  SendQueue.QueueRequest(CMDG_CHANGE_PASSWORD, body);
}
