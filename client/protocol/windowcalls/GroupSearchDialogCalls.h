#pragma once
// What the group-search answer asks of the search dialog. The dialog registers itself while it
// exists; without it there is no pending search and every call does nothing. UI thread.

#include <QString>

#include <cstdint>

#include "UpwardCalls.h"

// One result of a group search.
struct GroupApplyInfo {
  std::uint32_t sid = 0;
  QString name;
  QString synopsis;
  std::uint16_t validateType = 0;
  std::uint32_t ownerId = 0;
  QString ownerName;
};

class GroupSearchDialogCalls : public UpwardCalls<GroupSearchDialogCalls> {
 public:
  // The transaction number of the dialog's pending search; false when there is none.
  virtual bool PendingSearch(std::uint32_t& /*transactionId*/) { return false; }
  virtual void ClearSearchResults() {}
  virtual void AppendSearchResult(const GroupApplyInfo& /*info*/) {}
  // The answer was read whole: the waiting countdown becomes -1 and the results are shown.
  virtual void SearchAnswered() {}
};
