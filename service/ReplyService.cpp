/*
 * Stores users' own replies, public replies and public file entries in three SQLite tables and
 * serves them as lists of changes. Each write stamps its row with a time from m_clock, and a list
 * request selects rows stamped later than the time the client sends. A deleted reply keeps its row
 * with state 1, so that the deletion itself can be listed. After a successful write, a sync notice
 * goes to the owner or, for public entries, to the online users, who can then ask for the changes.
 */
#include "ReplyService.h"

#include "BodyBytes.h"
#include "BodyTexts.h"
#include "CommandNumbers.h"
#include "CountedList.h"
#include "NumberText.h"
#include "RequestReader.h"
#include "SqlStatement.h"
#include "SyncNotice.h"

namespace {

constexpr std::uint32_t kReplyFailed = 1;
constexpr std::uint32_t kTooManyReplies = 2;

// A text as the lists carry it: its length with the terminator, the bytes, the zero.
void AppendText(BodyBytes& body, const std::string& text) {
  // For "abc" this writes 4, then the three letters and a zero.
  ZeroEndedText(body.U32(static_cast<std::uint32_t>(text.size() + 1)), text);
}

std::uint32_t SinceOf(const InboundPacket& request) {
  RequestReader reader(request);
  // The read is not tested for success. As a start time, 0 asks for the full list, since rows are
  // selected by update_time above it.
  std::uint32_t since = 0;
  reader.U32(since);
  return since;
}

// Sends the rows of a "changed since" list: each row's first leading columns as u32, its state
// as u16, and for a row not deleted (state 1) the next trailing columns as u32 and the text of
// the column after them.
void SendChangedRows(ServiceHub& hub, std::uint16_t command, SqlStatement& query, int leading,
                     int trailing) {
  // Entries are gathered first because their count is known only after the last row.
  BodyBytes entries;
  std::uint32_t count = 0;
  while (query.Step()) {
    ++count;
    int column = 0;
    // Takes the column to stop before, not a number of columns; column is shared, so each call
    // continues where the last one ended.
    const auto numbers = [&](int end) {
      for (; column < end; ++column)
        entries.U32(static_cast<std::uint32_t>(query.Int(column)));
    };
    numbers(leading);
    const auto state = static_cast<std::uint16_t>(query.Int(column++));
    entries.U16(state);
    // A deleted entry ends after its state, so the receiver must read the state to know how long
    // the entry is.
    if (state == 1) continue;
    // For own replies (leading 3, trailing 1), columns 0 to 2 are numbers and 3 is the state. Then
    // numbers(5) writes column 4, and the text comes from column 5. The SELECT lists must keep
    // this order.
    numbers(column + trailing);
    AppendText(entries, query.Text(column));
  }
  SendCountedList(hub, command, count, entries);
}

// The words from index on, joined by blanks.
std::string Rest(const std::vector<std::string>& words, std::size_t index) {
  std::string text;
  for (std::size_t i = index; i < words.size(); ++i)
    text += (i > index ? " " : "") + words[i];
  return text;
}

}  // namespace

ReplyService::ReplyService(Directory& directory) : m_directory(directory) {
  // IF NOT EXISTS keeps the stored rows across restarts, but it also means that a column added
  // here does not reach a table that already exists. AUTOINCREMENT keeps ids of removed rows from
  // being used again.
  m_directory.Execute(
      "CREATE TABLE IF NOT EXISTS own_reply(sid INTEGER PRIMARY KEY AUTOINCREMENT, "
      "user_id INTEGER, local_id INTEGER, content TEXT, sort INTEGER, state INTEGER, "
      "update_time INTEGER);"
      "CREATE TABLE IF NOT EXISTS org_reply(sid INTEGER PRIMARY KEY AUTOINCREMENT, "
      "content TEXT, sort INTEGER, state INTEGER, update_time INTEGER);"
      "CREATE TABLE IF NOT EXISTS org_file(file_id INTEGER PRIMARY KEY AUTOINCREMENT, "
      "type INTEGER, name TEXT, size INTEGER, sort INTEGER, state INTEGER, "
      "update_time INTEGER);");
}

