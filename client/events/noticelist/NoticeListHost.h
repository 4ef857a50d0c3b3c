#pragma once
// What the notice list window asks of the program around it: its rows, names, the signed-in
// user, the read marks of a shown broadcast, the friend requests' answers and deletion, the
// broadcast window and the end of the window. The program's implementation is
// NoticeListHolder; tests record the calls. UI thread.

#include <QString>

#include <cstdint>
#include <map>
#include <vector>

#include "NoticeRow.h"

class NoticeListHost {
 public:
  virtual ~NoticeListHost() = default;

  // The rows of the mode (0 broadcasts, 1 system messages, 2 friend requests).
  virtual std::vector<NoticeRow> Rows(int mode) = 0;
  // The display names of every contact, department and visitor by id.
  virtual std::map<std::int32_t, QString> NameMap() = 0;
  virtual std::int32_t OwnUserId() = 0;
  // Opening the friend requests: the count of unread verification messages goes to 0.
  virtual void ResetVerifyCount() = 0;
  // A broadcast row was shown: its message box entry, its open window and the server learn
  // that it was read (only while signed in).
  virtual void MarkBroadcastRead(const NoticeRow& row) = 0;
  // A broadcast row in a window of its own, in front.
  virtual void OpenBroadcastWindow(const NoticeRow& row) = 0;
  // Answers the friend request of the row (0 agree and add, 1 agree, 2 refuse) and deletes
  // it; false when the request is no longer kept.
  virtual bool AnswerRequest(const NoticeRow& row, int answer) = 0;
  // Deletes the friend request of the row; false when it is no longer kept.
  virtual bool DeleteRequest(const NoticeRow& row) = 0;
  // The user chose the menu's item (50001 or 50002) of the answer button, or none (0).
  virtual int ChooseAnswer(QWidget* over, const QPoint& screenPoint) = 0;
  virtual void RepaintRecentPane() = 0;
  // The window closed itself; the host lets it go once its handler returned.
  virtual void Closed(int mode) = 0;
};
