/*
 * Turns a contact list into the rows of a picker and keeps track of what has been picked. The
 * constructor filters and orders the persons once; OrganisationRows and Search then walk them in
 * that order and hand out rows that point at records the model owns. Those pointers come back
 * through Add, which appends an entry and counts its id in m_chosen, the state that IsChosen,
 * AnyUnchosen and Remove share. Confirm reads the entries at the end and changes nothing.
 */
#include "UserSelModel.h"

#include <QHash>

#include <algorithm>
#include <unordered_set>

#include "ContactIdCollection.h"
#include "ContactListFunctions.h"
#include "Log.h"
#include "Sqlite.h"
#include "UserFolders.h"

namespace {

constexpr int kModeOwnDomain = 2;
constexpr int kMergedOrganisation = 2;
constexpr int kCustomGrouping = 2;

bool StartsWith(const QString& field, const QString& text) {
  return field.startsWith(text, Qt::CaseSensitive);
}

// The depth of every department: 0 at the top (parent 0 or unknown), else its parent's plus
// one. A parent chain that loops back puts the department that closes the loop at the top.
std::vector<int> DepartmentDepths(const std::vector<ContactInfo>& departments) {
  std::unordered_map<std::int32_t, std::size_t> byId;
  for (std::size_t i = 0; i < departments.size(); ++i)
    byId.emplace(departments[i].m_nId, i);
  constexpr int kUnknown = -1;
  // Marks a department on the chain being walked; meeting it again means the parents form a loop.
  constexpr int kVisiting = -2;
  std::vector<int> depth(departments.size(), kUnknown);
  // Climbs from each department until a known depth, the top or the chain itself is met, then
  // numbers the chain backwards. With C under B under A and A at the top, starting at C gives the
  // chain C, B, A and base -1, so A becomes 0, B 1 and C 2.
  for (std::size_t start = 0; start < departments.size(); ++start) {
    std::vector<std::size_t> chain;
    std::size_t at = start;
    int base = 0;
    while (depth[at] == kUnknown) {
      depth[at] = kVisiting;
      chain.push_back(at);
      const std::int32_t parentId = departments[at].m_nParentId;
      const auto parent = parentId == 0 ? byId.end() : byId.find(parentId);
      if (parent == byId.end()) {
        base = -1;  // the chain's last department is at the top
        break;
      }
      at = parent->second;
    }
    // base is still 0 when the walk ended on a department already numbered or marked. A known
    // depth of 3 makes the chain's last link 4; if X and Y are each other's parent and the walk
    // began at X, Y gets 0 and X gets 1.
    if (base == 0) base = depth[at] == kVisiting ? -1 : depth[at];
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
      depth[*it] = ++base;
  }
  return depth;
}

}  // namespace

// Filtering and sorting happen here, before any row exists, because rows and entries keep pointers
// into these vectors and a later erase or sort would leave them at other records.
CUserSelModel::CUserSelModel(Source source) : m_source(std::move(source)) {
  if (m_source.mode == kModeOwnDomain) {
    const QString& domain = m_source.own.m_strDomain;
    const auto otherDomain = [&](const ContactInfo& record) {
      return record.m_strDomain != domain;
    };
    std::erase_if(m_source.persons, otherDomain);
    std::erase_if(m_source.departments, otherDomain);
  }
  SortContactsByPresence(m_source.persons);
}

CUserSelModel::~CUserSelModel() = default;

std::map<QString, CUserSelModel::Domain> CUserSelModel::LoadDomains(int mode,
                                                                    const QString& ownDomain) {
  std::map<QString, Domain> domains;
  CSqlite db;
  const int opened = db.Open(UserFolders::MainDbPath());
  const int queried =
      opened != 0 ? opened
      : mode == kModeOwnDomain
          ? db.ExecuteQuery(QStringLiteral("select * from multi_domain where domain_name=?"),
                            {SqlValue(ownDomain)})
          : db.ExecuteQuery(QStringLiteral("select * from multi_domain"));
  if (queried != 0) {
    LogError(__FILE__, __LINE__, u"%s\r\n", db.GetErrorMessage());
    return domains;
  }
  while (db.NextRow() == 0) {
    Domain domain{db.GetInt(QStringLiteral("g_id")), db.GetText(QStringLiteral("domain_name")),
                  db.GetText(QStringLiteral("show_name"))};
    domains.emplace(domain.name, std::move(domain));
  }
  db.Finalize();
  return domains;
}

