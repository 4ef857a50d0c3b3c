#pragma once
// The rules of the find dialog that need no window: what each kind of search (people,
// departments, groups) shows, the paging of its nine-cell grid, the status line, the
// highlighted text runs of names and the second line of a person. UI thread.

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Colorref.h"
#include "TextColours.h"

struct ContactInfo;

// The results on one page: three columns of three rows.
inline constexpr int kFindCellsPerPage = 9;
// Seconds a group search waits for its answer.
inline constexpr int kFindGroupWaitSeconds = 30;
// Colours of the dialog's texts.
inline constexpr COLORREF kFindKeywordColor = 0x0000DC;
inline constexpr COLORREF kFindBlackColor = 0x000000;

// What one kind of search shows: its tab element, the label before the search box, the
// placeholder of the box, the text when nothing was found (and, for groups, while waiting),
// and where the status line and its hint picture stand.
struct FindKindFace {
  int tabId;
  QString label;
  QString placeholder;
  QString noResult;
  QString waiting;  // empty: the kind does not wait
  int statusX;
  int hintX;
};
// Kinds 0 people, 1 departments, 2 groups.
const std::array<FindKindFace, 3>& FindKindFaces();

// The elements a filled cell shows, by position (picture, name, second line, add friend,
// send a message, join): a person's cell all but join, a group's the first three and join.
std::array<bool, 6> FindCellVisibleParts(bool group);

// One piece of a drawn text: font 1 is the element's first font, 2 its second.
struct FindTextRun {
  QString text;
  COLORREF color = kFindBlackColor;
  int font = 1;
  bool operator==(const FindTextRun&) const = default;
};

// The text with every occurrence of the keyword (compared in lower case, not overlapping) in
// the keyword colour and the second font, the rest in black (grey with the flag) and the
// first font. An empty keyword gives the whole text as one plain run.
std::vector<FindTextRun> HighlightRuns(const QString& text, const QString& keyword, bool grey);

// Pages for a number of results: (n + 8) / 9, at least 1.
int FindPageCount(std::size_t results);
struct FindPageButtons {
  bool previous = false;
  bool next = false;
  bool operator==(const FindPageButtons&) const = default;
};
FindPageButtons FindPageButtonStates(int page, int pages);
// "当前第 ", "page+1/pages", " 页".
std::vector<FindTextRun> FindPageTextRuns(int page, int pages);
// "查找：" then the keyword.
std::vector<FindTextRun> FindCaptionRuns(const QString& keyword);

// The status line under the grid.
struct FindStatusLine {
  bool visible = false;
  QString text;
  int x = 0;
  int hintX = 0;         // where the hint picture stands left of the text
  bool waiting = false;  // a group search waits for its answer: progress, not a warning
  bool operator==(const FindStatusLine&) const = default;
};
// Hidden while there are results or before the kind was searched; otherwise the kind's
// no-result text, or for groups the waiting text while the countdown is at least 1.
FindStatusLine FindStatusLineFor(int kind, bool haveResults, const QString& kindKeyword,
                                 int waitSeconds);

// The second line of a found person: with a mail-address account the account; otherwise the
// first of the bound mail, bound mobile and sign-in name that contains the keyword
// (case-sensitive), else the first of them that is not empty.
QString FindSecondLine(const ContactInfo& contact, bool mailAddressAccount, const QString& keyword);
