// The date picker and its month calendar together, driven by the mouse and the keyboard.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include "BCMenu.h"
#include "DatetimeEx.h"
#include "GeneratedSkin.h"
#include "MonthCalendarEx.h"
#include "MsgBoxDlg.h"
#include "SkinFiles.h"
#include "SkinGlobals.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"

namespace {

QDateTime At(int y, int m, int d, int h = 0, int mi = 0) {
  return QDateTime(QDate(y, m, d), QTime(h, mi));
}

// Whether anything but paper was drawn in the area (a thin dash is lighter than its colour).
bool Marked(const QImage& image, const QRect& area, const QColor& paper) {
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (image.pixelColor(x, y) != paper) return true;
    }
  }
  return false;
}

// A skinned dialog holding a picker; records what the picker posts to it.
class PickerHost : public CExDialog {
 public:
  PickerHost() : CExDialog(nullptr) { resize(260, 80); }

  std::vector<std::pair<UINT, WPARAM>> received;

  int Count(UINT message, WPARAM wParam) const {
    return int(std::count(received.begin(), received.end(), std::pair{message, wParam}));
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_CHILD_NOTIFY || message == WM_CHILD_ACTIVATE)
      received.emplace_back(message, wParam);
    return CExDialog::WindowProc(message, wParam, lParam);
  }
};

struct PickerSetup {
  bool checkMode = false;
  DateLimits limits;
  QDateTime value = At(2015, 4, 30, 8, 30);
};

// 20 May 2015, with an upper limit on 10 June 2015 at 18:00.
PickerSetup UpToTenJune() {
  PickerSetup setup;
  setup.limits.max = At(2015, 6, 10, 18);
  setup.value = At(2015, 5, 20, 9);
  return setup;
}

// A host with a picker at (20, 25), shown and active; the calendar's foreground test is
// answered by the test, not by the window system.
class PickerFixture {
 public:
  explicit PickerFixture(const PickerSetup& setup = {}) {
    picker = new CDatetimeEx(&host);
    picker->m_bCheckMode = setup.checkMode;
    picker->Model().m_limits = setup.limits;
    picker->setGeometry(20, 25, 130, 25);
    host.Create();
    picker->Create();
    ShowActive(&host);
    if (setup.value.isValid()) {
      EXPECT_TRUE(picker->SetTime(setup.value));
      // The host knows this value: only changes are reported, whenever the window system
      // moves the focus around.
      picker->Model().MarkReported(setup.value);
    }
    DrainAndForget();
  }

  // Delivers what was posted so far and forgets it.
  void DrainAndForget() {
    EXPECT_TRUE(DrainPostedMessages());
    host.received.clear();
  }

  QString Shown() const {
    return picker->Field(DateField::Year)->text() + u'-' + picker->Field(DateField::Month)->text() +
           u'-' + picker->Field(DateField::Day)->text();
  }

  void Click(QWidget* window, const CExControl& element) {
    const QPoint at = element.ClientRect().center();
    MoveMouse(window, at);
    PressMouse(window, at);
    ReleaseMouse(window, at);
    ProcessEvents();
  }

  CMonthCalendarEx* DropDown() {
    Click(picker, picker->m_btnDrop);
    CMonthCalendarEx* calendar = picker->Calendar();
    if (calendar) calendar->m_isForeground = [this](const QWidget* w) { return w == foreground; };
    foreground = calendar;
    return calendar;
  }

  void Type(DateField field, const QString& text) {
    QLineEdit* edit = picker->Field(field);
    edit->setFocus();
    edit->selectAll();
    for (const QChar c : text) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + (c.unicode() - u'0'), Qt::NoModifier, c);
      QApplication::sendEvent(edit, &press);
    }
  }

  PickerHost host;
  CDatetimeEx* picker;
  const QWidget* foreground = nullptr;
};

}  // namespace

