/*
 * Keeps simulated visitors in one map and serves two sides from it: text commands that act for the
 * visitors, and packets from the members who look after them. OnHook creates, changes and erases
 * the entries and pushes events to the assigned member; the packet handlers read or change an
 * entry after comparing its staff, or for the two list requests its served set, with the session's
 * user. Changes stamp stateTime or updateTime, and the list requests compare these stamps with the
 * client's to send just what is newer. Messages from both sides go through Keep into one history,
 * which OnPageRequest reads in pages.
 */
#include "VisitorDesk.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <optional>
#include <tuple>

#include "BodyBytes.h"
#include "BodyTexts.h"
#include "CommandNumbers.h"
#include "Directory.h"
#include "LocalMessageIds.h"
#include "NumberText.h"
#include "RelayChecks.h"
#include "SqlStatement.h"

namespace {

// The body of 288: sender, visitor, file id, size high, size low, name field.
constexpr std::size_t kVisitorFileBody = 20 + 1024;

// Results of 247, 251 and 243.
constexpr std::uint32_t kDone = 0;
// Also the result for a visitor id that does not exist, so the client cannot tell the two cases
// apart.
constexpr std::uint32_t kNotYourVisitor = 1;
// Also given for a member who is disabled or not signed in, for the sender himself, and for an
// unknown transfer mode.
constexpr std::uint32_t kNoSuchMember = 2;
constexpr std::uint32_t kAssignedElsewhere = 3;

// Seconds since the epoch in 32 bits. The stamps made here are compared with the times clients
// send in 244 and 256, so the unit cannot change on one side alone.
std::uint32_t Now() {
  return static_cast<std::uint32_t>(std::time(nullptr));
}

// High byte first: 00 00 01 02 gives 258. There is no length check, so the caller must have made
// sure of 4 bytes. The bytes are widened before the shift because a first byte of 128 or more
// would not fit a signed int.
std::uint32_t Load32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// Undoes the splitting of a command for its free text: with from = 3, {visitor, say, 900001,
// hello, there} gives "hello there".
std::string JoinWords(const std::vector<std::string>& words, std::size_t from) {
  std::string text;
  for (std::size_t i = from; i < words.size(); ++i)
    text += (i > from ? " " : "") + words[i];
  return text;
}

// The u32 fields of a request's body; nothing when the body is shorter.
std::optional<std::vector<std::uint32_t>> Fields(const InboundPacket& request, std::size_t count) {
  // A longer body passes, and callers use that: OnRemark and TimePairs read the variable part
  // behind the fields and may subtract the fixed size without wrapping.
  if (request.BodySize() < 4 * count) return std::nullopt;
  std::vector<std::uint32_t> fields(count);
  for (std::size_t i = 0; i < count; ++i)
    fields[i] = Load32(request.Body() + 4 * i);
  return fields;
}

// An id without a row in person counts as not active, the same as a disabled one.
bool IsActiveMember(Directory& directory, std::uint32_t id) {
  SqlStatement query(directory.Database(), "SELECT disabled FROM person WHERE id=?");
  query.Bind(1, static_cast<std::int64_t>(id));
  return query.Step() && query.Int(0) == 0;
}

// Low byte first: 0x0102 is written as 02 01 and six zero bytes. The answer in OnStaffMessage
// carries the same id as two words instead, high word first.
void AppendSid(BodyBytes& body, std::uint64_t sid) {
  std::uint8_t bytes[8];
  for (int i = 0; i < 8; ++i)
    bytes[i] = static_cast<std::uint8_t>(sid >> (8 * i));
  body.Bytes(bytes);
}

}  // namespace

// Null for text that is not a number and for an unknown id. The pointer leads into m_visitors and
// is good until that visitor is erased.
VisitorDesk::Visitor* VisitorDesk::Find(const std::string& idText) {
  const auto id = ParseNumber<std::uint32_t>(idText);
  if (!id) return nullptr;
  const auto found = m_visitors.find(*id);
  return found == m_visitors.end() ? nullptr : &found->second;
}