void ReplyService::OnAddReply(ServiceHub& hub, std::uint32_t senderId,
                              const InboundPacket& request) {
  RequestReader reader(request);
  std::uint32_t transactionId = 0;
  std::uint32_t localId = 0;
  std::string content;
  // A request that cannot be read gets no answer at all; the failures below are answered with a
  // result code and sid 0.
  if (!reader.U32(transactionId) || !reader.U32(localId) || !reader.CountedField(content)) return;
  const std::uint32_t time = m_clock.Next();
  // Deleted replies do not count, so deleting one of 100 makes room for another.
  SqlStatement count(m_directory.Database(),
                     "SELECT COUNT(*) FROM own_reply WHERE user_id=? AND state!=1");
  count.Bind(1, std::int64_t{senderId});
  std::uint32_t result = 0;
  std::uint32_t sid = 0;
  // Tested before the limit, so an empty text gives kReplyFailed even when the user's list is
  // full.
  if (content.empty()) {
    result = kReplyFailed;
  } else if (count.Step() && count.Int(0) >= kMaxOwnReplies) {
    result = kTooManyReplies;
  } else {
    SqlStatement add(m_directory.Database(),
                     "INSERT INTO own_reply(user_id,local_id,content,sort,state,update_time) "
                     "VALUES(?,?,?,?,0,?)");
    add.Bind(1, std::int64_t{senderId});
    add.Bind(2, std::int64_t{localId});
    add.Bind(3, content);
    // The local id doubles as the first sort value, until a modify request sets another.
    add.Bind(4, std::int64_t{localId});
    add.Bind(5, std::int64_t{time});
    add.Step();
    // Must be read before any other insert on this connection, which would replace the value.
    sid = static_cast<std::uint32_t>(sqlite3_last_insert_rowid(m_directory.Database()));
  }
  BodyBytes body;
  body.U32(transactionId).U32(localId).U32(sid).U32(result).U32(time);
  hub.Answer(CMDG_REPLY_ADD_ANSWER, body.Get());
  if (result == 0) SendSyncNotice(hub, senderId, kSyncPrivateReplies, time);
}

void ReplyService::OnModifyReplies(ServiceHub& hub, std::uint32_t senderId,
                                   const InboundPacket& request) {
  RequestReader reader(request);
  std::uint32_t transactionId = 0;
  std::uint32_t count = 0;
  if (!reader.U32(transactionId) || !reader.U32(count)) return;
  struct Change {
    std::uint32_t sid = 0;
    std::string content;
    std::uint16_t state = 0;
    std::uint32_t sort = 0;
  };
  std::vector<Change> changes;
  std::uint32_t result = 0;
  // Reads and checks all changes before the first write. One reply of another user rejects the
  // whole request, and a count larger than the entries present ends in the return below, with
  // nothing written or answered.
  for (std::uint32_t i = 0; i < count; ++i) {
    Change change;
    if (!reader.U32(change.sid) || !reader.CountedField(change.content) ||
        !reader.U16(change.state) || !reader.U32(change.sort))
      return;
    // Only the user's own replies may be changed.
    SqlStatement owner(m_directory.Database(), "SELECT 1 FROM own_reply WHERE sid=? AND user_id=?");
    owner.Bind(1, std::int64_t{change.sid});
    owner.Bind(2, std::int64_t{senderId});
    if (!owner.Step()) result = kReplyFailed;
    changes.push_back(std::move(change));
  }
  const std::uint32_t time = m_clock.Next();
  if (result == 0) {
    for (const Change& change : changes) {
      // The WHERE clause names only the sid because ownership was settled in the loop above; this
      // must not run without that check. Setting state to 1 here is how a reply gets deleted.
      SqlStatement update(m_directory.Database(),
                          "UPDATE own_reply SET content=?,state=?,sort=?,update_time=? "
                          "WHERE sid=?");
      update.Bind(1, change.content);
      update.Bind(2, std::int64_t{change.state});
      update.Bind(3, std::int64_t{change.sort});
      update.Bind(4, std::int64_t{time});
      update.Bind(5, std::int64_t{change.sid});
      update.Step();
    }
  }
  BodyBytes body;
  body.U32(transactionId).U32(0).U32(result).U32(time);
  hub.Answer(CMDG_REPLY_MODIFY_ANSWER, body.Get());
  // A request with a count of 0 also counts as a success and sends the notice.
  if (result == 0) SendSyncNotice(hub, senderId, kSyncPrivateReplies, time);
}

