/*
 * Turns stored messages into the history pane's entries and does the sums for its page box.
 * ReadPage builds a query, counts the conversation, settles the page number, reads that slice and
 * hands the rows to EntriesOf. The count has to come first, because both the last page's number
 * and ReadSlice depend on it. FixPageText and RequestedPage share the two digit helpers, and no
 * state is kept between calls.
 */
#include "ChatRecordPages.h"


#include <algorithm>

#include "ConversationLog.h"
#include "HistoryKind.h"
#include "Log.h"
#include "Sqlite.h"
#include "StatementSupport.h"
#include "TimeTexts.h"

namespace ChatRecordPages {

namespace {

// Takes ASCII digits only and refuses an empty text, so LeadingNumber reads the whole of a text
// that passes.
bool AllDigits(const QString& text) {
  return !text.isEmpty() &&
         std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The leading digits' value (as the page box reads "12a"), capped far above any page count.
std::int64_t LeadingNumber(const QString& text) {
  std::int64_t value = 0;
  for (QChar c : text) {
    if (c < u'0' || c > u'9') break;
    // Capping at each digit keeps the product within 64 bits however long the text is, and lets
    // the result fit an int.
    value = std::min<std::int64_t>(value * 10 + (c.unicode() - u'0'), 1'000'000'000);
  }
  return value;
}

HistoryQuery QueryOf(const Conversation& conversation) {
  HistoryQuery query;
  query.id = conversation.id;
  // A group is tested first, so it wins if visitor is set as well.
  query.kind = conversation.group     ? HistoryKind::kMultiPerson
               : conversation.visitor ? HistoryKind::kVisitorWeb
                                      : HistoryKind::kSingle;
  return query;
}

void LogReadFailure(CSqlite& db) {
  LogError(__FILE__, __LINE__, u"history pane read failed: %s\r\n", db.GetErrorMessage());
}

}  // namespace

int PageCount(std::int64_t count) {
  // 0 messages give 1 page, 20 give 1, and 41 give 2 + 1 = 3.
  const std::int64_t pages = count / kPageSize + ((count % kPageSize != 0 || count < 1) ? 1 : 0);
  return static_cast<int>(std::clamp<std::int64_t>(pages, 1, 1'000'000'000));
}

// With 30 pages, "12a" becomes "12", "007" becomes "7" and "99" becomes "30"; "abc" and "0" both
// read as 0 and become a selected "1". An empty text stays, so the box can be cleared.
std::optional<PageTextFix> FixPageText(const QString& text, int pageCount) {
  if (text.isEmpty()) return std::nullopt;
  const bool needsNumber = !AllDigits(text) || (text.startsWith(u'0') && text.size() > 1);
  const std::int64_t number = LeadingNumber(text);
  if (number == 0) {
    if (text == u"1") return std::nullopt;
    return PageTextFix{QStringLiteral("1"), true};
  }
  if (number > pageCount) return PageTextFix{QString::number(pageCount), false};
  if (needsNumber) return PageTextFix{QString::number(number), false};
  return std::nullopt;
}

std::optional<int> RequestedPage(const QString& text, int current, int pageCount) {
  if (!AllDigits(text)) return std::nullopt;
  const std::int64_t number = LeadingNumber(text);
  if (number < 1 || number > pageCount || number == current) return std::nullopt;
  return static_cast<int>(number);
}

int DigitWidth(int pageCount) {
  if (pageCount < 10) return 0;
  if (pageCount < 100) return 7;
  if (pageCount < 1000) return 14;
  return 21;
}

// ownId matters for groups only; one-to-one rows take their header colour from chatType.
std::vector<Entry> EntriesOf(const std::vector<Row>& rows, bool group, std::int32_t ownId,
                             const NameOf& nameOf) {
  std::vector<Entry> entries;
  for (const Row& row : rows) {
    const QString time = FormatMessageTime(0, row.time);
    const QString content = row.content + QStringLiteral("\r\n");
    const auto line = [&](QString text, COLORREF colour, int height) {
      entries.push_back({Entry::kLine, 1, std::move(text), QString(), colour, height});
    };
    const auto message = [&] {
      entries.push_back({Entry::kMessage, row.messageType, content, row.style, 0, kHeaderHeight});
    };
    if (group) {
      // In a group the sender doubles as a marker: -2 is a file-send result and 0 a notice, each a
      // single entry. Other senders get a header and then the message.
      if (row.sender == -2) {
        entries.push_back({Entry::kSendResult, 1, content, QString(), kNotice, kNoticeHeight});
      } else if (row.sender == 0) {
        line(content, kNotice, kHeaderHeight);
      } else {
        line(QStringLiteral("%1  %2\r\n").arg(nameOf(row.sender), time),
             row.sender == ownId ? kOwnHeader : kOtherHeader, kHeaderHeight);
        message();
      }
      continue;
    }
    switch (row.chatType) {
      case 2:
        line(content, kNotice, kNoticeHeight);
        // Goes on to the next row, so a notice gets no message entry; the cases that break reach
        // message() below.
        continue;
      case 1:
      case 11:
      case 12:
        line(QStringLiteral("%1   %2\r\n").arg(nameOf(row.sender), time), kOwnHeader,
             kHeaderHeight);
        break;
      case 0:
        // As the message manager heads it: the sender and the time.
        line(QStringLiteral("%1   %2\r\n").arg(nameOf(row.sender), time), kOtherHeader,
             kHeaderHeight);
        break;
      default:
        break;
    }
    message();
  }
  return entries;
}

Page ReadPage(const Conversation& conversation, int page, std::int32_t ownId,
              const NameOf& nameOf) {
  Page result;
  if (conversation.id == -1) return result;
  const std::optional<ConversationLog> log = ConversationLog::For(QueryOf(conversation), false);
  if (!log) return result;
  CSqlite db;
  if (db.Open(MainDatabasePath()) != 0) {
    LogReadFailure(db);
    return result;
  }
  const std::optional<std::int32_t> count = log->Count(db);
  if (!count) {
    LogReadFailure(db);
    return result;
  }
  // Set before the rows are read, so a page whose slice fails still carries its count, with no
  // entries.
  result.count = *count;
  // With 45 messages, -1 becomes page 3; its slice starts at (3 - 1) * 20 = 40 and holds the last
  // five.
  if (page == -1) page = PageCount(*count);
  if (page < 1) page = 1;
  std::vector<LogRow> read;
  if (!log->ReadSlice(db, (page - 1) * kPageSize, kPageSize, *count, read)) {
    LogReadFailure(db);
    return result;
  }
  std::vector<Row> rows;
  rows.reserve(read.size());
  for (const LogRow& row : read)
    rows.push_back({row.sender, row.chatType, row.messageType, row.time, row.style, row.content});
  result.entries = EntriesOf(rows, conversation.group, ownId, nameOf);
  return result;
}

}  // namespace ChatRecordPages