VisitorDesk::StoredMessage& VisitorDesk::Keep(Visitor& visitor, std::uint32_t sender,
                                              std::uint32_t receiver, std::string text) {
  StoredMessage message;
  message.sid = NextLocalMessageId();
  message.sender = sender;
  message.receiver = receiver;
  message.time = Now();
  message.text = std::move(text);
  visitor.history.push_back(std::move(message));
  // The reference lasts until the next message is added to this visitor, as the vector may then
  // move its elements. Callers use it at once for the new sid and text.
  return visitor.history.back();
}

void VisitorDesk::SendVisitorEntry(ServiceHub& hub, std::uint32_t staff, const Visitor& visitor) {
  BodyBytes body;
  // The same head as the answer in OnDetailsRequest, a transaction and a count. The transaction is
  // 0 because no request stands behind this push.
  body.U32(0).U32(1);
  AppendVisitorEntry(body, visitor);
  hub.SendTo(staff, CMDG_VISITOR_LIST, body.Get());
}

void VisitorDesk::AppendVisitorEntry(BodyBytes& body, const Visitor& visitor) {
  // The time of the last stored message, whichever side wrote it, or 0 before the first one.
  const std::uint32_t lastSend = visitor.history.empty() ? 0 : visitor.history.back().time;
  body.U32(visitor.id).U32(visitor.updateTime).U32(lastSend).U32(visitor.staff).U16(visitor.type);
  CountedText(body, visitor.remark).U32(0x7f000001);
  CountedText(body, "");
  CountedText(body, "");
  // The tail of the entry depends on the type: 1 has an avatar and name, 3 and 4 have two texts
  // and the name, and other types, the default 2 among them, end after the common part. The name
  // of a type 2 visitor is therefore not sent.
  if (visitor.type == 1) {
    CountedText(body, visitor.avatarUrl);
    CountedText(body, visitor.name).U16(0).U32(Now());
  } else if (visitor.type == 3 || visitor.type == 4) {
    CountedText(body, "116.397128");
    CountedText(body, "39.916527");
    CountedText(body, visitor.name);
  }
}

std::optional<std::vector<std::pair<std::uint32_t, std::uint32_t>>> VisitorDesk::TimePairs(
    const InboundPacket& request) {
  const auto head = Fields(request, 2);  // transaction, count
  // Dividing what is left of the body, rather than multiplying the count, keeps a huge count from
  // overflowing, and it is refused before the vector is sized by it. A 28-byte body has room for
  // (28 - 8) / 8 = 2 pairs, so a count of 3 gives nothing. Bytes left over are ignored.
  if (!head || (*head)[1] > (request.BodySize() - 8) / 8) return std::nullopt;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs((*head)[1]);
  for (std::size_t i = 0; i < pairs.size(); ++i)
    pairs[i] = {Load32(request.Body() + 8 + 8 * i), Load32(request.Body() + 12 + 8 * i)};
  return pairs;
}

void VisitorDesk::OnSessionList(ServiceHub& hub, std::uint32_t senderId,
                                const InboundPacket& request) {
  const auto pairs = TimePairs(request);
  if (!pairs) {
    RefuseRequest(senderId, request, "session list count beyond the body");
    return;
  }
  // A listed visitor whose session changed after the time the client gave, then every session
  // of the member that the client did not list.
  std::vector<const Visitor*> changed;
  std::set<std::uint32_t> listed;
  for (const auto& [id, time] : *pairs) {
    listed.insert(id);
    // Tested against served, not staff, so that a member who handed a visitor on still learns of
    // the change. Unknown ids and visitors he never served are passed over without an error.
    const auto found = m_visitors.find(id);
    if (found != m_visitors.end() && found->second.served.contains(senderId) &&
        found->second.stateTime > time)
      changed.push_back(&found->second);
  }
  // The time plays no part here: a session the client did not list is new to it. Handed-on
  // visitors are left out, since this loop goes by the present staff.
  for (const auto& [id, visitor] : m_visitors) {
    if (visitor.staff == senderId && !listed.contains(id)) changed.push_back(&visitor);
  }
  BodyBytes body;
  body.U32(Load32(request.Body())).U32(static_cast<std::uint32_t>(changed.size()));
  for (const Visitor* visitor : changed) {
    // Open from the asking member's point of view. After a transfer from A to B, A's row has 0 for
    // open, 2 for assigned and B's id, while B's has 1, 2 and B's id.
    const bool open = visitor->staff == senderId && !visitor->left;
    body.U32(visitor->id).U32(visitor->stateTime).U32(open ? 1 : 0);
    body.U32(visitor->staff != 0 ? 2 : 1).U32(open ? 1 : 0).U32(visitor->staff);
  }
  hub.Answer(CMDG_VISITOR_STATES, body.Get());
}

