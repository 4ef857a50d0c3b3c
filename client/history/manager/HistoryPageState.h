#pragma once
// Where the message manager's paged view stands: the records behind it, the page shown and
// the last page (twelve records a page, page 0 the oldest), which page buttons are enabled
// and what the page label reads. A plain model.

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

  // The last page of that many records: one page (page 0) for none.
  static int LastPageFor(int count) { return count <= 0 ? 0 : (count - 1) / kPageSize; }
  // The page that holds the record at that 1-based position.
  static int PageOfPosition(int position) { return position <= 0 ? 0 : (position - 1) / kPageSize; }

  // A new count; the current page is kept, within the new pages.
  void SetCount(int count);
  // Nothing to show: no records, page 0 of 1.
  void Reset();
  void SetPage(int page);
  void Next() { SetPage(m_currentPage + 1); }
  void Previous() { SetPage(m_currentPage - 1); }
  void First() { SetPage(0); }
  void Last() { SetPage(m_lastPage); }

  int CurrentPage() const { return m_currentPage; }
  int LastPage() const { return m_lastPage; }
  int RecordCount() const { return m_recordCount; }
  Buttons ButtonStates() const;
  // "总条数： <n> 条  当前第 <p> 页/共 <m> 页".
  std::vector<LabelPart> LabelParts() const;
  QString LabelText() const;

 private:
  int m_currentPage = 0;
  int m_lastPage = 0;
  int m_recordCount = 0;
};
