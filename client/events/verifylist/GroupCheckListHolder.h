#pragma once
// The one verification list window of the signed-in period, over the verification records the
// group windows keep: opened or brought forward on request, refreshed when the records change,
// and gone with its close button or with the holder. Registered as the group windows' way to
// the list while it lives. UI thread.

#include <QPointer>

#include "GroupCheckListDlg.h"
#include "contactviews/bridges/GroupCheckListCalls.h"

class CGroupCheckRecords;

class GroupCheckListHolder final : public GroupCheckListCalls {
 public:
  explicit GroupCheckListHolder(CGroupCheckRecords& records);
  ~GroupCheckListHolder() override;
  GroupCheckListHolder(const GroupCheckListHolder&) = delete;
  GroupCheckListHolder& operator=(const GroupCheckListHolder&) = delete;

  void OpenGroupCheckList() override;
  void RefreshCheckMessages() override;

  // The open list, or null.
  CGroupCheckListDlg* Window() const { return m_window.data(); }

 private:
  CGroupCheckRecords& m_records;
  QPointer<CGroupCheckListDlg> m_window;
};