void VisitorDesk::OnDetailsRequest(ServiceHub& hub, std::uint32_t senderId,
                                   const InboundPacket& request) {
  const auto pairs = TimePairs(request);
  if (!pairs) {
    RefuseRequest(senderId, request, "details request count beyond the body");
    return;
  }
  std::vector<const Visitor*> answered;
  // A time of 0 asks for the details whatever their age; otherwise they must be newer than the
  // client's. The answer can thus hold fewer entries than were asked for, which is why they are
  // gathered before the count is written.
  for (const auto& [id, time] : *pairs) {
    const auto found = m_visitors.find(id);
    if (found != m_visitors.end() && found->second.served.contains(senderId) &&
        (time == 0 || found->second.updateTime > time))
      answered.push_back(&found->second);
  }
  BodyBytes body;
  body.U32(Load32(request.Body())).U32(static_cast<std::uint32_t>(answered.size()));
  for (const Visitor* visitor : answered)
    AppendVisitorEntry(body, *visitor);
  hub.Answer(CMDG_VISITOR_LIST, body.Get());
}

// previous is 0 except on a transfer, where it names the member who gave the visitor up.
void VisitorDesk::SendSessionEvent(ServiceHub& hub, std::uint32_t staff, std::uint32_t previous,
                                   std::uint32_t visitor, std::uint16_t event) {
  BodyBytes body;
  body.U32(previous).U32(visitor).U16(0).U16(event).U32(Now());
  hub.SendTo(staff, CMDG_VISITOR_SESSION_EVENT, body.Get());
}

void VisitorDesk::SendWaitingCount(ServiceHub& hub, std::uint32_t /*senderId*/,
                                   const InboundPacket& /*request*/) {
  // Counted afresh for each request, so code that changes staff has no counter to keep in step.
  std::uint32_t waiting = 0;
  for (const auto& [id, visitor] : m_visitors)
    waiting += visitor.staff == 0 ? 1 : 0;
  BodyBytes body;
  body.U32(waiting);
  hub.Answer(CMDG_PENDING_VISITORS, body.Get());
}

void VisitorDesk::OnOfflineFile(ServiceHub& /*hub*/, std::uint32_t senderId,
                                const InboundPacket& request) {
  if (request.BodySize() < kVisitorFileBody) {
    RefuseRequest(senderId, request, "short offline file");
    return;
  }
  const auto found = m_visitors.find(BodyU32(request, 4));
  if (BodyU32(request, 0) != senderId || found == m_visitors.end() ||
      found->second.staff != senderId) {
    RefuseRequest(senderId, request, "not the member of this visitor");
    return;
  }
  // The name field need not end in a zero byte, so the length search below stops at the 1024 bytes
  // of the field. The size is joined from two words: high 1 and low 0 is 4294967296 bytes.
  const char* name = reinterpret_cast<const char*>(request.Body() + 20);
  found->second.files.push_back({BodyU32(request, 8),
                                 (std::uint64_t{BodyU32(request, 12)} << 32) | BodyU32(request, 16),
                                 std::string(name, strnlen(name, kVisitorFileBody - 20))});
}