TEST(DatePicker, KeysStepLeaveAndReport) {
  GeneratedSkin skin;
  PickerFixture f;
  EXPECT_EQ(f.Shown(), u"2015-04-30");
  QImage shot = Grab(f.picker);
  SaveScreenshot(shot, QStringLiteral("date-picker"));
  // The year, the dashes and the button are drawn; the button sits at the right.
  EXPECT_EQ(f.picker->m_lblDash1.m_clrText, RGB(25, 25, 25));
  EXPECT_TRUE(Marked(shot, f.picker->m_lblDash2.ClientRect(), Qt::white));
  EXPECT_TRUE(HasInk(shot, f.picker->Field(DateField::Day)->geometry(), Qt::black));
  EXPECT_EQ(f.picker->m_btnDrop.m_nX + f.picker->m_btnDrop.m_nWidth, 130 - 1);

  // Hovered, the frame takes clr21; it drops the hover once the cursor has left.
  const QColor frame = shot.pixelColor(0, 12);
  MoveMouse(f.picker, QPoint(70, 12));
  EXPECT_TRUE(f.picker->m_bHover);
  EXPECT_EQ(Grab(f.picker).pixelColor(0, 12), ColorFromRef(g_skinColors.qcolor[21]));
  QCursor::setPos(f.host.mapToGlobal(QPoint(200, 70)));
  EXPECT_TRUE(WaitUntil([&] { return !f.picker->m_bHover; }));
  EXPECT_EQ(Grab(f.picker).pixelColor(0, 12), frame);

  // Up on day 30 of April gives 1, reported to the host; Down gives 30 again.
  f.picker->Field(DateField::Day)->setFocus();
  f.DrainAndForget();
  PressKey(f.picker, Qt::Key_Up);
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_EQ(f.Shown(), u"2015-04-01");
  EXPECT_EQ(f.host.Count(WM_CHILD_NOTIFY, 4), 1);
  PressKey(f.picker, Qt::Key_Down);
  EXPECT_EQ(f.Shown(), u"2015-04-30");
  // Right from the day wraps to the year; Left goes back to the day.
  PressKey(f.picker, Qt::Key_Right);
  EXPECT_EQ(QApplication::focusWidget(), f.picker->Field(DateField::Year));
  PressKey(f.picker, Qt::Key_Left);
  EXPECT_EQ(QApplication::focusWidget(), f.picker->Field(DateField::Day));

  // Typing "12" in the year and leaving with Tab gives 2012, reported once.
  f.DrainAndForget();
  f.Type(DateField::Year, QStringLiteral("12"));
  EXPECT_EQ(f.picker->Field(DateField::Year)->text(), u"12");
  PressKey(f.picker, Qt::Key_Tab);
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_EQ(QApplication::focusWidget(), f.picker->Field(DateField::Month));
  EXPECT_EQ(f.Shown(), u"2012-04-30");
  EXPECT_EQ(f.host.Count(WM_CHILD_NOTIFY, 4), 1);
  // "75" gives 1975; typing 3 in the day then 5 keeps the 5.
  f.Type(DateField::Year, QStringLiteral("75"));
  f.Type(DateField::Day, QStringLiteral("35"));
  EXPECT_EQ(f.Shown(), u"1975-04-05");
  QDateTime time;
  ASSERT_TRUE(f.picker->GetTime(time));
  EXPECT_EQ(time, At(1975, 4, 5, 8, 30));  // the time of day is kept

  // Tab from the day and Shift+Tab from the year leave the picker; Enter and Escape go to
  // the host.
  f.DrainAndForget();
  f.picker->Field(DateField::Day)->setFocus();
  PressKey(f.picker, Qt::Key_Tab);
  f.picker->Field(DateField::Year)->setFocus();
  PressKey(f.picker, Qt::Key_Tab, Qt::ShiftModifier);
  f.picker->Field(DateField::Day)->setFocus();
  PressKey(f.picker, Qt::Key_Return);
  PressKey(f.picker, Qt::Key_Escape);
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_EQ(f.host.Count(WM_CHILD_NOTIFY, 2), 1);
  EXPECT_EQ(f.host.Count(WM_CHILD_NOTIFY, 3), 1);
  EXPECT_EQ(f.host.Count(WM_CHILD_ACTIVATE, 0), 1);
  EXPECT_EQ(f.host.Count(WM_CHILD_ACTIVATE, 1), 1);
}

