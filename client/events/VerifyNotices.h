#pragma once
// How the main window announces verification messages once the verification records filed
// them: friend requests and answers under one pending notice "好友验证消息" (kind 4), group
// invitations, join requests, answers and joined members under one pending notice
// "群验证消息" (kinds 11 to 14) whose count is the number that came since the user last
// looked, each with its entry in the recent pane. While the message box window is open the
// notice is taken away and the window flashes instead. A quiet replay or a repeat of a
// message kept before shows in the recent pane but raises no notice. UI thread.

#include <cstdint>

#include "FriendMainWindowCalls.h"
#include "GroupVerifyFields.h"
#include "PendingNotice.h"

class CGroupCheckRecords;
class MessageBoxHost;

class CVerifyNotices {
 public:
  CVerifyNotices(MessageBoxHost& host, CGroupCheckRecords& records);

  // A friend verification message that the records kept and counted.
  void OnFriendVerifyMessage(const FriendVerifyEvent& event);
  // A group verification message (31 to 34) as the records filed it.
  void OnGroupVerifyMessage(std::int32_t kind, const GroupVerifyFields& fields, std::uint32_t time,
                            const GroupVerifyFiling& filing);
  // A verification message was read on another terminal.
  void ReadOnAnotherTerminal();

  // The texts of a group notice: the pending notice's and the recent entry's (the
  // invitation's reads differently there), by the filed type; the answer word of an answer.
  struct GroupNoticeTexts {
    std::int32_t pendingKind = 0;
    std::int32_t recentKind = 0;
    QString notice;
    QString recent;
    QString answer;
  };
  static GroupNoticeTexts TextsOf(std::int32_t requestKind, std::int32_t filedType,
                                  const GroupVerifyFields& fields, const QString& groupName);

 private:
  // Takes the pending notice that matches out and puts one with the count raised by one at
  // the front, setting the tray flashing, or flashes the open message box window.
  void RaisePending(PendingNotice notice, bool friendNotice);

  MessageBoxHost& m_host;
  CGroupCheckRecords& m_records;
};