void ReplyService::SendOwnReplies(ServiceHub& hub, std::uint32_t userId,
                                  const InboundPacket& request) {
  SqlStatement query(m_directory.Database(),
                     "SELECT local_id,sid,update_time,state,sort,content FROM own_reply "
                     "WHERE user_id=? AND update_time>? ORDER BY update_time");
  query.Bind(1, std::int64_t{userId});
  query.Bind(2, std::int64_t{SinceOf(request)});
  // Three leading numbers (local_id, sid, update_time) and one trailing number (sort), with
  // content as the text.
  SendChangedRows(hub, 265, query, 3, 1);
}

void ReplyService::SendPublicReplies(ServiceHub& hub, std::uint32_t /*senderId*/,
                                     const InboundPacket& request) {
  SqlStatement query(m_directory.Database(),
                     "SELECT sid,update_time,state,sort,content FROM org_reply "
                     "WHERE update_time>? ORDER BY update_time");
  query.Bind(1, std::int64_t{SinceOf(request)});
  SendChangedRows(hub, 267, query, 2, 1);
}

void ReplyService::SendPublicFiles(ServiceHub& hub, std::uint32_t /*senderId*/,
                                   const InboundPacket& request) {
  SqlStatement query(m_directory.Database(),
                     "SELECT file_id,update_time,state,type,sort,size,name FROM org_file "
                     "WHERE update_time>? ORDER BY update_time");
  query.Bind(1, std::int64_t{SinceOf(request)});
  // Here type, sort and size follow the state, which makes three trailing numbers before the name.
  SendChangedRows(hub, 269, query, 2, 3);
}

void ReplyService::TellEveryone(ServiceHub& hub, std::uint16_t kind, std::uint32_t time) {
  for (std::uint32_t userId : hub.OnlineUsers())
    SendSyncNotice(hub, userId, kind, time);
}

std::optional<std::string> ReplyService::OnHook(ServiceHub& hub,
                                                const std::vector<std::string>& words) {
  // No value means that the words belong to another family; a usage error is returned as text
  // instead.
  if (words.empty() || (words[0] != "public-reply" && words[0] != "public-file"))
    return std::nullopt;
  const bool file = words[0] == "public-file";
  // Counts the keyword and at least one word of text: "public-reply 5 hello there" has four words,
  // giving sort 5 and the text "hello there".
  const std::size_t needed = file ? 4 : 3;
  const auto first = words.size() >= needed ? ParseNumber<std::uint32_t>(words[1]) : std::nullopt;
  // A reply has no second number, so a present 0 lets it pass the test below; for a file, too few
  // words or a bad number leaves this empty.
  const auto second = file && words.size() >= needed ? ParseNumber<std::uint32_t>(words[2])
                                                     : std::optional<std::uint32_t>(0);
  if (!first || !second)
    return "error usage: public-reply <sort> <text> | public-file <type> <size> <name>";
  const std::uint32_t time = m_clock.Next();
  if (file) {
    SqlStatement add(m_directory.Database(),
                     "INSERT INTO org_file(type,name,size,sort,state,update_time) "
                     "VALUES(?,?,?,0,0,?)");
    add.Bind(1, std::int64_t{*first});
    add.Bind(2, Rest(words, 3));
    add.Bind(3, std::int64_t{*second});
    add.Bind(4, std::int64_t{time});
    add.Step();
  } else {
    SqlStatement add(m_directory.Database(),
                     "INSERT INTO org_reply(content,sort,state,update_time) VALUES(?,?,0,?)");
    add.Bind(1, Rest(words, 2));
    add.Bind(2, std::int64_t{*first});
    add.Bind(3, std::int64_t{time});
    add.Step();
  }
  const auto id = sqlite3_last_insert_rowid(m_directory.Database());
  // Told only after the insert, so a client that asks at once finds the new row.
  TellEveryone(hub, file ? kSyncPublicFiles : kSyncPublicReplies, time);
  return "ok " + std::to_string(id);
}
