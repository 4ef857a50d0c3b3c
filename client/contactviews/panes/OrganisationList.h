#pragma once
// The organisation list (pane type 0, organisation structure): the departments of the
// contact table as a tree, parents before children, and under each department its persons in
// presence order. A department whose parent is unknown is a top-level row; a person whose
// department is unknown is a top-level row after the departments. The rows are built from
// the store at every refresh, so the pane is filled after a restart too.
//
// A refresh builds the top-level rows only; the rows below a department are built from the
// store when it is first opened (or a caller needs them: a located person, the persons a
// command or a drop goes to, a department's counts), so they show the store's presence of
// that moment. What is not built yet needs no presence update.

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "contactviews/panes/ContactPaneList.h"

class CUserListDlg;
struct ContactInfo;

class OrganisationList final : public ContactPaneList {
 public:
  explicit OrganisationList(CUserListDlg& pane) : m_pane(pane) {}

  void Fill() override;
  PaneMenu Menu() override;
  void BuildChildren(HTREEITEM item) override;
  void RevealPerson(std::int32_t id) override;
  void AppendPendingPersons(HTREEITEM item,
                            std::vector<const ContactInfo*>& persons) const override;

 private:
  // Inserts the department's row under the parent (none: the top level), marked as holding
  // pending rows when it has any.
  void InsertDepartment(HTREEITEM parent, const ContactInfo& department);
  void InsertPerson(HTREEITEM parent, const ContactInfo& person);
  // The department's persons in the store's presence order.
  std::vector<const ContactInfo*> PersonsOf(std::int32_t departmentId) const;
  void AppendPersonsBelow(std::int32_t departmentId,
                          std::vector<const ContactInfo*>& persons) const;

  CUserListDlg& m_pane;
  // Every department of the tree by id: its parent in the tree (none: a top-level row).
  std::unordered_map<std::int32_t, std::optional<std::int32_t>> m_parents;
  // The rows below each department not built yet: its departments in store order, its
  // persons' ids.
  std::unordered_map<std::int32_t, std::vector<std::int32_t>> m_childDepartments;
  std::unordered_map<std::int32_t, std::vector<std::int32_t>> m_departmentPersons;
  // The department rows built so far.
  std::unordered_map<std::int32_t, HTREEITEM> m_departmentItems;
};
