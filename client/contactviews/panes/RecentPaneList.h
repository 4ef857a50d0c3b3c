#pragma once
// The recent-conversations pane's list (type 4): the recent list shown newest first with its
// "more" row (CRecentTreeView), the menu by the kind of the caret entry, and the commands and
// double click that act on the entry (CRecentActions).

#include "contactviews/dialogs/PanePromptDialogs.h"
#include "contactviews/panes/ContactPaneList.h"
#include "contactviews/panes/RecentActions.h"
#include "contactviews/trees/RecentTreeView.h"

class CRecentList;
class CUserListDlg;

class RecentPaneList final : public ContactPaneList {
 public:
  RecentPaneList(CUserListDlg& pane, CRecentList& recent);
  ~RecentPaneList() override;

  void Fill() override;
  PaneMenu Menu() override;
  bool OnCommand(UINT id) override;
  bool OnDoubleClick(HTREEITEM item) override;
  bool ClearsBeforeFill() const override { return false; }
  // Acts on an entry given by a caller (not the selection): CRecentActions.
  bool OpenGroupRecord(int action, const RecentChatRecord& entry) {
    return m_actions.ActOnRecentEntry(action, entry, false);
  }
  const RecentChatRecord* FindRecentEntry(int type, std::int32_t createId,
                                          std::int32_t chatId) const {
    return m_view.FindRecentEntry(type, createId, chatId);
  }

 private:
  const RecentChatRecord* CaretEntry() const;

  CUserListDlg& m_pane;
  CRecentList& m_recent;
  PanePromptDialogs m_dialogs;
  CRecentActions m_actions;
  CRecentTreeView m_view;
};
