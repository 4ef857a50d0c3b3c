#pragma once
// The window "验证消息": the verification messages the main window keeps (group invitations,
// join requests, answers and joined members, and friend verification messages), newest first,
// as the rows of a message-box item list in its verification mode: 90 pixels a row with the
// time, the wording, the applicant's text, and for an open invitation or join request the
// buttons "同意" and "忽略"/"拒绝". An accepted invitation or an answered request goes to the
// server (once while its result is awaited); an ignored invitation becomes "已忽略" without a word
// to the server. Opening it clears the unread count. One window at most (its holder keeps it);
// modeless with the desktop as parent, deleted by its close button. UI thread.

#include <cstdint>

#include "ExControl.h"
#include "ExDialog.h"
#include "MsgBoxListEx.h"

class CGroupCheckRecords;
class CSkinScrollWnd;

class CGroupCheckListDlg : public CExDialog {
 public:
  enum Element { kTitle = 1, kClose = 2 };

  explicit CGroupCheckListDlg(CGroupCheckRecords& records);
  ~CGroupCheckListDlg() override;

  // The list shows exactly the current records (sorted, newest first).
  void RefreshCheckMessages();
  // The count goes to 0, and the group verification messages of the stamp list are reported
  // read (request 215, kind 17).
  void ResetCheckMessageCount();

  CMsgBoxListEx& List() { return m_list; }
  CExControl& ElementAt(int id) { return m_elements[id]; }
  // Answers an open invitation or join request (0 accept, 1 refuse) with request 235: an
  // invitation by its group, a join request by its request key. False for a record that is not
  // open or whose answer is still awaited.
  bool AnswerRecord(const VerifyMessage& record, std::uint16_t answer);

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  bool OnControlClick(int id) override;

 private:
  CGroupCheckRecords& m_records;
  CMsgBoxListEx m_list;
  CSkinScrollWnd* m_pScrollFrame = nullptr;  // belongs to the list
  const QImage* m_pBackground = nullptr;
  CExControl m_elements[kClose + 1];
};
