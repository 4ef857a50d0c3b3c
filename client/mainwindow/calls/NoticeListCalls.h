#pragma once
// What the contact panes ask of the notice list windows: open the list of broadcasts (0),
// system messages (1) or friend requests (2), or bring forward the one already open. The
// message box registers the implementation; until then no list opens. UI thread.

#include "UpwardCalls.h"

class NoticeListCalls : public UpwardCalls<NoticeListCalls> {
 public:
  virtual void OpenNoticeList(int /*mode*/) {}
};
