#pragma once
// What the conversation window's history pane shows: twenty stored messages a page, oldest
// first, of one one-to-one or visitor conversation or one multi-person conversation or group,
// as a list of lines (headers, notices, file-send results and messages), and the arithmetic
// of its pages and of its page box. Read through the conversation log's indexes: a page is
// cut from the nearer end, and the count that every page needs is the one kept beside the
// log. UI thread.

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "Colorref.h"
#include "NoticeLine.h"

namespace ChatRecordPages {

inline constexpr int kPageSize = 20;
inline constexpr COLORREF kOwnHeader = RGB(0, 129, 64);
inline constexpr COLORREF kOtherHeader = RGB(0, 110, 252);
inline constexpr COLORREF kNotice = kNoticeColour;
inline constexpr int kHeaderHeight = 200;

// pages = count / 20, plus one when the count is not a multiple of 20 or below 1.
int PageCount(std::int64_t count);

// The page box's text after an edit: a text with a non-digit, or a leading "0" and more than
// one character, becomes its number; a number above the page count becomes the page count;
// 0 becomes "1" with the text selected. Nothing when the text stays as it is.
struct PageTextFix {
  QString text;
  bool selectAll = false;
};
std::optional<PageTextFix> FixPageText(const QString& text, int pageCount);

// The page a confirmed page box text asks for: a number from 1 to the page count that is not
// the current page; nothing otherwise.
std::optional<int> RequestedPage(const QString& text, int current, int pageCount);

// The pixels the page count's digits take beyond one: 0 below 10 pages, 7 below 100, 14 below
// 1000, else 21.
int DigitWidth(int pageCount);

// One line of a page.
struct Entry {
  // A message in its own style, a header or notice line in a colour and height, or a
  // file-send result whose text carries its row's marker.
  enum Kind { kMessage = 0, kLine = 1, kSendResult = 2 };
  Kind kind = kMessage;
  std::int32_t messageType = 1;  // a message's type: 2 is a location
  QString text;
  QString style;  // a message's font style
  COLORREF colour = 0;
  int height = kHeaderHeight;  // a line's height in twips
};

// The conversation the pane shows.
struct Conversation {
  bool group = false;    // a multi-person conversation or group (its multilog id)
  bool visitor = false;  // a one-to-one conversation with a visitor
  std::int32_t id = -1;  // the peer or the multilog id; -1 for none
};

// A page read: its lines, and the conversation's message count (none when the database could
// not be read).
struct Page {
  std::vector<Entry> entries;
  std::optional<std::int64_t> count;
};

// Names of ids: the pane's map, which shows a missing or empty name as the id.
using NameOf = std::function<QString(std::int32_t)>;

// Reads page (1-based) of the conversation after counting its messages; page -1 is the last
// page. ownId marks the signed-in user's messages.
Page ReadPage(const Conversation& conversation, int page, std::int32_t ownId,
              const NameOf& nameOf);

// The stored message rows, as the reader gives them, turned into lines (exposed for tests).
struct Row {
  std::int32_t sender = 0;
  std::int32_t chatType = 0;  // one-to-one rows only
  std::int32_t messageType = 1;
  std::int64_t time = 0;
  QString style;
  QString content;
};
std::vector<Entry> EntriesOf(const std::vector<Row>& rows, bool group, std::int32_t ownId,
                             const NameOf& nameOf);

}  // namespace ChatRecordPages