TEST(DatePicker, SetTimeAndTheRangeCheck) {
  GeneratedSkin skin;
  PickerSetup setup;
  setup.limits = {At(2015, 3, 5, 12), At(2015, 6, 10, 18)};
  setup.value = At(2015, 4, 30, 8, 30);
  PickerFixture f(setup);
  EXPECT_FALSE(f.picker->SetTime(At(2015, 6, 11)));
  EXPECT_FALSE(f.picker->SetTime(At(2015, 3, 5, 11)));
  EXPECT_EQ(f.Shown(), u"2015-04-30");
  EXPECT_TRUE(f.picker->CheckRange());

  // Crossed limits: a message box, and false.
  f.picker->Model().m_limits = {At(2015, 6, 11), At(2015, 6, 10)};
  QString boxText;
  QTimer::singleShot(0, [&] {
    ASSERT_TRUE(WaitUntil([&] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = dynamic_cast<CMsgBoxDlg*>(w); box && box->isVisible()) {
          boxText = box->m_strText;
          box->EndDialogEx(1);
          return true;
        }
      }
      return false;
    }));
  });
  EXPECT_FALSE(f.picker->CheckRange());
  EXPECT_EQ(boxText, QStringLiteral("时间上下限设置错误，m_minTime不能比m_maxTime大！"));
}

TEST(DatePicker, StartsOnAnUpperLimitInThePast) {
  GeneratedSkin skin;
  PickerSetup setup;
  const QDateTime yesterday = QDateTime::currentDateTime().addDays(-1);
  setup.limits.max = yesterday;
  setup.value = {};
  PickerFixture f(setup);
  EXPECT_FALSE(f.picker->m_bShowsNow);
  QDateTime time;
  ASSERT_TRUE(f.picker->GetTime(time));
  EXPECT_EQ(time.date(), yesterday.date());
}

TEST(DatePicker, CheckModeAndTheTabRing) {
  GeneratedSkin skin;
  PickerSetup setup;
  setup.checkMode = true;
  PickerFixture f(setup);
  CDatetimeEx* p = f.picker;
  EXPECT_TRUE(p->m_chkCheck.m_bVisible);
  EXPECT_FALSE(p->m_bChecked);
  EXPECT_FALSE(p->Field(DateField::Year)->isEnabled());
  const QImage unchecked = Grab(p);
  SaveScreenshot(unchecked, QStringLiteral("date-picker-unchecked"));
  EXPECT_EQ(p->m_lblDash1.m_clrText, RGB(186, 186, 212));
  EXPECT_TRUE(Marked(unchecked, p->m_lblDash2.ClientRect(), ColorFromRef(g_skinColors.qcolor[19])));
  EXPECT_EQ(unchecked.pixelColor(60, 3), ColorFromRef(g_skinColors.qcolor[19]));
  // While unchecked the focus passes over the picker.
  p->PostMessage(WM_TAB_FOCUS, 0, 0);
  p->PostMessage(WM_TAB_FOCUS, 1, 0);
  // The picker answers each with a post of its own, queued behind the first drain's sentinel.
  ASSERT_TRUE(DrainPostedMessages());
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_EQ(f.host.Count(WM_CHILD_NOTIFY, 2), 1);
  EXPECT_EQ(f.host.Count(WM_CHILD_NOTIFY, 3), 1);

  // A click on the check box enables the fields; a second one disables them again.
  f.Click(p, p->m_chkCheck);
  EXPECT_TRUE(p->m_bChecked);
  EXPECT_TRUE(p->Field(DateField::Day)->isEnabled());
  EXPECT_EQ(p->m_chkCheck.m_nCheck, 1);
  // Now the focus arriving through the ring goes into the fields.
  p->PostMessage(WM_TAB_FOCUS, 1, 0);
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_EQ(QApplication::focusWidget(), p->Field(DateField::Day));
  f.Click(p, p->m_chkCheck);
  EXPECT_FALSE(p->m_bChecked);
  EXPECT_FALSE(p->Field(DateField::Day)->isEnabled());

  // A disabled picker: no fields, no button, no check box.
  f.Click(p, p->m_chkCheck);
  p->EnableControl(false);
  EXPECT_FALSE(p->Field(DateField::Year)->isEnabled());
  EXPECT_FALSE(p->m_btnDrop.m_bEnabled);
  EXPECT_FALSE(p->m_chkCheck.m_bEnabled);
  f.Click(p, p->m_btnDrop);
  f.Click(p, p->m_chkCheck);
  EXPECT_FALSE(p->Calendar());
  EXPECT_TRUE(p->m_bChecked);
  p->EnableControl(true);
  f.Click(p, p->m_chkCheck);
  EXPECT_FALSE(p->m_bChecked);

  // Opening the calendar while unchecked checks the box.
  ASSERT_TRUE(f.DropDown());
  EXPECT_TRUE(p->m_bChecked);
  EXPECT_TRUE(p->Field(DateField::Month)->isEnabled());
}

