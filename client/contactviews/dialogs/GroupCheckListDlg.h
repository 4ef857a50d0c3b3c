#pragma once
// The window "验证消息": the group verification messages the main window keeps, newest first,
// 90 pixels a row with the group picture, the message's wording, the applicant's text and
// time, and for an open invitation or join request the buttons "同意" and "拒绝" (an answer
// goes to the server; the row settles when the server's result comes back). Opening it
// clears the unread count. One window at most (the opener keeps it); modeless with the
// desktop as parent, deleted by its close button.

#include <QListView>
#include <QRect>

#include <cstdint>
#include <set>

#include "ExControl.h"
#include "ExDialog.h"
#include "GroupCheckListModel.h"

class CGroupCheckRecords;
class CSkinScrollWnd;

class CGroupCheckListDlg : public CExDialog {
 public:
  enum Element { kTitle = 1, kClose = 2 };
  static constexpr int kRowHeight = 90;

  // Where a row's parts lie in a row rectangle; the buttons are empty for a settled row.
  struct RowLayout {
    QRect picture;
    QRect message;
    QRect detail;
    QRect accept;
    QRect refuse;
    QRect state;
  };
  static RowLayout LayoutRow(const QRect& row, bool open);
  // Whether the record still waits for the user's answer (an invitation or a join request).
  static bool IsOpen(const VerifyMessage& record);
  // The state a settled row shows ("已同意", "已拒绝", "已处理"), or nothing.
  static QString StateText(const VerifyMessage& record);

  explicit CGroupCheckListDlg(CGroupCheckRecords& records);
  ~CGroupCheckListDlg() override;

  // The list shows exactly the current records (sorted, newest first).
  void RefreshCheckMessages();
  // The count goes to 0, and the group verification messages of the stamp list are reported
  // read (request 215, kind 17).
  void ResetCheckMessageCount();

  GroupCheckListModel& Model() { return m_model; }
  QListView* List() { return &m_list; }
  CExControl& ElementAt(int id) { return m_elements[id]; }
  // Answers the row: 0 approve, 1 refuse (as a click on its button).
  bool AnswerRow(int row, std::uint16_t answer);

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  bool OnControlClick(int id) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CGroupCheckRecords& m_records;
  GroupCheckListModel m_model;
  QListView m_list;
  std::set<std::int32_t> m_answered;         // record ids whose answer went out
  CSkinScrollWnd* m_pScrollFrame = nullptr;  // belongs to the list
  const QImage* m_pBackground = nullptr;
  const QImage* m_pButtons = nullptr;  // the rows' buttons ("V4_4_Btn_3.png")
  CExControl m_elements[kClose + 1];
};
