#pragma once
// The note dialog in its four modes: viewing a note, adding one, modifying one, and the
// reminder pop-up that shows a reminder or a follow-up when it falls due. The pop-up asks
// whether and when to remind again ("不再提醒", "5分钟" ... "1周"), and offers to change or
// delete the note.
//
// Created by the notes window (its owner), which it tells through kMsgNoteEvent what changed:
// 3 after it wrote to note.db, 1 with a record to open in a modify dialog, 2 with a record to
// delete. It destroys itself when it closes. A write that fails is reported and the dialog
// stays open with what the user entered: nothing is shown as saved that was not.

#include <QTextEdit>

#include <array>
#include <cstdint>

#include "ExControl.h"
#include "ExDialog.h"
#include "NoteRecord.h"
#include "WinTypes.h"

class CComboxDlg;
class CDatetimeEx;
class CSkinScrollWnd;
class NoteHost;

class CNoteDlg : public CExDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum Mode { kView = 0, kAdd = 1, kModify = 2, kReminder = 3 };
  enum Element {
    kClose = 1,
    kSave = 2,
    kCancel = 3,
    kChange = 4,
    kDelete = 5,
    kRemindCheck = 6,
    kTitle = 7,
    kDayHeader = 8,
    kDate = 9,
    kAlarmLabel = 10,
    kHourLabel = 11,
    kMinuteLabel = 12,
    kThirdLabel = 13,
  };
  static constexpr int kElementCount = 14;

  // The placeholder of an empty note.
  static QString Placeholder() { return QStringLiteral("请输入便签内容！"); }
  // The delays of the remind-again choices 1 to 11 (choice 0: not again), in seconds.
  static std::int64_t RemindAgainDelay(int choice);

  CNoteDlg(NoteHost& host, int mode, HWND owner, QWidget* parent);
  ~CNoteDlg() override;

  // Before Create: the note shown (view, modify and reminder mode); in reminder mode a
  // follow-up row (its pid the reminder's id).
  void SetNote(const NoteRecord& note, bool followUp = false);

  int Mode() const { return m_nMode; }
  const NoteRecord& Note() const { return m_note; }
  bool IsFollowUp() const { return m_bFollowUp; }
  CExControl& ElementAt(int id) { return m_elements[static_cast<std::size_t>(id)]; }
  QTextEdit* TextBox() const { return m_pText; }
  CDatetimeEx* DatePicker() const { return m_pDate; }
  CComboxDlg* HourList() const { return m_pHours; }
  CComboxDlg* MinuteList() const { return m_pMinutes; }
  // The repeat modes (add, modify) or the remind-again choices (reminder).
  CComboxDlg* ThirdList() const { return m_pThird; }

  bool OnControlClick(int id) override;

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  bool PreTranslateMessage(const InputMessage& msg) override;
  void OnChildActivate(bool close) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  LRESULT OnCloseDropDowns(WPARAM wParam, LPARAM lParam);

  void LayoutReminderControls();
  void LayoutControls();
  void ApplyMode();
  void SplitLabelColours(int id);
  void PlaceTextBox();
  void OnTextFocus(bool in);
  void LimitText();

  // Save (add and modify), the close path (the remind-again choice in reminder mode), and
  // the change and delete requests of the pop-up.
  void SaveNote();
  void SnoozeOrDelete();
  void RequestEdit();
  void RequestDelete();
  void PostToOwner(WPARAM wParam, std::unique_ptr<NoteRecord> record);
  void CloseDialog();
  void ReportFailedWrite();

  NoteHost& m_host;
  int m_nMode;
  HWND m_owner;
  NoteRecord m_note;
  bool m_bFollowUp = false;
  QString m_strDbPath;
  bool m_bEdited = false;
  bool m_bInit = false;
  bool m_bClosing = false;
  std::array<CExControl, kElementCount> m_elements;
  QTextEdit* m_pText = nullptr;            // child widgets, deleted with the dialog
  CSkinScrollWnd* m_pTextFrame = nullptr;  // belongs to the text box
  CDatetimeEx* m_pDate = nullptr;
  CComboxDlg* m_pHours = nullptr;
  CComboxDlg* m_pMinutes = nullptr;
  CComboxDlg* m_pThird = nullptr;
  const QImage* m_form = nullptr;
};
