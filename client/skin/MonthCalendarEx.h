#pragma once
// The pop-up month calendar of the date picker: one month as a 6 x 7 grid of days starting
// on Sunday, paging by year and month, a month menu, the days outside the picker's limits
// greyed and disabled. Every date chosen or paged to goes to the picker as 3105.
//
// It hides when a day is picked, when the picker's button is clicked again, and on its
// timer when neither it nor its picker is the foreground window and the cursor is off the
// picker's button.

#include <QDateTime>
#include <QImage>
#include <QPointer>
#include <QRect>

#include <array>
#include <functional>
#include <map>

#include "CalendarGrid.h"
#include "ExControl.h"
#include "ExDialog.h"

class CMonthCalendarEx : public CExDialog {
 public:
  static constexpr int kWidth = 215;
  static constexpr int kHeight = 190;
  static constexpr int kFirstHeader = 42;  // week header labels 42..48
  static constexpr int kYearLabel = 49;
  static constexpr int kYearText = 50;
  static constexpr int kMonthButton = 51;
  static constexpr int kNextYear = 52;
  static constexpr int kPrevYear = 53;
  static constexpr int kNextMonth = 54;
  static constexpr int kPrevMonth = 55;
  static constexpr UINT kFirstMonthCommand = 46002;  // "一月"; "十二月" is 46013

  // A pop-up window owned by owner (deleted with it); the window is made by CreateHidden.
  explicit CMonthCalendarEx(QWidget* owner);
  ~CMonthCalendarEx() override;

  // Sets up the window without showing it.
  void CreateHidden();
  // Shows the month of the date with the day selected.
  void SetDate(int year, int month, int day);
  // Pages to (month, year) within the limits and hands the new date to the picker.
  void ShowMonth(int month, int year);
  // Shows or hides the pop-up.
  void ShowPopup(bool visible);

  int m_nYear = 0, m_nMonth = 0, m_nDay = 0;
  int m_nSelDay = 1;
  std::map<int, QDateTime> m_cellTime;  // cell index -> midnight of its day
  QDateTime m_pickedTime;
  DateLimits m_limits;
  QPointer<QWidget> m_pPicker;  // receives 3105 (a CWnd)
  bool m_bShown = false;
  QRect m_rcButton;  // the picker's drop-down button, screen coordinates
  // Whether a window is the foreground window; tests replace it.
  std::function<bool(const QWidget*)> m_isForeground;

  std::array<CExControl, 42> m_cells;
  std::array<CExControl, 7> m_header;
  CExControl m_lblYear;
  CExControl m_lblYearText;
  CExControl m_btnMonth;
  CExControl m_btnNextYear, m_btnPrevYear, m_btnNextMonth, m_btnPrevMonth;

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  bool OnControlClick(int id) override;
  bool PreTranslateMessage(const InputMessage& msg) override;
  void OnTimer(UINT_PTR id) override;

 private:
  CExControl* Element(int id);
  void Layout();
  void FillCells();
  void ShowMonthMenu();
  void PostPicked();

  const QImage* m_hForm = nullptr;
};
