/*
 * Keeps a shown year, month and selected day, and rebuilds the 42 day cells from them whenever
 * they change. CreateHidden sets up the controls once; after that SetDate and ShowMonth change the
 * state and both end up in FillCells, which applies m_limits, so the limits must be set before
 * those calls to take effect. Clicks arrive in OnControlClick by control id. A chosen date leaves
 * through m_pickedTime, followed by a message from PostPicked.
 */
#include "MonthCalendarEx.h"

#include <QApplication>
#include <QCursor>
#include <QPainter>

#include <algorithm>

#include "BCMenu.h"
#include "Colorref.h"
#include "FormFaces.h"
#include "SharedFonts.h"
#include "SkinGlobals.h"
#include "Wnd.h"

namespace {

constexpr UINT_PTR kHideTimer = 1;
constexpr COLORREF kWeekendColor = RGB(255, 78, 0);
constexpr COLORREF kOtherMonthColor = RGB(153, 153, 153);
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr int kTitleBand = 38;  // the paging row's band, above the week header

const char16_t* const kWeekdays[7] = {u"日", u"一", u"二", u"三", u"四", u"五", u"六"};
const char16_t* const kMonthNames[12] = {u"一月", u"二月", u"三月", u"四月", u"五月",   u"六月",
                                         u"七月", u"八月", u"九月", u"十月", u"十一月", u"十二月"};

}  // namespace

CMonthCalendarEx::CMonthCalendarEx(QWidget* owner) : CExDialog(owner) {
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  // Null counts as not in front, so a picker that has been destroyed does not keep the calendar
  // open in OnTimer.
  m_isForeground = [](const QWidget* window) {
    return window && QApplication::activeWindow() == window;
  };
  const QDate today = QDate::currentDate();
  m_nYear = today.year();
  m_nMonth = today.month();
  m_nDay = today.day();
}

CMonthCalendarEx::~CMonthCalendarEx() = default;

// Runs the dialog's setup directly, so controls, skin and cells are ready while the window is
// hidden. The hide timer runs from here on too, but OnTimer leaves the window alone until m_bShown
// is set.
void CMonthCalendarEx::CreateHidden() {
  OnInitDialog();
}

// The ids must stay without gaps from 0 to kPrevMonth: OnInitDialog and LoadSkin loop over them
// and use the result without a null check.
CExControl* CMonthCalendarEx::Element(int id) {
  if (id >= 0 && id < 42) return &m_cells[size_t(id)];
  if (id >= kFirstHeader && id < kFirstHeader + 7) return &m_header[size_t(id - kFirstHeader)];
  switch (id) {
    case kYearLabel:
      return &m_lblYear;
    case kYearText:
      return &m_lblYearText;
    case kMonthButton:
      return &m_btnMonth;
    case kNextYear:
      return &m_btnNextYear;
    case kPrevYear:
      return &m_btnPrevYear;
    case kNextMonth:
      return &m_btnNextMonth;
    case kPrevMonth:
      return &m_btnPrevMonth;
    default:
      return nullptr;
  }
}

bool CMonthCalendarEx::OnInitDialog() {
  CExDialog::OnInitDialog();
  setFixedSize(kWidth, kHeight);
  // Every element starts as a push button here; the labels and the month button get their own
  // kinds below.
  for (int id = 0; id <= kPrevMonth; ++id) {
    CExControl* c = Element(id);
    c->m_nID = id;
    c->m_nKind = CExControl::kPushButton;
    AddControl(id, c);
  }
  for (int k = 0; k < 7; ++k) {
    CExControl& label = m_header[size_t(k)];
    label.m_nKind = CExControl::kLabel;
    label.m_strText = QString::fromUtf16(kWeekdays[k]);
    label.m_bAlignCenter = true;
    label.m_clrText = (k == 0 || k == 6) ? kWeekendColor : 0;
  }
  m_lblYear.m_nKind = CExControl::kLabel;
  m_lblYearText.m_nKind = CExControl::kLabel;
  m_lblYearText.m_strText = QStringLiteral("年");
  m_btnMonth.m_nKind = CExControl::kMenuButton;
  for (CExControl* c : {&m_lblYear, &m_lblYearText, &m_btnMonth}) {
    c->m_clrText = kWhite;
    c->m_clrHover = kWhite;
  }
  SetTimer(kHideTimer, 200);
  // LoadSkin has to follow the colours above, because it turns the month button's hover text black
  // and the loop would set it back to white. Layout needs the fixed size set earlier, as it reads
  // width().
  LoadSkin();
  Layout();
  SetDate(m_nYear, m_nMonth, m_nDay);
  return true;
}