QString CUserSelModel::RowText(const ContactInfo& record) {
  if (record.m_strDescription.isEmpty()) return record.m_strName;
  return record.m_strName + QLatin1Char('\n') + record.m_strDescription;
}

// Shared by the tree and the search, so that both leave out the same persons.
bool CUserSelModel::Offered(const ContactInfo& person) const {
  return person.m_nType == 2 && !person.m_bIsVisitor && person.m_nId != OwnId() &&
         (m_source.orgType != kMergedOrganisation || person.m_bMergedMember);
}

std::vector<CUserSelModel::TreeRow> CUserSelModel::OrganisationRows() {
  std::vector<TreeRow> rows;
  std::vector<ContactInfo>& departments = m_source.departments;
  const std::vector<int> depths = DepartmentDepths(departments);
  const int deepest = depths.empty() ? -1 : *std::max_element(depths.begin(), depths.end());
  std::unordered_map<std::int32_t, int> rowOfDepartment;
  int firstDepartmentRow = -1;
  // Going level by level ensures that a parent's row index is known before its children look it
  // up.
  for (int depth = 0; depth <= deepest; ++depth) {
    std::vector<std::size_t> level;
    for (std::size_t i = 0; i < departments.size(); ++i) {
      if (depths[i] == depth) level.push_back(i);
    }
    std::stable_sort(level.begin(), level.end(), [&](std::size_t a, std::size_t b) {
      return departments[a].m_strAccount < departments[b].m_strAccount;
    });
    for (const std::size_t i : level) {
      ContactInfo& department = departments[i];
      if (rowOfDepartment.count(department.m_nId) != 0) continue;
      int parent = -1;
      if (department.m_nParentId != 0 && depth != 0) {
        const auto found = rowOfDepartment.find(department.m_nParentId);
        if (found != rowOfDepartment.end()) parent = found->second;
      }
      rows.push_back({&department, parent, false, department.m_strName});
      const int row = static_cast<int>(rows.size()) - 1;
      rowOfDepartment.emplace(department.m_nId, row);
      if (firstDepartmentRow < 0) firstDepartmentRow = row;
    }
  }
  const bool custom = m_source.showType == kCustomGrouping;
  for (ContactInfo& person : m_source.persons) {
    if (!Offered(person)) continue;
    const std::int32_t key = custom ? person.m_nReserved2 : person.m_nParentId;
    const auto found = rowOfDepartment.find(key);
    int parent = found != rowOfDepartment.end() ? found->second : -1;
    // Custom grouping puts a person without a matching group under the first department row; with
    // no departments at all that is -1, the top level.
    if (parent < 0 && custom) parent = firstDepartmentRow;
    rows.push_back({&person, parent, true, RowText(person)});
  }
  return rows;
}

CUserSelModel::SearchStep CUserSelModel::Search(const QString& typed, std::vector<TreeRow>& rows) {
  const QString text = typed.trimmed();
  if (text.isEmpty()) {
    m_bSearching = false;
    m_strLastSearch.clear();
    return SearchStep::kEnded;
  }
  if (text == m_strLastSearch) return SearchStep::kUnchanged;
  m_bSearching = true;
  rows.clear();
  // The domain rows of the previous result point into this deque, so the caller's rows have to be
  // cleared along with it.
  m_domainNodes.clear();
  QHash<QString, int> rowOfDomain;
  for (ContactInfo& person : m_source.persons) {
    if (!Offered(person)) continue;
    if (!StartsWith(person.m_strName, text) && !StartsWith(person.m_strRealName, text) &&
        !StartsWith(person.m_strAccount, text)) {
      continue;
    }
    int parent = -1;
    if (!m_source.domains.empty()) {
      auto at = rowOfDomain.find(person.m_strDomain);
      // A domain row is made at its first matching person, so domains without a match get none and
      // a parent row precedes its children.
      if (at == rowOfDomain.end()) {
        // The node starts as a copy of the person, which gives it the domain, and then takes id 0
        // so that it does not carry that person's id.
        ContactInfo* node = KeepRecord(person, m_domainNodes);
        node->m_nId = 0;
        node->m_nType = 2;
        const auto domain = m_source.domains.find(person.m_strDomain);
        const QString caption =
            domain == m_source.domains.end() ? QString() : domain->second.shownName;
        rows.push_back({node, -1, false, caption});
        at = rowOfDomain.insert(person.m_strDomain, static_cast<int>(rows.size()) - 1);
      }
      parent = at.value();
    }
    rows.push_back({&person, parent, true, person.m_strName});
  }
  m_strLastSearch = text;
  return SearchStep::kRebuilt;
}

