// The request table of the login server: each command once, every command a client sends
// answered or left out with a reason, and each row reaching the family that answers it.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstring>
#include <iterator>
#include <set>
#include <vector>

#include "CommandNumbers.h"
#include "Directory.h"
#include "InboundPacket.h"
#include "RecordingHub.h"
#include "RequestDispatch.h"
#include "RequestFamilies.h"

namespace {

constexpr std::uint32_t kAlice = 1001;  // of the demo organisation

InboundPacket Request(CommandNumber command, std::vector<std::uint8_t> body = {}) {
  return InboundPacket::FromMessage(command, body);
}

}  // namespace

TEST(RequestTable, EachCommandOnceAndEveryClientCommandAnswered) {
  const auto routes = RequestRoutes();
  // An empty table would let the loop below pass without checking a single row, so the test stops
  // here.
  ASSERT_FALSE(routes.empty());
  std::set<CommandNumber> routed;
  for (const RequestRoute& route : routes) {
    EXPECT_TRUE(routed.insert(route.command).second)
        << "command twice in the table: " << route.command;
    EXPECT_NE(route.routine, nullptr) << route.command;
    // The lookup must agree with the table row, since a request is only answered if its command is
    // found.
    EXPECT_EQ(FindRequestRoutine(route.command), route.routine) << route.command;
  }

  std::set<CommandNumber> ignored;
  for (const IgnoredCommand& entry : IgnoredRequests()) {
    EXPECT_TRUE(ignored.insert(entry.command).second) << "ignored twice: " << entry.command;
    // Keeps the two lists apart, so a command has either a routine or a reason for having none,
    // not both.
    EXPECT_FALSE(routed.count(entry.command)) << "both routed and ignored: " << entry.command;
    EXPECT_GT(std::strlen(entry.reason), 0u) << entry.command;
    EXPECT_EQ(FindRequestRoutine(entry.command), nullptr) << entry.command;
  }

  // The set drops duplicates, so a command listed twice makes it smaller than the array: 50
  // entries with one repeated give 49.
  const std::set<CommandNumber> sent(std::begin(kClientToServerCommands),
                                     std::end(kClientToServerCommands));
  EXPECT_EQ(sent.size(), std::size(kClientToServerCommands)) << "a client command listed twice";
  // With the two loops below, this makes the client's commands exactly the routed and the ignored
  // ones together. A command added to the client's list fails here until it gets a row or an entry
  // with a reason.
  for (const CommandNumber command : sent)
    EXPECT_TRUE(routed.count(command) || ignored.count(command)) << "unanswered: " << command;
  for (const CommandNumber command : routed)
    EXPECT_TRUE(sent.count(command)) << "routed but never sent by a client: " << command;
  for (const CommandNumber command : ignored)
    EXPECT_TRUE(sent.count(command)) << "ignored but never sent by a client: " << command;
}

// A request reaches the routine of its own family: the answer is the one of its command.
TEST(RequestTable, RequestsReachTheirFamilies) {
  // Declared first and so destroyed last: the folder is removed only after the hub, the families
  // and the directory that use the database in it.
  QTemporaryDir folder;
  const auto directory = Directory::Open(folder.filePath("d.db").toStdString(), "");
  RequestFamilies families(*directory);
  // One hub serves all cases. Each recorded send lowers its reachable count of 1000, and the 17
  // answers expected below leave 983, so no send is turned away.
  RecordingHub hub(*directory);
  const std::vector<std::uint8_t> sinceZero(4, 0);
  // The answers are the commands expected back, in sending order; an empty list means that the
  // routine sends nothing.
  struct Case {
    CommandNumber request;
    std::vector<std::uint8_t> body;
    std::vector<std::uint16_t> answers;
  };
  const Case cases[] = {
      {CMDG_PRESENCE_LIST_REQUEST, {}, {CMDG_PRESENCE_LIST}},
      {CMDG_CONTACT_IDS_REQUEST, {}, {CMDG_CONTACT_IDS}},
      {CMDG_SEND_RESTRICTIONS_REQUEST,
       {},
       {CMDG_SEND_RESTRICTIONS, CMDG_SEND_RESTRICTIONS, CMDG_SEND_RESTRICTIONS,
        CMDG_SEND_RESTRICTIONS}},
      {CMDG_FLAGGED_IDS_REQUEST, {}, {CMDG_FLAGGED_IDS}},
      {CMDG_TIME_WINDOW_REQUEST, {}, {CMDG_TIME_WINDOW}},
      {CMDG_SIGNAL_REQUEST, {}, {CMDG_SIGNAL}},
      {CMDG_MAIL_DOMAINS_REQUEST, {}, {CMDG_MAIL_DOMAINS}},
      {CMDG_TERMINALS_REQUEST, {}, {CMDG_TERMINALS}},
      {CMDG_CUSTOM_GROUPS_REQUEST, sinceZero, {CMDG_CUSTOM_GROUPS}},
      {CMDG_NO_HINT_REQUEST, {}, {CMDG_NO_HINT_LIST}},
      {CMDG_PERSONAL_SETTINGS_REQUEST, {}, {CMDG_PERSONAL_SETTINGS_LIST}},
      {CMDG_ORG_SETTINGS_REQUEST, {}, {CMDG_ORG_SETTINGS}},
      {CMDG_PENDING_VISITORS_REQUEST, {}, {CMDG_PENDING_VISITORS}},
      {CMDG_GROUP_ADMINS_REQUEST, sinceZero, {CMDG_GROUP_ADMINS}},
      // A request too short to read is dropped by its routine.
      {CMDG_CONTACT_LIST_REQUEST, {}, {}},
      {CMDG_TERMINAL_LOGOFF, {}, {}},
  };
  for (const Case& c : cases) {
    // The hub adds to its record on every send, so answers to the previous case would otherwise
    // count for this one.
    hub.sent.clear();
    // True means that a row was found, not that something was answered: the two requests dropped
    // as too short expect true as well.
    EXPECT_TRUE(DispatchRequest(families, hub, kAlice, Request(c.request, c.body))) << c.request;
    std::vector<std::uint16_t> answers;
    for (const RecordingHub::Sent& sent : hub.sent)
      answers.push_back(sent.command);
    // Compares order and number too, so the send restrictions request passes only with exactly
    // four answers.
    EXPECT_EQ(answers, c.answers) << c.request;
  }

  // Commands without a row, whether ignored or unknown, reach nobody.
  for (const CommandNumber command :
       {CMDG_HEARTBEAT, CMDG_CONFERENCE_ANSWER, CMDG_GROUP_JOIN_REQUEST}) {
    hub.sent.clear();
    // False tells a command without a row from one whose routine stayed silent; the empty record
    // then shows that nothing was sent on the way.
    EXPECT_FALSE(DispatchRequest(families, hub, kAlice, Request(command))) << command;
    EXPECT_TRUE(hub.sent.empty()) << command;
  }
}