void CMonthCalendarEx::LoadSkin() {
  m_hForm = LoadSkinImage(QStringLiteral("kiv_msgbox_form.gif"), true);
  const QImage* cell = LoadSkinImage(QStringLiteral("timectrl_btn.png"));
  for (int id = 0; id <= kMonthButton; ++id)
    Element(id)->SetImage(cell, 4);
  m_btnMonth.m_clrHover = 0;  // black on the lit frame
  const QImage* arrows = LoadSkinImage(QStringLiteral("kiv_datemonth_btnset.png"));
  // Rows from the top: previous month, previous year, next year, next month.
  const std::pair<CExControl*, int> rows[] = {
      {&m_btnPrevMonth, 0}, {&m_btnPrevYear, 1}, {&m_btnNextYear, 2}, {&m_btnNextMonth, 3}};
  for (const auto& [button, row] : rows) {
    button->m_pImage = arrows;
    button->m_nFrameCount = 3;
    button->m_nFrameWidth = 21;
    button->m_nFrameHeight = 21;
    button->m_nSrcY = 21 * row;
  }
  update();
}

void CMonthCalendarEx::Layout() {
  const int w = width();
  PlaceControl(&m_btnPrevYear, QPoint(12, 10), 21, 21);
  PlaceControl(&m_btnPrevMonth, QPoint(35, 10), 21, 21);
  PlaceControl(&m_btnNextMonth, QPoint(w - 56, 10), 21, 21);
  PlaceControl(&m_btnNextYear, QPoint(w - 33, 10), 21, 21);
  // 28 and 26 pixels, or what the widest texts take in the font at hand.
  const QFontMetrics metrics(MakeSkinFont(12, 400, false, QStringLiteral("宋体")));
  const int yearWidth = std::max(28, metrics.horizontalAdvance(QStringLiteral("0000")) + 1);
  PlaceControl(&m_lblYear, QPoint(71, 15), yearWidth, 13);
  PlaceControl(&m_lblYearText, QPoint(m_lblYear.m_nX + yearWidth + 6, 15), 13, 13);
  const int monthWidth = std::max(26, metrics.horizontalAdvance(QStringLiteral("12月")) + 2);
  PlaceControl(&m_btnMonth, QPoint(m_lblYearText.m_nX + 13 + 8, 14), monthWidth, 13);
  // At the width of 215 the step is (215 - 119) / 8 + 17 = 29 pixels, the same as between the day
  // columns below.
  for (int k = 0; k < 7; ++k)
    PlaceControl(&m_header[size_t(k)], QPoint(13 + k * ((w - 119) / 8 + 17), 44), 17, 17);
  // Cell 10 is column 3 of row 1 and lands at x 99, y 86.
  for (int i = 0; i < 42; ++i)
    PlaceControl(&m_cells[size_t(i)], QPoint((i % 7) * 29 + 12, (i / 7) * 20 + 66), 17, 17);
}

void CMonthCalendarEx::SetDate(int year, int month, int day) {
  m_nYear = year;
  m_nMonth = month;
  m_nDay = day;
  m_nSelDay = day;
  m_lblYear.SetText(QString::number(year));
  m_btnMonth.SetText(QStringLiteral("%1月").arg(month));
  FillCells();
}

// A year before 1900 or a month outside 1 to 12 leaves the cells and m_cellTime as they were.
void CMonthCalendarEx::FillCells() {
  if (m_nYear < 1900 || m_nMonth < 1 || m_nMonth > 12) return;
  m_cellTime.clear();
  // Paging can carry day 31 into a shorter month, so the day is adjusted before the grid is built
  // from it.
  m_nSelDay = ClampSelectedDay(m_nYear, m_nMonth, m_nSelDay);
  const CalendarCells cells = BuildCalendarCells(m_nYear, m_nMonth, m_nSelDay, m_limits);
  for (int i = 0; i < 42; ++i) {
    const CalendarCell& cell = cells[size_t(i)];
    CExControl& c = m_cells[size_t(i)];
    c.m_strText = QString::number(cell.date.day());
    c.m_clrText = c.m_clrHover = cell.grey ? kOtherMonthColor : 0;
    c.m_bEnabled = cell.enabled;
    c.m_bTwinHover = cell.selected;
    m_cellTime[i] = QDateTime(cell.date, QTime(0, 0));
  }
  update();
}

