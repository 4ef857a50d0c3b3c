/*
 * Cuts received bytes into lines and turns each line into text or picture bytes appended to
 * output. Receive stores the input, AnswerLines takes lines from it and Answer handles one,
 * demanding a login first. Lines that are unfinished or postponed stay in m_input, so AnswerLines
 * must be called again once output has been drained.
 */
#include "AvatarConversation.h"

#include <sstream>
#include <stdexcept>
#include <vector>

#include "AvatarTable.h"
#include "LineWords.h"
#include "NumberText.h"
#include "ServiceLog.h"

namespace {

std::string DomainOf(const std::string& account) {
  const auto at = account.rfind('@');
  return at == std::string::npos ? std::string() : account.substr(at + 1);
}

}  // namespace

AvatarConversation::AvatarConversation(Directory& directory)
    : output("connect success\r\n"), m_directory(directory) {}

void AvatarConversation::Receive(std::string_view bytes) {
  m_input.append(bytes);
  AnswerLines();
}

void AvatarConversation::AnswerLines() {
  // The bound is tested before each line, so a single large picture can still take output past it.
  while (!closing && output.size() < kMaxPendingOutput) {
    const auto end = m_input.find('\n');
    if (end == std::string::npos) {
      // Without this check a client that never sends a line feed would make m_input grow without
      // end.
      if (m_input.size() > kMaxLine) closing = true;
      return;
    }
    std::string line = m_input.substr(0, end);
    m_input.erase(0, end + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kMaxLine) {
      closing = true;
      return;
    }
    try {
      Answer(line);
    } catch (const std::exception& error) {
      // A database error ends this conversation only; what output already holds is still there to
      // be sent.
      ServiceLog("avatar: %s", error.what());
      closing = true;
    }
  }
}

void AvatarConversation::Answer(std::string_view line) {
  const auto words = SplitWords(line, " ");
  auto reply = [this](std::string_view text) {
    output.append(text);
    output.append("\r\n");
  };
  if (!m_account) {
    if (words.size() == 3 && words[0] == "sevo_login") {
      auto account = m_directory.FindAccount(words[1]);
      if (account && !account->disabled && Directory::VerifyCredential(*account, words[2])) {
        m_account = std::move(account);
        reply("* login success");
        return;
      }
    }
    // The answer is the same for a wrong command, an unknown or disabled account and a wrong
    // digest.
    reply("* login failed");
    closing = true;
    return;
  }
  // The time is the last word with or without a domain; one that is not a number falls through to
  // the unknown command.
  if (words.size() >= 3 && words.size() <= 4 && words[0] == "avatar" && words[1] == "search") {
    const auto since = ParseNumber<std::uint32_t>(words.back());
    if (since) {
      const std::string domain =
          words.size() == 4 ? std::string(words[2]) : DomainOf(m_account->account);
      reply("*avatar list");
      for (const AvatarChange& change : ChangedAvatars(m_directory.Database(), domain, *since)) {
        std::ostringstream entry;
        entry << "* id:" << change.userId << " time:" << change.time;
        reply(entry.str());
      }
      reply("*ok avatar search done");
      return;
    }
  }
  if (words.size() == 3 && words[0] == "avatar" && (words[1] == "get" || words[1] == "getbig")) {
    if (const auto id = ParseNumber<std::uint32_t>(words[2])) {
      const auto picture = LoadAvatar(m_directory.Database(), *id, words[1] == "getbig" ? 1 : 0);
      const std::size_t size = picture ? picture->size() : 0;
      reply("* avatar get " + std::to_string(size));
      // The bytes go out raw with no line end of their own, so the client relies on the size
      // announced before them.
      if (picture) output.append(picture->begin(), picture->end());
      reply("* avatar get ok");
      return;
    }
  }
  reply("* unknown command");
}
