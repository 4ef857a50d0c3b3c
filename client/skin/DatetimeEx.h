#pragma once
// The skinned date field: year, month and day as three digit fields separated by "-",
// an optional check box in front and a drop-down button at the right that opens the month
// calendar (CMonthCalendarEx).
//
// A child of a skinned dialog: construct it with the parent, set the options (check mode,
// limits through Model().m_limits, button style, Enter/Escape passing), then Create(). It
// keeps the time of day of the value it was given, keeps every way of entering a date within
// the limits, and reports to its parent:
// - 3104 code 4 (lParam the picker) when a new date within the limits was entered;
// - 3104 code 2 or 3 when Tab or Shift+Tab leaves the picker;
// - 3031 with wParam 0 for Enter, 1 for Escape.

#include <QDateTime>
#include <QLineEdit>
#include <QPointer>

#include <array>
#include <initializer_list>
#include <memory>

#include "DatePickerModel.h"
#include "ExControl.h"
#include "ExDialog.h"
#include "MonthCalendarEx.h"

class CDatetimeEx : public CExDialog {
  DECLARE_MESSAGE_MAP()

 public:
  explicit CDatetimeEx(QWidget* parent);
  ~CDatetimeEx() override;

  // Takes the value when it lies within the limits; false and no change otherwise.
  bool SetTime(const QDateTime& time);
  // The value of the fields (normalised) with the kept time of day.
  bool GetTime(QDateTime& time);
  // The day alone: set at midnight (false, no change, outside the limits); read from the
  // fields (invalid when they hold no date).
  bool SetDate(const QDate& day) { return SetTime(QDateTime(day, QTime(0, 0))); }
  QDate Date() {
    QDateTime time;
    return GetTime(time) ? time.date() : QDate();
  }
  // False, after telling the user, when the lower limit is later than the upper one.
  bool CheckRange();
  // Enables or disables the fields, the button and the check box.
  void EnableControl(bool on);
  // The drop-down button's image (4 frames); placed at the right.
  void SetButtonImage(const QImage* image);

  // A holder's 3107 (wParam the window pressed, or 0): the calendars of its pickers other
  // than that window close.
  static void CloseOtherCalendars(std::initializer_list<CDatetimeEx*> pickers, WPARAM pressed);

  DatePickerModel& Model() { return m_model; }
  QLineEdit* Field(DateField field) const { return m_fields[size_t(field)]; }
  CMonthCalendarEx* Calendar() const { return m_pCalendar; }

  bool m_bCheckMode = false;  // show the check box; the picker starts unchecked
  bool m_bChecked = false;
  bool m_bEnabled = true;
  bool m_bHover = false;
  bool m_bInit = false;
  bool m_bShowsNow = false;
  bool m_bEnterEscape = true;       // Enter and Escape go to the parent as 3031
  int m_nButtonStyle = 0;           // 0, 1 or 2: button image and right margin
  COLORREF m_clrBorder = 0xFFFFFF;  // 0xFFFFFF: the skin's clr8
  COLORREF m_clrText = 0;

  CExControl m_chkCheck;  // 1
  CExControl m_btnDrop;   // 2
  CExControl m_lblDash1;  // 3
  CExControl m_lblDash2;  // 4

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  bool OnControlClick(int id) override;
  bool PreTranslateMessage(const InputMessage& msg) override;
  void OnTimer(UINT_PTR id) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

  LRESULT OnCalendarPicked(WPARAM wParam, LPARAM lParam);
  LRESULT OnClosePopups(WPARAM wParam, LPARAM lParam);
  LRESULT OnTabFocus(WPARAM wParam, LPARAM lParam);

 private:
  // A digit field of the picker; replace this to use another edit control.
  QLineEdit* MakeField(int id, int maxLength);
  int FieldIndex(const QObject* object) const;
  void Layout();
  void ApplyFieldLook();
  // Shows the model's texts in the fields (the caret goes to the end of a changed field).
  void ShowModel();
  void ReportIfChanged();
  void PostToParent(UINT message, WPARAM wParam, LPARAM lParam);
  void SetChecked(bool checked);
  void DropDown();
  QPoint CalendarPosition() const;

  DatePickerModel m_model;
  std::array<QLineEdit*, 3> m_fields{};  // children, deleted with the picker
  QColor m_clrDisabledFill;
  // A child window of the picker with its own top-level window; deleted with the picker.
  QPointer<CMonthCalendarEx> m_pCalendar;
};