void VisitorDesk::OnTransfer(ServiceHub& hub, std::uint32_t senderId,
                             const InboundPacket& request) {
  const auto fields = Fields(request, 4);  // serial, member, visitor, mode
  // A body too short for the fields gets no answer, as there may be no serial to answer with.
  if (!fields) return;
  const auto [serial, member, visitorId, mode] =
      std::tuple((*fields)[0], (*fields)[1], (*fields)[2], (*fields)[3]);
  std::uint32_t result = kDone;
  const auto found = m_visitors.find(visitorId);
  if (found == m_visitors.end() || found->second.staff != senderId) {
    result = kNotYourVisitor;
  } else if (mode == 1 && (member == senderId || !IsActiveMember(hub.GetDirectory(), member) ||
                            !hub.IsOnline(member))) {
    // Only a colleague who is signed in now can take the visitor over.
    result = kNoSuchMember;
  } else if (mode != 0 && mode != 1) {
    result = kNoSuchMember;
  }
  // The answer goes out for refusals and successes alike, and ahead of any change to the visitor.
  // Past the return below, found is known to be valid.
  BodyBytes answer;
  answer.U32(serial).U32(result).U32(visitorId);
  hub.Answer(CMDG_VISITOR_TRANSFER_ANSWER, answer.Get());
  if (result != kDone) return;
  Visitor& visitor = found->second;
  // Mode 0 gives the visitor back: staff 0 makes it count as waiting. The old member stays in
  // served, so his next session list reports the change through the new stateTime.
  visitor.staff = mode == 1 ? member : 0;
  visitor.stateTime = Now();
  if (mode == 1) {
    // Without this the new member's own list and details requests would pass the visitor over. The
    // entry is sent after staff is set, because it carries the staff id, and before the event that
    // refers to the visitor.
    visitor.served.insert(member);
    SendVisitorEntry(hub, member, visitor);
    SendSessionEvent(hub, member, senderId, visitor.id, 1);
  }
}

void VisitorDesk::OnRemark(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request) {
  const auto fields = Fields(request, 3);  // serial, visitor, remark length
  if (!fields) return;
  const std::uint32_t length = (*fields)[2];
  // Fields has proved the 12 bytes, so the subtraction cannot wrap.
  if (length > request.BodySize() - 12) return;
  std::uint32_t result = kNotYourVisitor;
  const auto found = m_visitors.find((*fields)[1]);
  if (found != m_visitors.end() && found->second.staff == senderId) {
    // Takes the exact number of bytes, with no terminator expected; a length of 0 clears the
    // remark. The new updateTime is what makes OnDetailsRequest send the entry again.
    found->second.remark.assign(reinterpret_cast<const char*>(request.Body() + 12), length);
    found->second.updateTime = Now();
    result = kDone;
  }
  BodyBytes answer;
  answer.U32((*fields)[0]).U32(result);
  hub.Answer(CMDG_VISITOR_REMARK_ANSWER, answer.Get());
}

void VisitorDesk::OnPageRequest(ServiceHub& hub, std::uint32_t senderId,
                                const InboundPacket& request) {
  const auto fields = Fields(request, 6);  // transaction, visitor, 0, 0, page, page size
  if (!fields) return;
  const std::uint32_t visitorId = (*fields)[1];
  const std::uint32_t page = (*fields)[4];
  // A size of 0 becomes 1 and 500 becomes 100, which bounds the answer.
  const std::uint32_t size = std::clamp<std::uint32_t>((*fields)[5], 1, kMaxPageSize);
  const auto found = m_visitors.find(visitorId);
  // Only the visitor's member reads its conversation; anyone else gets an empty page.
  const std::vector<StoredMessage> none;
  // Both choices are existing vectors, so this binds a reference and does not copy the history.
  const std::vector<StoredMessage>& history =
      found != m_visitors.end() && found->second.staff == senderId ? found->second.history : none;
  // In 64 bits, since page 50000000 of size 100 is 5000000000 and would wrap in 32.
  const std::uint64_t first = std::uint64_t{page} * size;
  // Page 0 holds the oldest messages. With 250 stored and a size of 100, page 2 runs from 200 to
  // 250 and page 3 from 250 to 250, which is an empty page that still carries the total.
  const std::size_t begin = std::min<std::uint64_t>(first, history.size());
  const std::size_t end = std::min<std::size_t>(begin + size, history.size());
  BodyBytes body;
  body.U32((*fields)[0]).U32(visitorId).U32(static_cast<std::uint32_t>(history.size()));
  body.U32(page).U32(static_cast<std::uint32_t>(end - begin));
  for (std::size_t i = begin; i < end; ++i) {
    const StoredMessage& message = history[i];
    AppendSid(body, message.sid);
    body.U32(0).U32(message.type).U32(message.sender).U32(message.receiver).U32(message.time);
    body.U32(0);  // no font record: the client's default
    CountedText(body, message.text).U32(0);
  }
  hub.Answer(CMDG_VISITOR_MESSAGES, body.Get());
}

