#pragma once
// Where the message manager's paged view stands: the records behind it, the page shown and
// the last page (twelve records a page, page 0 the oldest), which page buttons are enabled
// and what the page label reads. A plain model.
//
// Pages are cut from the oldest end (the newest page holds what is left over), except for a
// search whose count follows its newest page: its pages are cut from the newest end (the
// oldest page holds what is left over), and until its count arrives they are known only by
// their place counted from the newest page, which the older and newer page buttons and the
// newest page button move.

#include <QString>

#include <cstdint>
#include <vector>

class HistoryPageState {
 public:
  static constexpr int kPageSize = 12;

  struct Buttons {
    bool next = false, previous = false, first = false, last = false;
    bool operator==(const Buttons&) const = default;
  };
  // One run of the label: its text and whether it is a number (drawn bold).
  struct LabelPart {
    QString text;
    bool number = false;
    bool operator==(const LabelPart&) const = default;
  };
  // The records a page holds: [start, start + count) of the ascending order.
  struct Span {
    int start = 0;
    int count = 0;
    bool operator==(const Span&) const = default;
  };

  // The last page of that many records: one page (page 0) for none.
  static int LastPageFor(int count) { return count <= 0 ? 0 : (count - 1) / kPageSize; }
  // The page that holds the record at that 1-based position.
  static int PageOfPosition(int position) { return position <= 0 ? 0 : (position - 1) / kPageSize; }

  // A new count; the current page is kept, within the new pages. While a count is pending, it
  // arrives: the page shown stays the page shown.
  void SetCount(int count);
  // Nothing to show: no records, page 0 of 1, cut from the oldest end.
  void Reset();
  // A search whose count follows: its newest page, cut from the newest end, the count pending.
  void StartPendingCount();
  void SetPage(int page);
  void Next();
  void Previous();
  void First() { SetPage(0); }
  void Last();
  // While the count is pending: the page shown, counted from the newest.
  void MoveFromNewest(int page);
  // While the count is pending: whether matches older than the page shown remain.
  void SetOlderRemain(bool remain) { m_olderRemain = remain; }

  int CurrentPage() const { return m_currentPage; }
  int LastPage() const { return m_lastPage; }
  int RecordCount() const { return m_recordCount; }
  bool CountPending() const { return m_pending; }
  bool CutFromNewest() const { return m_fromNewest; }
  // The page shown counted from the newest page (0).
  int PageFromNewest() const { return m_pending ? m_fromNewestPage : m_lastPage - m_currentPage; }
  // The records of a page, as the pages are cut (once the count is known).
  Span SpanOf(int page) const;
  Buttons ButtonStates() const;
  // "总条数： <n> 条  当前第 <p> 页/共 <m> 页"; while the count is pending
  // "总条数： 正在统计...  当前倒数第 <k> 页".
  std::vector<LabelPart> LabelParts() const;
  QString LabelText() const;

 private:
  int m_currentPage = 0;
  int m_lastPage = 0;
  int m_recordCount = 0;
  bool m_fromNewest = false;
  bool m_pending = false;
  int m_fromNewestPage = 0;  // while pending
  bool m_olderRemain = false;
};
