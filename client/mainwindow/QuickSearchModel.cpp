/*
 * Keeps the matches of the last query as ids and turns them into display rows on demand. Search
 * either filters the stored hits or walks the candidates again, then remembers the query for the
 * next comparison. Rows looks each hit up afresh through the search source, so it reflects
 * whatever the latest Search left behind.
 */
#include "QuickSearchModel.h"

#include <algorithm>

#include "SearchSourceCalls.h"

// The order of the tests decides: in the account-display mode even a visitor gets the name and
// account form, and a full name is looked at before a missing account.
QString QuickSearchRowText(const ContactInfo& info, bool accountDisplay,
                           const QString& visitorText) {
  if (accountDisplay) return QStringLiteral("%1(%2);").arg(info.m_strName, info.m_strAccount);
  if (info.m_bIsVisitor == 1) return visitorText;
  if (!info.m_strRealName.isEmpty())
    return QStringLiteral("%1(%2)%3").arg(info.m_strName, info.m_strAccount, info.m_strRealName);
  if (info.m_strAccount.isEmpty()) return info.m_strName;
  return QStringLiteral("%1(%2)").arg(info.m_strName, info.m_strAccount);
}

// The earlier text may occur anywhere, not just at the start: after "an", both "anna" and "dan"
// narrow. The comparison is case-sensitive, so "An" after "an" searches anew.
bool NarrowsPreviousSearch(const QString& previous, const QString& query) {
  return !previous.isEmpty() && query.contains(previous);
}

SearchSendMenuState SearchSendMenuFor(const std::vector<std::int32_t>& ids,
                                      const SearchSourceCalls& source) {
  SearchSendMenuState state;
  state.message = !ids.empty();
  for (std::size_t i = 0; i < ids.size(); ++i) {
    ContactInfo info;
    if (!source.FindContact(ids[i], info) || info.m_bIsVisitor == 1) continue;
    state.persons.push_back(ids[i]);
    // Only the last position can allow a file: with a known person followed by an unknown id,
    // persons holds one entry and file stays false.
    if (i + 1 == ids.size()) state.file = true;
  }
  return state;
}

bool QuickSearchModel::Search(const QString& query, const SearchSourceCalls& source) {
  if (query.isEmpty()) {
    m_strPrevious.clear();
    return false;
  }
  if (NarrowsPreviousSearch(m_strPrevious, query)) {
    // Counted before the erase, which shrinks the list.
    m_nScanned = static_cast<int>(m_results.size());
    std::erase_if(m_results, [&](const QuickSearchHit& hit) {
      const ContactInfo* info = source.FindCandidate(hit.id, hit.visitor);
      return !info || !source.Matches(query, *info);
    });
  } else {
    m_results.clear();
    m_nScanned = 0;
    source.VisitCandidates([&](const ContactInfo& info) {
      ++m_nScanned;
      if (source.Matches(query, info)) m_results.push_back({info.m_nId, info.m_bIsVisitor == 1});
    });
  }
  m_strPrevious = query;
  return true;
}

QuickSearchResults QuickSearchModel::Rows(bool accountDisplay,
                                          const SearchSourceCalls& source) const {
  QuickSearchResults rows;
  int shown = 0;
  for (std::size_t i = 0; i < m_results.size() && shown < kMaxQuickSearchRows; ++i) {
    const ContactInfo* found = source.FindCandidate(m_results[i].id, m_results[i].visitor);
    // A hit whose record is gone is passed over before shown is raised, so it uses up none of the
    // 200 rows.
    if (!found) continue;
    ++shown;
    const ContactInfo& info = *found;
    const bool visitor = m_results[i].visitor;
    const QString text =
        QuickSearchRowText(info, accountDisplay, visitor ? source.VisitorText(info) : QString());
    if (visitor) {
      rows.visitorIds.push_back(info.m_nId);
      rows.visitorTexts.push_back(text);
    } else {
      rows.staffIds.push_back(info.m_nId);
      rows.staffTexts.push_back(text);
    }
  }
  return rows;
}
