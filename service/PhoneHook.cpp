/*
 * Turns one text command into a call on the QR or login server, and the outcome into one answer
 * line. Execute splits the line and picks a branch by verb and exact word count. A built-in verb
 * with the wrong number of words therefore falls through to FamilyHook and, unless that answers,
 * ends as an unknown command.
 */
#include "PhoneHook.h"

#include <optional>
#include <vector>

#include "HexText.h"
#include "LineWords.h"
#include "LoginServer.h"
#include "NumberText.h"
#include "QrServer.h"

namespace {

// Scan and Confirm report through a failure text, where an empty one means success.
std::string Result(const std::string& failure) {
  return failure.empty() ? "ok" : "error " + failure;
}

}  // namespace

std::string PhoneHook::Execute(std::string_view line, std::int64_t now) {
  const std::vector<std::string_view> split = SplitWords(line, " \t\r");
  const std::vector<std::string> words(split.begin(), split.end());
  if (words.empty()) return "error empty command";
  const std::string& verb = words[0];
  if (verb == "scan" && words.size() == 2) return Result(m_qr.Scan(words[1], now));
  if (verb == "confirm" && words.size() == 3) {
    return Result(m_qr.Confirm(words[1], words[2], now));
  }
  if (verb == "codes" && words.size() == 1) {
    std::string answer = "ok";
    for (const auto& code : m_qr.Codes())
      answer += " " + code;
    return answer;
  }
  if (verb == "logoff" && words.size() == 3) {
    const auto reason = ParseNumber<std::uint32_t>(words[2]);
    if (!reason) return "error bad reason";
    // The result counts what was reached: 2 gives "ok 2", while 0 becomes an error.
    const int reached = m_login.Logoff(words[1], *reason, now);
    return reached > 0 ? "ok " + std::to_string(reached) : "error not signed in";
  }
  if (verb == "push" && (words.size() == 3 || words.size() == 4)) {
    const auto command = ParseNumber<std::uint16_t>(words[2]);
    const auto body = ParseHex(words.size() == 4 ? words[3] : std::string());
    // Both values are parsed before anything is sent, so a bad one leaves the sessions untouched.
    if (!command || !body) return "error bad command or body";
    const int reached = m_login.Push(words[1], *command, *body, now);
    return reached > 0 ? "ok " + std::to_string(reached) : "error not sent";
  }
  if (verb == "session" && words.size() == 2) {
    const auto description = m_login.Describe(words[1]);
    return description ? "ok " + *description : "error not signed in";
  }
  if (verb == "commands" && words.size() == 2) {
    const auto commands = m_login.HandledCommands(words[1]);
    // No space is added after "ok" here, unlike in the session branch; any separator has to come
    // from the text itself.
    return commands ? "ok" + *commands : "error not signed in";
  }
  if (auto answer = m_login.FamilyHook(words, now)) return *answer;
  return "error unknown command";
}
