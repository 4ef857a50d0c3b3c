/*
 * Expands a selection of departments and persons into a flat list of person ids. A collector first
 * indexes all departments and persons by their parent id, then takes the selected rows in order,
 * adding persons directly and walking departments recursively. Its sets of met persons and visited
 * departments last for the whole selection, so overlapping rows add nothing twice.
 */
#include "ContactIdCollection.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "ContactStore.h"

namespace {

// Serves one collection: Take moves the result out, so nothing should be added afterwards.
class Collector {
 public:
  Collector(std::int32_t ownId, std::span<const ContactInfo> departments,
            std::span<const ContactInfo> persons)
      : m_ownId(ownId) {
    for (const ContactInfo& department : departments)
      m_subDepartments[department.m_nParentId].push_back(department.m_nId);
    for (const ContactInfo& person : persons)
      m_persons[person.m_nParentId].push_back(person.m_nId);
    for (auto& [parent, persons] : m_persons)
      std::sort(persons.begin(), persons.end());  // by id, whatever the presence
  }

  void AddPerson(std::int32_t id) {
    // The own id is tested first and never enters the set; insert reports false for an id already
    // met, which keeps its first position.
    if (id != m_ownId && m_seen.insert(id).second) m_ids.push_back(id);
  }

  void AddDepartment(std::int32_t id) {
    // Also ends the walk early when a department was already covered by an earlier row.
    if (!m_visitedDepartments.insert(id).second) return;  // a parent chain that loops
    // If department 1 holds person 5 and sub-department 2, and 2 holds persons 9 and 7, the order
    // is 7, 9, 5.
    if (const auto sub = m_subDepartments.find(id); sub != m_subDepartments.end()) {
      for (const std::int32_t child : sub->second)
        AddDepartment(child);
    }
    if (const auto persons = m_persons.find(id); persons != m_persons.end()) {
      for (const std::int32_t person : persons->second)
        AddPerson(person);
    }
  }

  std::vector<std::int32_t> Take() { return std::move(m_ids); }

 private:
  std::int32_t m_ownId;
  std::unordered_map<std::int32_t, std::vector<std::int32_t>> m_subDepartments;
  std::unordered_map<std::int32_t, std::vector<std::int32_t>> m_persons;
  std::unordered_set<std::int32_t> m_seen;
  // Kept apart from m_seen, so a department and a person with the same number do not block each
  // other.
  std::unordered_set<std::int32_t> m_visitedDepartments;
  std::vector<std::int32_t> m_ids;
};

}  // namespace

std::vector<std::int32_t> CollectSelectedPersonIds(const CContactStore& store,
                                                   const std::vector<SelectedRow>& selection) {
  return CollectSelectedPersonIds(store.OwnRecord().m_nId, store.Departments(),
                                  store.PersonsInTableOrder(), selection);
}

std::vector<std::int32_t> CollectSelectedPersonIds(std::int32_t ownId,
                                                   std::span<const ContactInfo> departments,
                                                   std::span<const ContactInfo> persons,
                                                   const std::vector<SelectedRow>& selection) {
  Collector collector(ownId, departments, persons);
  for (const SelectedRow& row : selection) {
    if (row.department)
      collector.AddDepartment(row.id);
    else
      collector.AddPerson(row.id);
  }
  return collector.Take();
}
