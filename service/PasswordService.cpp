/*
 * Handles a password change from request body to answer. OnChange cuts the two digests and the
 * scrambled password out of fixed fields, Change checks them and writes the new salt and verifier,
 * and the result decides both the answer and whether the user's other sessions are logged off. The
 * account is found from the sender id passed in; the first four body bytes are only echoed in the
 * answer.
 */
#include "PasswordService.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "AccountBinding.h"
#include "BodyBytes.h"
#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "Credentials.h"
#include "Directory.h"
#include "HexText.h"
#include "PasswordScramble.h"
#include "PersonQueries.h"
#include "ServiceLog.h"
#include "SqlStatement.h"

namespace {

// 32 hex digits and a NUL; the fields start at 4, 37 and 70, so the shortest accepted body is 326
// bytes.
constexpr std::size_t kDigestField = 33;
constexpr std::size_t kOldDigestAt = 4;  // in the body
constexpr std::size_t kNewDigestAt = kOldDigestAt + kDigestField;
constexpr std::size_t kScrambleAt = kNewDigestAt + kDigestField;
constexpr std::size_t kScrambleField = 256;

// The text of a zero-filled field, up to its first NUL.
std::string FieldText(const std::uint8_t* field, std::size_t width) {
  // Without a NUL the whole width is taken, so an unterminated new digest has 33 characters and
  // fails IsCredential.
  const auto* end = std::find(field, field + width, std::uint8_t{0});
  return std::string(field, end);
}

bool IsCredential(const std::string& text) {
  return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// Whether the transport form of the new password is that of the password the digest names.
bool ScrambleMatches(const std::string& scrambled, const std::string& newDigest) {
  auto password = UnscramblePassword(scrambled);
  if (!password) return false;
  const bool same = SameSecret(Md5HexOf(*password), newDigest);
  // The decoded password is overwritten once compared; only the result leaves.
  std::fill(password->begin(), password->end(), '\0');
  return same;
}

std::uint32_t Change(Directory& directory, std::uint32_t userId, const std::string& oldDigest,
                     const std::string& newDigest, const std::string& scrambled) {
  const auto accountText = AccountOf(directory, userId);
  const auto account = accountText ? directory.FindAccount(*accountText) : std::nullopt;
  if (!account || !Directory::VerifyCredential(*account, oldDigest) || !IsCredential(newDigest) ||
      !ScrambleMatches(scrambled, newDigest)) {
    return PasswordService::kRefused;
  }
  // Salt and verifier change in one statement, since the verifier is only valid with the salt it
  // was hashed with.
  const std::string salt = RandomHex(16);
  SqlStatement update(directory.Database(), "UPDATE person SET salt=?, verifier=? WHERE id=?");
  update.Bind(1, salt);
  update.Bind(2, HashCredential(salt, newDigest));
  update.Bind(3, userId);
  update.Step();
  AccountBinding::RememberCredential(directory.Database(), account->account, newDigest);
  return PasswordService::kChanged;
}

}  // namespace

void PasswordService::OnChange(ServiceHub& hub, std::uint32_t senderId,
                               const InboundPacket& request) {
  const std::uint8_t* body = request.Body();
  // A short request gets no answer, only a log line; the check keeps the field reads inside the
  // body.
  if (request.BodySize() < kScrambleAt + kScrambleField) {
    ServiceLog("password: request of user %u too short", senderId);
    return;
  }
  const std::uint32_t result = Change(
      hub.GetDirectory(), senderId, FieldText(body + kOldDigestAt, kDigestField),
      FieldText(body + kNewDigestAt, kDigestField), FieldText(body + kScrambleAt, kScrambleField));
  ServiceLog("password: change of user %u %s", senderId, result == kChanged ? "done" : "refused");
  BodyBytes answer;
  answer.U32(LoadU32BE(body)).U32(result);
  hub.Answer(CMDG_CHANGE_PASSWORD_ANSWER, answer.Get());
  if (result == kChanged) hub.LogOffOtherSessions(senderId, kPasswordChangedReason);
}
