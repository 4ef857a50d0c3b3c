/*
 * Folds contact rows into records kept in memory, so that the result matches the table without
 * reading it again. Apply() finds or makes the record of a row's id through RecordOf(), which
 * moves a stored record into m_applied on its first row, and ApplyWrite() then fills it.
 * ShareTexts() may follow Apply() for the same row. Take() comes last: it joins the untouched
 * stored records with the applied ones, splits them into persons and departments and frees the
 * working memory.
 */
#include "ContactRecordsBuilder.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "ContactRowMerge.h"
#include "ContactTableSteps.h"

CContactRecordsBuilder::CContactRecordsBuilder(std::vector<ContactInfo> stored,
                                               std::int32_t ownId, bool skipOwnRow,
                                               int builtInAvatars)
    : m_stored(std::move(stored)),
      m_taken(m_stored.size(), false),
      m_ownId(ownId),
      m_skipOwnRow(skipOwnRow),
      m_builtInAvatars(builtInAvatars) {
  // Done before any row arrives, because RecordOf() later moves records, and their texts, out of
  // m_stored.
  for (const ContactInfo& info : m_stored) {
    if (!info.m_strDomain.isEmpty()) m_domains.insert(info.m_strDomain, info.m_strDomain);
  }
}

void CContactRecordsBuilder::Reserve(std::size_t contacts) {
  m_applied.reserve(contacts);
  m_appliedAt.reserve(contacts);
}

// The pointer lasts only until the next new id, since emplace_back() may move m_applied. The flag
// is also true for an id that was not stored but had an earlier row: by then the table would hold
// it.
std::pair<ContactInfo*, bool> CContactRecordsBuilder::RecordOf(std::int32_t id) {
  const auto at = m_appliedAt.constFind(id);
  if (at != m_appliedAt.constEnd()) return {&m_applied[at.value()], true};
  m_appliedAt.insert(id, m_applied.size());
  ContactInfo& info = m_applied.emplace_back();
  // The search also passes over records moved out earlier, so a move must leave m_nId as it was.
  const auto found = std::lower_bound(
      m_stored.begin(), m_stored.end(), id,
      [](const ContactInfo& record, std::int32_t key) { return record.m_nId < key; });
  if (found == m_stored.end() || found->m_nId != id) return {&info, false};
  info = std::move(*found);
  // Without this mark Take() would list the contact twice, once from its emptied stored record.
  m_taken[static_cast<std::size_t>(found - m_stored.begin())] = true;
  return {&info, true};
}

void CContactRecordsBuilder::Apply(const ContactUpdateRecord& row) {
  // Clearing the flag limits the skip to one row: a second row of ownId is applied like any other.
  if (m_skipOwnRow && row.nId == m_ownId) {
    m_skipOwnRow = false;
    return;
  }
  const auto [info, stored] = RecordOf(row.nId);
  // One row is the merged write of itself: the parent and type it carries, else the stored
  // parent (0 for a new row) and a person.
  MergedContactWrite write;
  write.id = row.nId;
  write.values = &row;
  write.structure = row.nType != ContactUpdateRecord::kNoType ? &row : nullptr;
  write.stored = stored;
  ApplyWrite(write, m_builtInAvatars, m_domains, *info);
}

// Works only between Apply() and Take(), which drops m_appliedAt. A text that a later row has
// replaced in the record no longer compares equal and stays the row's own.
void CContactRecordsBuilder::ShareTexts(ContactUpdateRecord& row) {
  const auto found = m_appliedAt.constFind(row.nId);
  if (found == m_appliedAt.constEnd()) return;
  const ContactInfo& info = m_applied[found.value()];
  const auto share = [](QString& text, const QString& held) {
    if (!text.isSharedWith(held) && text == held) text = held;
  };
  share(row.strAccount, info.m_strAccount);
  share(row.strName, info.m_strName);
  share(row.strFullName, info.m_strRealName);
  share(row.strDescription, info.m_strDescription);
  share(row.strEmail, info.m_strEmail);
  share(row.strMobile, info.m_strMobile);
  share(row.strTel, info.m_strTel);
}

namespace {

// Whether the persons come in id order.
bool PersonsInIdOrder(const std::vector<ContactInfo>& records) {
  // Departments are passed over: person 5, department 2, person 9 counts as ordered.
  std::int32_t last = INT32_MIN;
  for (const ContactInfo& info : records) {
    if (info.m_nType != 2) continue;
    if (info.m_nId < last) return false;
    last = info.m_nId;
  }
  return true;
}

}  // namespace

void CContactRecordsBuilder::Take(std::vector<ContactInfo>& persons,
                                  std::vector<ContactInfo>& departments) {
  QHash<std::int32_t, std::size_t>().swap(m_appliedAt);
  // A stored record that no row touched has to be merged in by id, which rules out the in-place
  // path.
  const bool storedLeft = std::find(m_taken.begin(), m_taken.end(), false) != m_taken.end();
  if (!storedLeft && PersonsInIdOrder(m_applied)) {
    // Persons that came in id order (a first sign-in's list) need no sorting: they stay in
    // place, so that their records are neither held twice nor moved to fresh memory. The
    // departments, few, are sorted.
    for (ContactInfo& info : m_applied) {
      if (info.m_nType == 1) departments.push_back(std::move(info));
    }
    std::sort(departments.begin(), departments.end(),
              [](const ContactInfo& a, const ContactInfo& b) { return a.m_nId < b.m_nId; });
    std::erase_if(m_applied, [](const ContactInfo& info) { return info.m_nType != 2; });
    persons = std::move(m_applied);
  } else {
    // Pointers are sorted rather than whole records. With 3 and 8 stored and rows for 8 and 5, the
    // taken 8 is skipped in m_stored and the result is 3, 5, 8.
    std::vector<ContactInfo*> order;
    order.reserve(m_stored.size() + m_applied.size());
    for (std::size_t i = 0; i < m_stored.size(); ++i) {
      if (!m_taken[i]) order.push_back(&m_stored[i]);
    }
    for (ContactInfo& info : m_applied)
      order.push_back(&info);
    std::sort(order.begin(), order.end(),
              [](const ContactInfo* a, const ContactInfo* b) { return a->m_nId < b->m_nId; });
    persons.reserve(order.size());
    for (ContactInfo* info : order) {
      // A record whose type is neither 1 nor 2 goes to neither list, as on the in-place path.
      if (info->m_nType == 2)
        persons.push_back(std::move(*info));
      else if (info->m_nType == 1)
        departments.push_back(std::move(*info));
    }
  }
  // Swapping with an empty vector gives the memory back, which clear() would not do.
  std::vector<ContactInfo>().swap(m_applied);
  std::vector<ContactInfo>().swap(m_stored);
  std::vector<bool>().swap(m_taken);
}