void VisitorDesk::OnStaffMessage(ServiceHub& hub, std::uint32_t senderId,
                                 const InboundPacket& request) {
  // kind, sender, n, receivers ..., 0, font length, font, text length, text
  const auto head = Fields(request, 4);
  if (!head) {
    RefuseRequest(senderId, request, "short message");
    return;
  }
  // The fourth word is the first receiver, and the visitor is looked up by it alone; further
  // receivers are just stepped over.
  const auto found = m_visitors.find((*head)[3]);
  if (found == m_visitors.end()) {
    RefuseRequest(senderId, request, "not a visitor of this desk");
    return;
  }
  Visitor& visitor = found->second;
  const std::uint32_t receivers = (*head)[2];
  // With one receiver the font length is at 12 + 4 + 4 = 20. An 80-byte font then puts the text
  // length at 104 and the text at 108.
  const std::size_t fontAt = 12 + 4 * std::size_t{receivers} + 4;
  std::string text;
  // The layout has two lengths that move what follows, so each is read after the body is known to
  // reach it and checked before it is used as an offset. If a check fails, text stays empty.
  if (receivers >= 1 && receivers < 1024 && request.BodySize() >= fontAt + 4) {
    const std::size_t fontLength = Load32(request.Body() + fontAt);
    const std::size_t textAt = fontAt + 4 + fontLength;
    if (fontLength <= 80 && request.BodySize() >= textAt + 4) {
      const std::size_t length = Load32(request.Body() + textAt);
      if (length <= request.BodySize() - textAt - 4) {
        text.assign(reinterpret_cast<const char*>(request.Body() + textAt + 4), length);
      }
    }
  }
  BodyBytes answer;
  answer.U32(visitor.id);
  // Both branches fill the same six words; a refusal has zeros where the id of the stored message
  // would be.
  if (visitor.staff != senderId) {
    answer.U32(kAssignedElsewhere).U32(0).U32(0).U32(0).U32(0);
  } else {
    const StoredMessage& kept = Keep(visitor, senderId, visitor.id, std::move(text));
    answer.U32(kDone).U32(0).U32(0);
    answer.U32(static_cast<std::uint32_t>(kept.sid >> 32))
        .U32(static_cast<std::uint32_t>(kept.sid));
  }
  hub.Answer(CMDG_VISITOR_SEND_RESULT, answer.Get());
}