TEST(DatePicker, CalendarDropsDownPicksADayAndPages) {
  GeneratedSkin skin;
  PickerFixture f;
  CMonthCalendarEx* calendar = f.DropDown();
  ASSERT_TRUE(calendar);
  ASSERT_TRUE(calendar->isVisible());
  EXPECT_EQ(calendar->size(), QSize(215, 190));
  EXPECT_EQ(calendar->pos(), f.picker->mapToGlobal(QPoint(0, 25)));
  EXPECT_EQ(calendar->m_lblYear.m_strText, u"2015");
  EXPECT_EQ(calendar->m_btnMonth.m_strText, u"4月");
  // Layout: the paging buttons, the week header and the cells on a 29 x 20 pitch.
  EXPECT_EQ(calendar->m_btnPrevYear.ClientRect(), QRect(12, 10, 21, 21));
  EXPECT_EQ(calendar->m_btnPrevMonth.ClientRect(), QRect(35, 10, 21, 21));
  EXPECT_EQ(calendar->m_btnNextMonth.ClientRect(), QRect(215 - 56, 10, 21, 21));
  EXPECT_EQ(calendar->m_btnNextYear.ClientRect(), QRect(215 - 33, 10, 21, 21));
  EXPECT_EQ(calendar->m_header[6].ClientRect(), QRect(13 + 6 * 29, 44, 17, 17));
  EXPECT_EQ(calendar->m_cells[0].ClientRect(), QRect(12, 66, 17, 17));
  EXPECT_EQ(calendar->m_cells[41].ClientRect(), QRect(6 * 29 + 12, 5 * 20 + 66, 17, 17));
  // April 2015: 29, 30 and 31 March in grey in cells 0 to 2; 30 April selected.
  const QImage shot = Grab(calendar);
  SaveScreenshot(shot, QStringLiteral("month-calendar"));
  // A pop-up face: the title colour stops above the week header; the header and the days
  // stand on white down to the bottom edge, with no button bar.
  EXPECT_NE(shot.pixelColor(107, 4), QColor(Qt::white));
  for (const QPoint& paper :
       {QPoint(36, 38), QPoint(36, 44), QPoint(36, 60), QPoint(36, 175), QPoint(107, 187)})
    EXPECT_EQ(shot.pixelColor(paper), QColor(Qt::white)) << paper.x() << "," << paper.y();
  EXPECT_EQ(calendar->m_cells[0].m_strText, u"29");
  EXPECT_EQ(calendar->m_cells[0].m_clrText, RGB(153, 153, 153));
  EXPECT_TRUE(HasInk(shot, calendar->m_cells[0].ClientRect(), QColor(153, 153, 153)));
  EXPECT_TRUE(HasInk(shot, calendar->m_cells[3].ClientRect(), Qt::black));
  EXPECT_TRUE(calendar->m_cells[32].m_bTwinHover);
  EXPECT_TRUE(HasInk(shot, calendar->m_header[0].ClientRect(), QColor(255, 78, 0)));
  EXPECT_TRUE(HasInk(shot, calendar->m_header[6].ClientRect(), QColor(255, 78, 0)));
  EXPECT_FALSE(HasInk(shot, calendar->m_header[3].ClientRect(), QColor(255, 78, 0)));

  // A day click picks the day, hides the calendar and reports to the host.
  f.Click(calendar, calendar->m_cells[17]);  // 15 April
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_FALSE(calendar->isVisible());
  EXPECT_EQ(f.Shown(), u"2015-04-15");
  EXPECT_EQ(f.host.Count(WM_CHILD_NOTIFY, 4), 1);
  QDateTime time;
  f.picker->GetTime(time);
  EXPECT_EQ(time, At(2015, 4, 15));

  // Next month: the picker follows at once.
  ASSERT_EQ(f.DropDown(), calendar);
  EXPECT_TRUE(calendar->isVisible());
  f.Click(calendar, calendar->m_btnNextMonth);
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_EQ(calendar->m_btnMonth.m_strText, u"5月");
  EXPECT_EQ(f.Shown(), u"2015-05-15");
  EXPECT_EQ(f.host.Count(WM_CHILD_NOTIFY, 4), 2);
  // The button again hides it.
  f.Click(f.picker, f.picker->m_btnDrop);
  EXPECT_FALSE(calendar->isVisible());

  // December to January of the next year, and back; the day follows the shorter month.
  ASSERT_TRUE(f.picker->SetTime(At(2015, 12, 31)));
  f.DropDown();
  f.Click(calendar, calendar->m_btnNextMonth);
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_EQ(f.Shown(), u"2016-01-31");
  f.Click(calendar, calendar->m_btnPrevMonth);
  f.Click(calendar, calendar->m_btnPrevMonth);
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_EQ(f.Shown(), u"2015-11-30");
  f.Click(calendar, calendar->m_btnNextYear);
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_EQ(f.Shown(), u"2016-11-30");
  f.Click(calendar, calendar->m_btnPrevYear);
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_EQ(f.Shown(), u"2015-11-30");
}

