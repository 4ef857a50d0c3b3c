#pragma once
// What the main window's search box found: the matching people of the last query, narrowed
// while the user keeps typing the same word and searched anew otherwise, and the rows the drop
// list shows for them. Plain C++ over the search source (SearchSourceCalls.h). UI thread.
//
// A match is kept as the person's id, not as a copy of the record: a word that every one of a
// large organisation matches costs a small array instead of a copy of each record, and each
// narrowing key reads the records as they are now (a person gone meanwhile drops out).

#include <QString>

#include <cstdint>
#include <vector>

#include "ContactInfo.h"
#include "QuickSearchListCalls.h"

class SearchSourceCalls;

// The drop list shows at most this many rows; the rest are kept for narrowing.
inline constexpr int kMaxQuickSearchRows = 200;

// The row text of a match: "%s(%s);" in the account-display mode; a visitor's own text;
// "%s(%s)%s" with the full name; the name alone without an account; else "%s(%s)".
QString QuickSearchRowText(const ContactInfo& info, bool accountDisplay,
                           const QString& visitorText);
// Whether the query only narrows the previous one (the previous text occurs in it).
bool NarrowsPreviousSearch(const QString& previous, const QString& query);

// What the send menu of the search box allows for the people entered (in order): a message
// with any entry, a file when the last entry is a known person who is no visitor, a broadcast
// to the known persons who are no visitors.
struct SearchSendMenuState {
  bool message = false;
  bool file = false;
  std::vector<std::int32_t> persons;
};
SearchSendMenuState SearchSendMenuFor(const std::vector<std::int32_t>& ids,
                                      const SearchSourceCalls& source);

// A match: a person of the organisation, or a visitor of the visitor conversation pane.
struct QuickSearchHit {
  std::int32_t id = 0;
  bool visitor = false;
  bool operator==(const QuickSearchHit&) const = default;
};

class QuickSearchModel {
 public:
  // The query typed now: an empty one forgets the previous text and gives false; otherwise the
  // results are narrowed or searched anew and true comes back.
  bool Search(const QString& query, const SearchSourceCalls& source);
  // The previous text is forgotten (a pick, a click elsewhere).
  void ForgetQuery() { m_strPrevious.clear(); }
  const QString& PreviousText() const { return m_strPrevious; }
  const std::vector<QuickSearchHit>& Results() const { return m_results; }
  // The rows of the drop list: visitors and staff apart, at most kMaxQuickSearchRows.
  QuickSearchResults Rows(bool accountDisplay, const SearchSourceCalls& source) const;
  // How many candidates the last search looked at (a narrowing looks at the previous results).
  int Scanned() const { return m_nScanned; }

 private:
  QString m_strPrevious;
  std::vector<QuickSearchHit> m_results;
  int m_nScanned = 0;
};