std::optional<std::string> VisitorDesk::OnHook(ServiceHub& hub,
                                               const std::vector<std::string>& words) {
  // Nothing, as opposed to an error text, means the words are not a command for this desk.
  if (words.size() < 2 || words[0] != "visitor") return std::nullopt;
  const std::string& verb = words[1];
  if (verb == "arrive" && (words.size() == 5 || words.size() == 6)) {
    const auto staff = hub.GetDirectory().FindAccount(words[2]);
    const auto type = ParseNumber<std::uint16_t>(words[3]);
    if (!staff || staff->disabled) return "error no such member";
    if (!type || *type == 0) return "error bad type";
    Visitor visitor;
    // Ids count up from kFirstVisitorId and are not given out again after a visitor ends, so an
    // old id in a client cannot come to mean someone else.
    visitor.id = m_nextVisitor++;
    visitor.staff = staff->userId;
    visitor.type = *type;
    visitor.name = words[4];
    if (words.size() == 6) visitor.avatarUrl = words[5];
    visitor.updateTime = visitor.stateTime = Now();
    // Needed from the start: the list requests look in served, not at staff.
    visitor.served.insert(visitor.staff);
    const Visitor& added = m_visitors[visitor.id] = std::move(visitor);
    SendVisitorEntry(hub, added.staff, added);
    SendSessionEvent(hub, added.staff, 0, added.id, 0);
    return "ok " + std::to_string(added.id);
  }
  if (verb == "wait" && words.size() == 2) {
    // The defaults do the work: staff 0 marks it as waiting, type is 2, and served is empty. No
    // member is told.
    Visitor visitor;
    visitor.id = m_nextVisitor++;
    m_visitors[visitor.id] = visitor;
    return "ok " + std::to_string(visitor.id);
  }
  // The remaining verbs name a visitor in the third word, so arrive and wait must be dealt with
  // above. A wrong verb or word count with an unknown visitor ends here, not at the last line.
  Visitor* visitor = words.size() >= 3 ? Find(words[2]) : nullptr;
  if (!visitor) return "error no such visitor";
  if (verb == "say" && words.size() >= 4) {
    if (visitor->staff == 0) return "error visitor not assigned";
    // Stored before it is sent: the push carries the sid that Keep makes, and a member who cannot
    // be reached finds the text later in the history. That is why a failed push still answers "ok
    // stored".
    const StoredMessage& kept = Keep(*visitor, visitor->id, visitor->staff, JoinWords(words, 3));
    // The server's message id, then the body a client writes for a one-to-one message.
    BodyBytes body;
    AppendSid(body, kept.sid);
    // After the sid come the kind, the sender, one receiver, a 0 and a font length of 80, the
    // layout OnStaffMessage reads.
    body.U32(1).U32(visitor->id).U32(1).U32(visitor->staff).U32(0).U32(80);
    const std::vector<std::uint8_t> font(80, 0);
    body.Bytes(font);
    CountedText(body, kept.text).U32(0);
    const int reached = hub.SendTo(visitor->staff, CMDG_WEB_VISITOR_MESSAGE, body.Get());
    return reached > 0 ? "ok" : "ok stored";
  }
  if (verb == "history" && words.size() == 4) {
    const auto count = ParseNumber<std::uint32_t>(words[3]);
    if (!count || *count > 10000) return "error bad count";
    for (std::uint32_t i = 0; i < *count; ++i) {
      // Numbered from the history's size, so a second call carries on. Three messages on an empty
      // history come from visitor, member, visitor; two more are "message 4" from the member and
      // "message 5" from the visitor. The limit of 10000 is per call.
      const std::uint32_t n = static_cast<std::uint32_t>(visitor->history.size()) + 1;
      const bool fromVisitor = n % 2 == 1;
      Keep(*visitor, fromVisitor ? visitor->id : visitor->staff,
           fromVisitor ? visitor->staff : visitor->id, "message " + std::to_string(n));
    }
    return "ok " + std::to_string(visitor->history.size());
  }
  if (verb == "typing" && words.size() >= 4) {
    if (visitor->staff == 0) return "error visitor not assigned";
    BodyBytes body;
    body.U32(visitor->id).U32(visitor->staff);
    CountedText(body, JoinWords(words, 3));
    // Typing is not stored, so unlike say a push that reaches nobody is an error.
    return hub.SendTo(visitor->staff, CMDG_VISITOR_TYPING, body.Get()) > 0 ? "ok"
                                                                           : "error not sent";
  }
  if (verb == "end" && words.size() == 3) {
    const std::uint32_t id = visitor->id;
    // Sent while the entry still exists to supply the member. The erase takes the history and
    // files along and leaves visitor dangling.
    if (visitor->staff != 0) SendSessionEvent(hub, visitor->staff, 0, id, 2);
    m_visitors.erase(id);
    return "ok";
  }
  if (verb == "leave" && words.size() == 4) {
    const auto code = ParseNumber<std::uint32_t>(words[3]);
    if (!code || (*code != 4 && *code != 5)) return "error bad code";
    if (visitor->staff == 0) return "error visitor not assigned";
    // staff is kept, so the member still holds the visitor, but OnSessionList now reports the
    // session as not open. Both changes stand even when the push below fails.
    visitor->left = true;
    visitor->stateTime = Now();
    // The member, the visitor, a word not used, the code, and no message id.
    BodyBytes body;
    body.U32(visitor->staff).U32(visitor->id).U32(0).U32(*code).U32(0).U32(0);
    return hub.SendTo(visitor->staff, CMDG_APP_VISITOR_SEND_RESULT, body.Get()) > 0
               ? "ok"
               : "error not sent";
  }
  if (verb == "files" && words.size() == 3) {
    // A visitor without files answers plain "ok"; a file with id 7, size 1024 and name a.txt adds
    // " 7:1024:a.txt".
    std::string answer = "ok";
    for (const OfflineFile& file : visitor->files) {
      answer +=
          " " + std::to_string(file.fileId) + ":" + std::to_string(file.size) + ":" + file.name;
    }
    return answer;
  }
  if (verb == "describe" && words.size() == 3) {
    return "ok staff=" + std::to_string(visitor->staff) + " remark=" + visitor->remark +
           " messages=" + std::to_string(visitor->history.size());
  }
  // Reached with a known visitor when the verb is unknown or its word count does not fit.
  return "error bad visitor command";
}
