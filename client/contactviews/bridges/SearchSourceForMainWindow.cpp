/*
 * Supplies search candidates from two places: persons from the contact store and visitors from the
 * tree of the visitor pane. The full walk and the lookup by id share one person filter, so a
 * person the walk skips is not found by id either. Both reach visitors through VisitVisitors,
 * which yields nothing while that pane does not exist.
 */
#include "contactviews/bridges/SearchSourceForMainWindow.h"

#include "ContactListFunctions.h"
#include "ContactModel.h"
#include "SignInValues.h"
#include "contactviews/bridges/ContactPanesForMainWindow.h"

namespace {

constexpr int kVisitorListType = 6;
constexpr int kStaffListType = 7;

}  // namespace

SearchSourceForMainWindow::SearchSourceForMainWindow(CContactModel& model,
                                                     const ContactPanesForMainWindow& panes)
    : m_model(model), m_panes(panes) {}

namespace {

bool IsPersonCandidate(const ContactInfo& person) {
  return !person.m_bIsVisitor && person.m_bListShow;
}

}  // namespace

void SearchSourceForMainWindow::VisitCandidates(
    const std::function<void(const ContactInfo&)>& visit) const {
  const CContactStore& store = m_model.Store();
  for (int row = 0, count = store.PersonCount(); row < count; ++row) {
    const ContactInfo& person = store.PersonAt(row);
    if (IsPersonCandidate(person)) visit(person);
  }
  // Visitors do not pass the person filter, and returning true each time keeps the walk going
  // through every group.
  VisitVisitors([&](const ContactInfo& visitor) {
    visit(visitor);
    return true;
  });
}

void SearchSourceForMainWindow::VisitVisitors(
    const std::function<bool(const ContactInfo&)>& visit) const {
  const CUserListDlg* visitors = m_panes.Pane(kVisitorListType);
  if (!visitors) return;
  const CUserList& tree = visitors->List();
  for (HTREEITEM group = tree.GetRootItem(); group != HTREEITEM{};
       group = tree.GetNextSiblingItem(group)) {
    for (HTREEITEM item = tree.GetChildItem(group); item != HTREEITEM{};
         item = tree.GetNextSiblingItem(item)) {
      const ContactInfo* visitor = tree.GetItemContact(item);
      // Rows without a contact are skipped; a refusal from visit leaves both loops at once.
      if (visitor && !visit(*visitor)) return;
    }
  }
}

const ContactInfo* SearchSourceForMainWindow::FindCandidate(std::int32_t id, bool visitor) const {
  if (!visitor) {
    const ContactInfo* person = m_model.Store().FindCached(id);
    return person && IsPersonCandidate(*person) ? person : nullptr;
  }
  const ContactInfo* found = nullptr;
  // The walk stops at the first match, so an id listed under two groups gives the upper one.
  VisitVisitors([&](const ContactInfo& candidate) {
    if (candidate.m_nId == id) found = &candidate;
    return found == nullptr;
  });
  return found;
}

bool SearchSourceForMainWindow::Matches(const QString& text, const ContactInfo& info) const {
  // The account-login flag: set unless the route answer named a numeric account (kind 2).
  return ContactMatchesFilter(text, info, AccountIsMailAddress.load());
}

QString SearchSourceForMainWindow::VisitorText(const ContactInfo& info) const {
  return FormatUserDisplayName(info);
}

bool SearchSourceForMainWindow::FindContact(std::int32_t id, ContactInfo& info) const {
  m_model.Store().GetContactInfo(id, info, true);
  // An id of -1 in the filled record means the contact was not found.
  return info.m_nId != -1;
}

// Selects the row in whichever of the two panes exists.
void SearchSourceForMainWindow::SelectInVisitorPanes(std::int32_t id) {
  for (int listType : {kVisitorListType, kStaffListType}) {
    if (CUserListDlg* pane = m_panes.Pane(listType)) pane->SelectContactRow(id);
  }
}