// Takes the month first, unlike SetDate. The paging buttons pass a plain month plus or minus one,
// so December asks for month 13 and January for month 0; the year and month shown are those
// PageCalendar returns.
void CMonthCalendarEx::ShowMonth(int month, int year) {
  const MonthPage page = PageCalendar(month, year, m_limits);
  m_nYear = page.year;
  m_nMonth = page.month;
  m_lblYear.SetText(QString::number(m_nYear));
  m_btnMonth.SetText(QStringLiteral("%1月").arg(m_nMonth));
  FillCells();
  if (m_pPicker) {
    // FillCells must have run by now, since it fits m_nSelDay to the new month. The calendar stays
    // open after paging, although the picker is told.
    m_pickedTime = QDateTime(QDate(m_nYear, m_nMonth, m_nSelDay), QTime(0, 0));
    PostPicked();
  }
}

// The message carries no date: the picker has to read m_pickedTime, so callers set that first. A
// picker that is gone or is not a CWnd gets nothing.
void CMonthCalendarEx::PostPicked() {
  if (auto* picker = dynamic_cast<CWnd*>(m_pPicker.data())) picker->PostMessage(WM_CALENDAR_PICKED);
}

void CMonthCalendarEx::ShowPopup(bool visible) {
  m_bShown = visible;
  if (!visible) {
    hide();
    return;
  }
  show();
  raise();
  activateWindow();
}

void CMonthCalendarEx::DrawDialog(QPainter* dc) {
  // A pop-up, not a dialog: the title colour only behind the paging row, the week header and
  // the days on white down to the bottom edge.
  DrawPopupForm(*this, dc, m_hForm, kTitleBand);
  DrawControls(dc);
}

bool CMonthCalendarEx::OnControlClick(int id) {
  if (id >= 0 && id < 42) {
    // The date comes from the cell's stored time, not its text, so a day of a neighbouring month
    // brings its own month and year.
    const auto found = m_cellTime.find(id);
    if (found == m_cellTime.end()) return true;
    m_pickedTime = found->second;
    if (!m_limits.Allows(m_pickedTime)) return true;
    const QDate date = m_pickedTime.date();
    m_nYear = date.year();
    m_nMonth = date.month();
    m_nDay = date.day();
    m_nSelDay = date.day();
    ShowPopup(false);
    PostPicked();
    return true;
  }
  switch (id) {
    case kNextYear:
      ShowMonth(m_nMonth, m_nYear + 1);
      break;
    case kPrevYear:
      ShowMonth(m_nMonth, m_nYear - 1);
      break;
    case kNextMonth:
      ShowMonth(m_nMonth + 1, m_nYear);
      break;
    case kPrevMonth:
      ShowMonth(m_nMonth - 1, m_nYear);
      break;
    case kMonthButton:
      ShowMonthMenu();
      break;
    default:
      break;
  }
  return true;
}

void CMonthCalendarEx::ShowMonthMenu() {
  BCMenu menu;
  for (int m = 1; m <= 12; ++m) {
    const UINT flags = IsMonthMenuItemGreyed(m, m_nYear, m_limits) ? MF_GRAYED : 0;
    menu.AppendODMenu(QString::fromUtf16(kMonthNames[m - 1]), flags, kFirstMonthCommand + m - 1);
  }
  const QPoint corner =
      mapToGlobal(QPoint(m_btnMonth.m_nX, m_btnMonth.m_nY + m_btnMonth.m_nHeight));
  const UINT chosen = TrackSkinPopupMenu(corner.x(), corner.y(), nullptr, &menu);
  // The command is turned back into a month: 46004 gives 3. A result outside the twelve commands
  // leaves the month unchanged.
  if (chosen >= kFirstMonthCommand && chosen < kFirstMonthCommand + 12)
    ShowMonth(int(chosen - kFirstMonthCommand) + 1, m_nYear);
}

bool CMonthCalendarEx::PreTranslateMessage(const InputMessage& msg) {
  if (RouteInputToControls(msg)) return true;
  return CExDialog::PreTranslateMessage(msg);
}

void CMonthCalendarEx::OnTimer(UINT_PTR id) {
  if (id != kHideTimer) {
    CExDialog::OnTimer(id);
    return;
  }
  // While the cursor is over the picker's button the timer holds back and leaves hiding to the
  // click.
  if (m_bShown && !m_isForeground(this) && !m_isForeground(m_pPicker) &&
      !m_rcButton.contains(QCursor::pos())) {
    ShowPopup(false);
  }
}