TEST(DatePicker, CalendarKeepsToTheLimitsAndNeverReportsARefusedDate) {
  GeneratedSkin skin;
  PickerFixture f(UpToTenJune());
  CMonthCalendarEx* calendar = f.DropDown();
  ASSERT_TRUE(calendar);
  // Next month lands on June 20, after the limit: the picker refuses it and reports nothing.
  f.Click(calendar, calendar->m_btnNextMonth);
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_EQ(calendar->m_btnMonth.m_strText, u"6月");
  EXPECT_EQ(f.Shown(), u"2015-05-20");
  EXPECT_EQ(f.host.Count(WM_CHILD_NOTIFY, 4), 0);
  // Paging on from June stays on June.
  f.Click(calendar, calendar->m_btnNextMonth);
  f.Click(calendar, calendar->m_btnNextYear);
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_EQ(calendar->m_btnMonth.m_strText, u"6月");
  EXPECT_EQ(calendar->m_lblYear.m_strText, u"2015");
  // The days after 10 June are disabled; a click on one does nothing.
  const int june10 = 1 + 9;  // 1 June 2015 was a Monday: cell 1
  EXPECT_TRUE(calendar->m_cells[size_t(june10)].m_bEnabled);
  EXPECT_FALSE(calendar->m_cells[size_t(june10 + 1)].m_bEnabled);
  const QImage shot = Grab(calendar);
  SaveScreenshot(shot, QStringLiteral("month-calendar-limit"));
  EXPECT_TRUE(
      HasInk(shot, calendar->m_cells[size_t(june10 + 5)].ClientRect(), QColor(129, 129, 129)));
  f.Click(calendar, calendar->m_cells[size_t(june10 + 5)]);
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_TRUE(calendar->isVisible());
  EXPECT_EQ(f.host.Count(WM_CHILD_NOTIFY, 4), 0);
  // 8 June can be picked.
  f.Click(calendar, calendar->m_cells[size_t(june10 - 2)]);
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_EQ(f.Shown(), u"2015-06-08");
  EXPECT_EQ(f.host.Count(WM_CHILD_NOTIFY, 4), 1);
}

