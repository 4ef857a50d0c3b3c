#pragma once
// The rows of a conversation window's participants list as tests read them: the level each
// listed person shows, by id, and the row of one person.

#include <map>

#include "ChatDlg.h"
#include "ChatPeople.h"
#include "contactviews/trees/UserList.h"

inline std::map<std::int32_t, int> ParticipantLevels(CChatDlg* window) {
  std::map<std::int32_t, int> levels;
  CUserList* list = window->People().MemberList();
  for (HTREEITEM item = list->GetRootItem(); item != HTREEITEM{};
       item = list->GetNextSiblingItem(item)) {
    const ContactInfo* record = list->GetItemContact(item);
    levels[record->m_nId] = record->m_nMemberLevel;
  }
  return levels;
}

inline HTREEITEM ParticipantItem(CChatDlg* window, std::int32_t id) {
  CUserList* list = window->People().MemberList();
  for (HTREEITEM item = list->GetRootItem(); item != HTREEITEM{};
       item = list->GetNextSiblingItem(item))
    if (list->GetItemContact(item)->m_nId == id) return item;
  return HTREEITEM{};
}
