/*
 * Brings rows in line with the wanted records by position: the row count is matched at the end of
 * the list first, then row i takes record i. A handle may therefore show a different record
 * afterwards.
 */
#include "contactviews/trees/ItemResync.h"

#include "contactviews/panes/UserListDlg.h"
#include "contactviews/trees/TreeItems.h"

namespace {

// The fields a row shows: a record that differs in none of them needs no repaint.
bool ShowsSame(const ContactInfo& a, const ContactInfo& b) {
  return a.m_nId == b.m_nId && a.m_strName == b.m_strName &&
         a.m_strDescription == b.m_strDescription && a.m_nAvatar == b.m_nAvatar &&
         a.m_nState == b.m_nState && a.m_nPhoneState == b.m_nPhoneState &&
         a.m_nMemberLevel == b.m_nMemberLevel && a.m_nType == b.m_nType;
}

}  // namespace

std::vector<HTREEITEM> ChildItems(const CUserListDlg& pane, HTREEITEM parent) {
  return pane.List().Items().Children(parent);
}

void ResyncItems(CUserListDlg& pane, HTREEITEM parent, std::vector<HTREEITEM> current,
                 const std::vector<const ContactInfo*>& wanted, const RowTextOf& rowText) {
  CUserList& list = pane.List();
  // With 3 rows and 5 wanted records, two rows with blank records are added and filled below; with
  // 5 rows and 3 records, the last two go.
  while (current.size() < wanted.size()) {
    const HTREEITEM item = list.InsertItem(parent, CTreeItems::kLast, QStringLiteral("asd"), true);
    if (item == HTREEITEM{}) return;
    pane.AttachRecord(item, ContactInfo{});
    current.push_back(item);
  }
  while (current.size() > wanted.size()) {
    pane.RemoveItem(current.back());
    current.pop_back();
  }
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    const HTREEITEM item = current[i];
    ContactInfo* record = list.GetItemContact(item);
    if (!record) continue;
    const QString text = rowText(*wanted[i]);
    // Compared before the copy on the next line, which makes the two records equal.
    const bool same = ShowsSame(*record, *wanted[i]);
    *record = *wanted[i];
    if (list.GetItemText(item) != text) list.SetItemText(item, text);
    if (!same) list.SetItemContact(record, item);
  }
  list.NoteGroupOrder(parent);
}