TEST(DatePicker, MonthMenuGreysTheMonthsPastTheLimit) {
  GeneratedSkin skin;
  PickerFixture f(UpToTenJune());
  CMonthCalendarEx* calendar = f.DropDown();
  ASSERT_TRUE(calendar);
  std::vector<bool> enabled;
  QStringList texts;
  QImage menuShot;
  // The menu runs its own loop once the click has been handled: look for it from a timer.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* menu = dynamic_cast<BCMenu*>(QApplication::activePopupWidget());
    if (!menu || !menu->isVisible()) return;
    poll.stop();
    menuShot = menu->grab().toImage();
    for (QAction* action : menu->actions()) {
      enabled.push_back(action->isEnabled());
      texts << action->text();
    }
    menu->setActiveAction(menu->actions()[2]);  // "三月"
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(menu, &enter);
  });
  poll.start(10);
  const QPoint at = calendar->m_btnMonth.ClientRect().center();
  MoveMouse(calendar, at);
  PressMouse(calendar, at);
  ReleaseMouse(calendar, at);
  ASSERT_TRUE(WaitUntil([&] { return calendar->m_btnMonth.m_strText == u"3月"; }));
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_EQ(f.Shown(), u"2015-03-20");
  ASSERT_EQ(enabled.size(), 12u);
  for (size_t m = 0; m < 12; ++m)
    EXPECT_EQ(enabled[m], m < 6) << m + 1;
  EXPECT_EQ(texts.front(), u"一月");
  EXPECT_EQ(texts.back(), u"十二月");
  ASSERT_FALSE(menuShot.isNull());
  SaveScreenshot(menuShot, QStringLiteral("month-calendar-menu"));
  // The menu opened below the month button.
  EXPECT_GE(menuShot.height(), 12 * 30);
}

TEST(DatePicker, CalendarHidesWhenItLosesTheForegroundAwayFromTheButton) {
  GeneratedSkin skin;
  PickerFixture f;
  CMonthCalendarEx* calendar = f.DropDown();
  ASSERT_TRUE(calendar && calendar->isVisible());
  // The cursor rests on the drop-down button: the calendar stays although it lost the
  // foreground; once the cursor leaves the button it hides.
  QCursor::setPos(calendar->m_rcButton.center());
  f.foreground = nullptr;
  const HWND handle = calendar->GetSafeHwnd();
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_TRUE(calendar->isVisible());
  QCursor::setPos(f.picker->mapToGlobal(QPoint(5, 5)));
  EXPECT_TRUE(WaitUntil([&] { return !calendar->isVisible(); }));
  EXPECT_FALSE(calendar->m_bShown);
  EXPECT_TRUE(IsWindow(handle));

  // A right click in a field closes the pop-ups when the cursor is outside the calendar.
  f.DropDown();
  ASSERT_TRUE(calendar->isVisible());
  QLineEdit* year = f.picker->Field(DateField::Year);
  QCursor::setPos(year->mapToGlobal(QPoint(3, 3)));
  QMouseEvent right(QEvent::MouseButtonPress, QPointF(3, 3), year->mapToGlobal(QPointF(3, 3)),
                    Qt::RightButton, Qt::RightButton, Qt::NoModifier);
  QApplication::sendEvent(year, &right);
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_FALSE(calendar->isVisible());
}
