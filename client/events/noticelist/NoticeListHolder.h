#pragma once
// The notice list windows of the signed-in period, at most one per mode: made by the first
// request to open the mode's list, restored and raised by later ones, gone when they close.
// Registered as the lists the contact panes open. It answers the windows' questions from the
// main database, the verification records, the message box store, the main window's
// conversation windows and the contact directory, and tells the server of read broadcasts and
// answered requests. UI thread.

#include <QWidget>

#include <array>
#include <functional>
#include <memory>

#include "NoticeListCalls.h"
#include "NoticeListHost.h"

struct VerifyMessage;
class CGroupCheckRecords;
class CMessageBoxStore;
class CMsgChatListDlg;
class IncomingMessageHost;
class MessageBoxHost;

class NoticeListHolder final : public NoticeListCalls, public NoticeListHost {
 public:
  // The program asks with the skinned menu; tests choose for themselves.
  using ChooseFromMenu = std::function<int(QWidget*, const QPoint&)>;

  NoticeListHolder(CMessageBoxStore& store, CGroupCheckRecords& records, MessageBoxHost& box,
                   IncomingMessageHost& incoming, ChooseFromMenu choose = {});
  ~NoticeListHolder() override;

  CMsgChatListDlg* Window(int mode) const;

  // NoticeListCalls
  void OpenNoticeList(int mode) override;

  // NoticeListHost
  std::vector<NoticeRow> Rows(int mode) override;
  std::map<std::int32_t, QString> NameMap() override;
  std::int32_t OwnUserId() override;
  void ResetVerifyCount() override;
  void MarkBroadcastRead(const NoticeRow& row) override;
  void OpenBroadcastWindow(const NoticeRow& row) override;
  bool AnswerRequest(const NoticeRow& row, int answer) override;
  bool DeleteRequest(const NoticeRow& row) override;
  int ChooseAnswer(QWidget* over, const QPoint& screenPoint) override;
  void RepaintRecentPane() override;
  void Closed(int mode) override;

 private:
  // The friend request the row stands for, or null.
  const VerifyMessage* FindRequest(const NoticeRow& row) const;

  CMessageBoxStore& m_store;
  CGroupCheckRecords& m_records;
  MessageBoxHost& m_box;
  IncomingMessageHost& m_incoming;
  ChooseFromMenu m_choose;
  std::array<std::unique_ptr<CMsgChatListDlg>, 3> m_windows;
};
