/*
 * Answers a client's questions about its organisation's mail domains and its account's open
 * sessions, and passes on session changes. The domains are queried at each request, merging those
 * found in account names with those the hook put into mail_domain, a table the constructor creates
 * before either needs it. Sessions are not stored here: the hub supplies the list, delivers the
 * notices and carries out a log-off.
 */
#include "TerminalService.h"
#include "CommandNumbers.h"

#include "BodyBytes.h"
#include "BodyTexts.h"
#include "ByteOrder.h"
#include "PersonQueries.h"
#include "ServiceLog.h"
#include "SqlStatement.h"

namespace {

// The list and the notice use different numbers for the same condition: a signed-in session has
// state 1 in the list and 2 in the notice.
constexpr std::uint16_t kSignedInState = 1;
// The state of notice 85 for a terminal that signed in (0: signed out).
constexpr std::uint32_t kSignedInNotice = 2;
// The log-off reason of a session taken offline from another terminal of the account.
constexpr std::uint32_t kTakenOfflineReason = 6;

}  // namespace

TerminalService::TerminalService(Directory& directory) : m_directory(directory) {
  // An existing table is left as it is, with the domains added earlier.
  m_directory.Execute(
      "CREATE TABLE IF NOT EXISTS mail_domain(org_id INTEGER NOT NULL, domain TEXT NOT NULL, "
      "display TEXT NOT NULL, PRIMARY KEY(org_id, domain));");
}

void TerminalService::OnTerminalLogoff(ServiceHub& hub, std::uint32_t senderId,
                                       const InboundPacket& request) {
  if (request.BodySize() < 8) {
    ServiceLog("terminals: request 96 of user %u too short", senderId);
    return;
  }
  // The login id is the second big-endian 32-bit field; the first four bytes are skipped, which is
  // why the body needs at least 8.
  TakeOffline(hub, senderId, LoadU32BE(request.Body() + 4));
}

void TerminalService::SendMailDomains(ServiceHub& hub, std::uint32_t userId,
                                      const InboundPacket& /*request*/) {
  BodyBytes answer;
  const auto organisation = OrganisationOf(m_directory, userId);
  SqlStatement name(m_directory.Database(), "SELECT name FROM organisation WHERE id=?");
  // The 0 only gives the statement something to bind: without an organisation the test below
  // answers before the statement is stepped.
  name.Bind(1, std::int64_t{organisation.value_or(0)});
  if (!organisation || !name.Step()) {
    answer.U32(0);  // no group
    hub.Answer(CMDG_MAIL_DOMAINS, answer.Get());
    return;
  }
  const std::string organisationName = name.Text(0);
  // The domains of the accounts first, then the ones added, each once.
  SqlStatement domains(
      m_directory.Database(),
      "SELECT domain, display FROM ("
      " SELECT DISTINCT lower(substr(account, instr(account, '@') + 1)) AS domain,"
      " ? AS display, 0 AS added FROM person WHERE org_id=? AND"
      " instr(account, '@') > 0"
      " UNION ALL SELECT lower(domain), display, 1 FROM mail_domain WHERE org_id=?)"
      " GROUP BY domain ORDER BY min(added), domain");
  domains.Bind(1, organisationName);
  domains.Bind(2, std::int64_t{*organisation});
  domains.Bind(3, std::int64_t{*organisation});
  // Gathered apart because the count precedes the entries in the answer but is known only after
  // the last row.
  BodyBytes entries;
  std::uint32_t count = 0;
  while (domains.Step()) {
    ZeroEndedText(entries, domains.Text(0));
    ZeroEndedText(entries, domains.Text(1));
    ++count;
  }
  answer.U32(*organisation);
  ZeroEndedText(answer, organisationName);
  ZeroEndedText(answer, "");
  answer.U32(count).Bytes(entries.Get());
  hub.Answer(CMDG_MAIL_DOMAINS, answer.Get());
}

std::optional<std::string> TerminalService::OnHook(ServiceHub& /*hub*/,
                                                   const std::vector<std::string>& words) {
  if (words[0] != "mail-domain") return std::nullopt;
  if (words.size() != 4) return "error usage: mail-domain <account> <domain> <display>";
  const auto person = PersonIdOf(m_directory, words[1]);
  if (!person) return "error no such account";
  // The key is organisation and domain, so repeating the command with another display text
  // replaces the row instead of adding a second.
  SqlStatement add(m_directory.Database(),
                   "INSERT OR REPLACE INTO mail_domain(org_id, domain, display) VALUES(?,?,?)");
  add.Bind(1, std::int64_t{OrganisationOf(m_directory, *person).value_or(0)});
  add.Bind(2, words[2]);
  add.Bind(3, words[3]);
  add.Step();
  return "ok";
}

void TerminalService::SendTerminals(ServiceHub& hub, std::uint32_t userId,
                                    const InboundPacket& /*request*/) {
  const std::vector<SignedInTerminal> terminals = hub.Terminals(userId);
  BodyBytes answer;
  answer.U32(static_cast<std::uint32_t>(terminals.size()));
  for (const SignedInTerminal& terminal : terminals) {
    // An entry takes 20 bytes, so two sessions give a body of 4 + 2 x 20 = 44 bytes.
    answer.U16(terminal.kind)
        .U32(terminal.asking ? userId : terminal.loginId)
        .U32(terminal.address)
        .U32(terminal.location)
        .U32(terminal.time)
        .U16(kSignedInState);
  }
  hub.Answer(CMDG_TERMINALS, answer.Get());
}

void TerminalService::OnTerminalChanged(ServiceHub& hub, std::uint32_t userId,
                                        const SignedInTerminal& terminal, bool signedIn) {
  // 40 bytes: user id, state, login id, kind (u16 and 2 spare bytes), address, location, flag.
  BodyBytes notice;
  notice.U32(userId)
      .U32(signedIn ? kSignedInNotice : 0)
      .U32(terminal.loginId)
      .U16(terminal.kind)
      .U16(0)
      .U32(terminal.address)
      .U32(terminal.location)
      .U32(0);
  // A session that ended is gone from the hub already: every one left hears of it.
  if (signedIn) {
    hub.SendToOtherSessions(userId, 85, notice.Get());
  } else {
    hub.SendTo(userId, CMDG_TERMINAL_EVENT, notice.Get());
  }
}

void TerminalService::TakeOffline(ServiceHub& hub, std::uint32_t userId, std::uint32_t loginId) {
  // The hub decides whether the login id may be ended for this user; a refusal is only logged and
  // the requester gets no answer from here.
  if (!hub.LogOffTerminal(userId, loginId, kTakenOfflineReason))
    ServiceLog("terminals: user %u may not take login %u offline", userId, loginId);
}