// The store is a deque because push_back leaves references to its elements valid; growth of a
// vector would break the pointers that rows and entries hold.
ContactInfo* CUserSelModel::KeepRecord(const ContactInfo& record, std::deque<ContactInfo>& store) {
  store.push_back(record);
  return &store.back();
}

void CUserSelModel::AddPreset(const std::vector<ContactInfo>& preset, bool removable) {
  for (const ContactInfo& record : preset) {
    Entry entry{KeepRecord(record, m_presets), !removable, true, RowText(record)};
    if (!removable) entry.text.prepend(QStringLiteral("* "));
    // Duplicates are let in here, so the count can pass 1. With id 7 preset twice, removing one
    // entry leaves the count at 1 and 7 still chosen.
    ++m_chosen[record.m_nId];
    m_entries.push_back(std::move(entry));
  }
}

const CUserSelModel::Entry* CUserSelModel::Add(ContactInfo* record) {
  if (!record || IsChosen(record->m_nId)) return nullptr;
  m_chosen.emplace(record->m_nId, 1);
  m_entries.push_back({record, false, record->m_nType == 2, RowText(*record)});
  return &m_entries.back();
}

bool CUserSelModel::AnyUnchosen(std::span<ContactInfo* const> records) const {
  return std::any_of(records.begin(), records.end(),
                     [this](const ContactInfo* record) { return !IsChosen(record->m_nId); });
}

int CUserSelModel::EntryOf(const ContactInfo* record) const {
  // Looked up from the end: the entry just added or shown last is the usual one.
  for (int i = static_cast<int>(m_entries.size()) - 1; i >= 0; --i) {
    if (m_entries[static_cast<std::size_t>(i)].record == record) return i;
  }
  return -1;
}

bool CUserSelModel::CanRemove(int entry) const {
  return entry >= 0 && entry < static_cast<int>(m_entries.size()) &&
         !m_entries[static_cast<std::size_t>(entry)].fixed;
}

bool CUserSelModel::Remove(int entry) {
  if (!CanRemove(entry)) return false;
  const auto at = m_entries.begin() + entry;
  // The count is lowered before the entry is erased, because the erase invalidates the iterator
  // that supplies the id.
  const auto count = m_chosen.find(at->record->m_nId);
  if (count != m_chosen.end() && --count->second == 0) m_chosen.erase(count);
  m_entries.erase(at);
  return true;
}

// One seen set spans both passes. With person 5 and a department holding 5 and 8 chosen, ids
// becomes 5, 8, while selected keeps every entry, duplicates and departments included.
CUserSelModel::Result CUserSelModel::Confirm() const {
  Result result;
  result.selected.reserve(m_entries.size());
  std::vector<SelectedRow> departments;
  std::unordered_set<std::int32_t> seen;
  for (const Entry& entry : m_entries) {
    const ContactInfo& record = *entry.record;
    result.selected.push_back(record);
    if (record.m_nType == 2) {
      if (seen.insert(record.m_nId).second) result.ids.push_back(record.m_nId);
    } else if (record.m_nType == 1) {
      departments.push_back({record.m_nId, true});
    }
  }
  if (departments.empty()) return result;
  for (const std::int32_t id :
       CollectSelectedPersonIds(OwnId(), m_source.departments, m_source.persons, departments)) {
    if (seen.insert(id).second) result.ids.push_back(id);
  }
  return result;
}
