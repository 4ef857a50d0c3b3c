/*
 * Shows the date held by m_model as three digit fields, with an optional check box and a drop-down
 * calendar. Typing, arrow keys, leaving a field and picking in the calendar change the model
 * first; ShowModel then copies its texts back into the fields, so the fields are a view and not a
 * second store. Dates entered by key or by leaving a field are announced through ReportIfChanged,
 * a calendar pick by OnCalendarPicked. OnInitDialog must have run before resizing lays anything
 * out, because the button gets its size from the skin image.
 */
#include "DatetimeEx.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include "Colorref.h"
#include "MonthCalendarEx.h"
#include "SharedFonts.h"
#include "ShowMsgBox.h"
#include "SkinFiles.h"
#include "SkinGlobals.h"

namespace {

constexpr UINT_PTR kHoverCheckTimer = 1;
constexpr COLORREF kDashColor = RGB(25, 25, 25);
constexpr COLORREF kDashDisabledColor = RGB(186, 186, 212);
// Object names of the fields in year, month, day order. The position here equals the index in
// m_fields and the DateField value, so the three orders must change together.
constexpr int kFieldIds[3] = {6005, 6006, 6007};

}  // namespace

BEGIN_MESSAGE_MAP(CDatetimeEx, CExDialog)
ON_MESSAGE(WM_CALENDAR_PICKED, OnCalendarPicked)
ON_MESSAGE(WM_CLOSE_POPUPS, OnClosePopups)
ON_MESSAGE(WM_TAB_FOCUS, OnTabFocus)
END_MESSAGE_MAP()

CDatetimeEx::CDatetimeEx(QWidget* parent) : CExDialog(parent) {
  // Keeps the picker embedded in its parent; with a window type among the flags it would become a
  // top-level window.
  setWindowFlags(Qt::Widget);
  m_bCaptionDrag = false;
  m_fields[0] = MakeField(kFieldIds[0], 4);
  m_fields[1] = MakeField(kFieldIds[1], 2);
  m_fields[2] = MakeField(kFieldIds[2], 2);
}

// Filter and connections are cut first because the base class deletes the fields after m_model and
// the other members are gone. The calendar is deleted here for the same reason: left to the base
// as a child, it would outlive the members of the picker it points to.
CDatetimeEx::~CDatetimeEx() {
  // The fields go with the base; their last focus change must not reach this object.
  for (QLineEdit* field : m_fields) {
    field->removeEventFilter(this);
    field->disconnect(this);
  }
  delete m_pCalendar.data();
}

QLineEdit* CDatetimeEx::MakeField(int id, int maxLength) {
  auto* field = new QLineEdit(this);
  field->setObjectName(QString::number(id));
  field->setMaxLength(maxLength);
  field->setFrame(false);
  // The line edit keeps 2 pixels on each side of its text; the narrow fields need them.
  field->setTextMargins(-2, 0, -2, 0);
  field->setContextMenuPolicy(Qt::NoContextMenu);
  field->installEventFilter(this);
  // textEdited is emitted for the user's edits but not for setText, so ShowModel can rewrite the
  // field from inside this handler without calling it again.
  connect(field, &QLineEdit::textEdited, this, [this, field](const QString& text) {
    m_model.Type(DateField(FieldIndex(field)), text);
    ShowModel();
  });
  return field;
}

// The index of a field, or -1 for another object. Callers rely on the -1 to tell that the focus or
// an event is not in one of the three fields.
int CDatetimeEx::FieldIndex(const QObject* object) const {
  for (int i = 0; i < 3; ++i) {
    if (m_fields[size_t(i)] == object) return i;
  }
  return -1;
}

// The order matters: the elements are registered first, LoadSkin gives the button its size, and
// Layout needs that size to align it at the right. m_bInit is set last, so until then LoadSkin and
// resizeEvent do not lay out by themselves.
bool CDatetimeEx::OnInitDialog() {
  CExDialog::OnInitDialog();
  for (QLineEdit* field : m_fields)
    field->setFont(MakeSkinFont(12, 400, false, QStringLiteral("宋体")));
  const std::pair<CExControl*, int> elements[] = {{&m_chkCheck, CExControl::kCheckBox},
                                                  {&m_btnDrop, CExControl::kPushButton},
                                                  {&m_lblDash1, CExControl::kLabel},
                                                  {&m_lblDash2, CExControl::kLabel}};
  // The ids count from 1 in the order of the table; OnControlClick depends on 1 being the check
  // box and 2 the button.
  int id = 1;
  for (const auto& [element, kind] : elements) {
    element->m_nKind = kind;
    element->m_nID = id;
    AddControl(id++, element);
  }
  for (CExControl* dash : {&m_lblDash1, &m_lblDash2}) {
    dash->m_strText = QStringLiteral("-");
    dash->m_bAlignCenter = true;
    dash->m_clrText = kDashColor;
  }
  SetTimer(kHoverCheckTimer, 100);
  LoadSkin();
  m_chkCheck.m_bVisible = m_bCheckMode;
  if (m_bCheckMode) SetChecked(false);
  Layout();
  ApplyFieldLook();
  m_bShowsNow = m_model.SetInitialTime();
  ShowModel();
  m_bInit = true;
  return true;
}

void CDatetimeEx::LoadSkin() {
  // Eight frames: four for the unchecked box, then four for the checked one, which DrawCheckBox
  // reaches by adding four frame widths.
  m_chkCheck.SetImage(LoadSkinImage(QStringLiteral("kiv_btn_check.png")), 8);
  static const char* const kButtons[3] = {"V4_4_Arror_1.png", "btn_datetime.png",
                                          "btn_datetime17.png"};
  // A style outside 0..2 falls back to 0, here and for the margin in Layout, so neither table is
  // read out of bounds.
  const int style = m_nButtonStyle >= 0 && m_nButtonStyle <= 2 ? m_nButtonStyle : 0;
  const QImage* button = LoadSkinImage(QString::fromLatin1(kButtons[style]));
  if (button) {
    m_btnDrop.SetImage(button, 4);
    // SetImage fills in a size only where it is still 0, so the size is set by hand to follow a
    // new image when the skin changes. An image 68 pixels wide gives a button of 17.
    m_btnDrop.m_nWidth = button->width() / 4;
    m_btnDrop.m_nHeight = button->height();
  }
  m_clrDisabledFill = ColorFromRef(g_skinColors.qcolor[19]);
  if (m_bInit) {
    Layout();
    ApplyFieldLook();
  }
  update();
}

void CDatetimeEx::SetButtonImage(const QImage* image) {
  if (!image) return;
  m_btnDrop.SetImage(image, 4);
  m_btnDrop.m_nWidth = image->width() / 4;
  m_btnDrop.m_nHeight = image->height();
  Layout();
  m_btnDrop.Invalidate();
}

// Places everything from the left, each part starting where the one before ends. At height 24
// without the check box, a is 4: the year is at (3, 5) and 28 wide, the first dash at x 31, the
// month at 37, the second dash at 52, the day at 58. The check box shifts the row by 19 pixels.
void CDatetimeEx::Layout() {
  const int h = height();
  const int a = (h - 15) / 2;
  QRect year;
  if (m_bCheckMode) {
    PlaceControl(&m_chkCheck, QPoint(3, a), 16, 16);  // a check box goes one pixel lower
    year = QRect(3 + 16 + 3, a + 2, 28, 13);
  } else {
    year = QRect(3, a + 1, 28, 13);
  }
  m_fields[0]->setGeometry(year);
  PlaceControl(&m_lblDash1, QPoint(year.x() + year.width(), year.y()), 6, 13);
  m_fields[1]->setGeometry(m_lblDash1.m_nX + 6, year.y(), 15, 13);
  // QRect::right() is the last pixel inside the rectangle, hence the + 1 to reach the first one
  // after it.
  PlaceControl(&m_lblDash2, QPoint(m_fields[1]->geometry().right() + 1, year.y()), 6, 13);
  m_fields[2]->setGeometry(m_lblDash2.m_nX + 6, year.y(), 15, 13);
  static const int kRightMargin[3] = {1, 5, 2};
  const int margin = kRightMargin[m_nButtonStyle >= 0 && m_nButtonStyle <= 2 ? m_nButtonStyle : 0];
  m_btnDrop.m_nX = width() - m_btnDrop.m_nWidth - margin;
  m_btnDrop.m_nY = (h - m_btnDrop.m_nHeight) / 2;
  update();
}

// The text colour is the same in the three colour groups, so the style does not grey the digits of
// a disabled field; the fill and the dashes show that state. Call it again after m_bEnabled,
// m_clrText or the disabled fill changes.
void CDatetimeEx::ApplyFieldLook() {
  for (QLineEdit* field : m_fields) {
    QPalette palette = field->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
      palette.setColor(group, QPalette::Base,
                       group == QPalette::Disabled ? m_clrDisabledFill : QColor(Qt::white));
      palette.setColor(group, QPalette::Text, ColorFromRef(m_clrText));
    }
    field->setPalette(palette);
  }
  const COLORREF dash = m_bEnabled ? kDashColor : kDashDisabledColor;
  m_lblDash1.m_clrText = dash;
  m_lblDash2.m_clrText = dash;
}

void CDatetimeEx::ShowModel() {
  for (int i = 0; i < 3; ++i) {
    QLineEdit* field = m_fields[size_t(i)];
    const QString text = m_model.Text(DateField(i));
    // An unchanged field is left alone, because setText would lose the caret position and the
    // selection while the user works in it.
    if (field->text() == text) continue;
    field->setText(text);
    field->setCursorPosition(int(text.size()));
  }
}

// Sends no notice to the parent by itself; OnCalendarPicked, which needs one, posts it after this
// succeeds.
bool CDatetimeEx::SetTime(const QDateTime& time) {
  if (!m_model.SetTime(time)) return false;
  ShowModel();
  return true;
}

bool CDatetimeEx::GetTime(QDateTime& time) {
  // Reading normalises the model's fields, so they are shown again afterwards.
  time = m_model.GetTime();
  ShowModel();
  return time.isValid();
}

bool CDatetimeEx::CheckRange() {
  if (!m_model.m_limits.Crossed()) return true;
  ShowMsgBox(nullptr, QStringLiteral("时间上下限设置错误，m_minTime不能比m_maxTime大！"), 0,
             QStringLiteral("提示"), 1, 0);
  return false;
}

// Unlike SetChecked, this also switches the check box and the button, so a disabled picker cannot
// be turned on again by a click.
void CDatetimeEx::EnableControl(bool on) {
  m_bEnabled = on;
  for (QLineEdit* field : m_fields)
    field->setEnabled(on);
  for (CExControl* element : {&m_btnDrop, &m_chkCheck}) {
    if (element->m_bEnabled != on) {
      element->m_bEnabled = on;
      element->Invalidate();
    }
  }
  ApplyFieldLook();
  update();
}

// The check box and the button stay usable when unchecked: the first lets the user check it again,
// and the second checks it through DropDown.
void CDatetimeEx::SetChecked(bool checked) {
  m_bChecked = checked;
  m_bEnabled = checked;
  m_chkCheck.m_nCheck = checked ? 1 : 0;
  for (QLineEdit* field : m_fields)
    field->setEnabled(checked);
  ApplyFieldLook();
  update();
}

// Does nothing when the parent is missing or is a plain QWidget that is not a CWnd.
void CDatetimeEx::PostToParent(UINT message, WPARAM wParam, LPARAM lParam) {
  if (auto* parent = dynamic_cast<CWnd*>(parentWidget()))
    parent->PostMessage(message, wParam, lParam);
}

void CDatetimeEx::ReportIfChanged() {
  // Returns before TakeReport, so without a parent the model is not asked for its report.
  if (!parentWidget()) return;
  if (m_model.TakeReport())
    PostToParent(WM_CHILD_NOTIFY, 4, reinterpret_cast<LPARAM>(static_cast<QWidget*>(this)));
  ShowModel();
}

// The frame colour fills the whole area and the inner fill covers it except for a border of one
// pixel. Since 0xFFFFFF stands for the skin's colour, a pure white border cannot be chosen.
// Hovering an enabled picker overrides both.
void CDatetimeEx::DrawDialog(QPainter* dc) {
  COLORREF frame = m_clrBorder == 0xFFFFFF ? g_skinColors.qcolor[8] : m_clrBorder;
  if (m_bHover && m_bEnabled) frame = g_skinColors.qcolor[21];
  dc->fillRect(rect(), ColorFromRef(frame));
  dc->fillRect(rect().adjusted(1, 1, -1, -1), m_bEnabled ? QColor(Qt::white) : m_clrDisabledFill);
  DrawControls(dc);
}

bool CDatetimeEx::OnControlClick(int id) {
  if (id == 1) {
    SetChecked(!m_bChecked);
  } else if (id == 2) {
    DropDown();
  }
  return true;
}

QPoint CDatetimeEx::CalendarPosition() const {
  return mapToGlobal(QPoint(0, height()));
}

// Opens the calendar, or closes it when it is already shown. What was typed is normalised first,
// so the calendar starts from the finished date, and an unchecked picker becomes checked. The
// calendar is made on the first use and afterwards hidden and shown again.
void CDatetimeEx::DropDown() {
  if (m_pCalendar) m_pCalendar->raise();
  m_model.Normalise();
  ShowModel();
  if (m_bCheckMode && !m_bChecked) SetChecked(true);
  const Ymd date = m_model.Fields();
  if (!m_pCalendar) {
    m_pCalendar = new CMonthCalendarEx(this);
    m_pCalendar->m_pPicker = this;
    m_pCalendar->m_bCaptionDrag = false;
    m_pCalendar->m_limits = m_model.m_limits;
    m_pCalendar->CreateHidden();
    m_pCalendar->SetDate(date.year, date.month, date.day);
  }
  if (m_pCalendar->m_bShown) {
    m_pCalendar->ShowPopup(false);
    return;
  }
  // The limits may have changed since the calendar was made.
  m_pCalendar->m_limits = m_model.m_limits;
  m_pCalendar->SetDate(date.year, date.month, date.day);
  m_pCalendar->move(CalendarPosition());
  // The button's rectangle in screen coordinates, because the calendar is a top-level window that
  // does not share the picker's.
  m_pCalendar->m_rcButton = QRect(mapToGlobal(QPoint(m_btnDrop.m_nX, m_btnDrop.m_nY)),
                                  QSize(m_btnDrop.m_nWidth, m_btnDrop.m_nHeight));
  m_pCalendar->ShowPopup(true);
  ClickElsewhereFlag = false;
}

// Tab on a disabled picker is passed to the parent at once; otherwise the elements see the message
// before the fields' keys are handled. What is not taken here goes on to the base class.
bool CDatetimeEx::PreTranslateMessage(const InputMessage& msg) {
  const bool key = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
  // Keys of another window (the calendar is a window of its own) are not the picker's.
  if (key && msg.window != this && !isAncestorOf(msg.window)) return false;
  const bool shift = msg.modifiers.testFlag(Qt::ShiftModifier);
  const bool tab = msg.message == WM_KEYDOWN && msg.key == Qt::Key_Tab && !shift;
  // Qt usually delivers Shift+Tab as Key_Backtab; both forms are accepted.
  const bool backTab = msg.message == WM_KEYDOWN &&
                       (msg.key == Qt::Key_Backtab || (msg.key == Qt::Key_Tab && shift));
  if ((tab || backTab) && !m_bEnabled) {
    PostToParent(WM_CHILD_NOTIFY, backTab ? 3 : 2,
                 reinterpret_cast<LPARAM>(static_cast<QWidget*>(this)));
    return true;
  }
  if (RouteInputToControls(msg)) return true;
  if (msg.message == WM_MOUSEMOVE && !m_bHover) {
    m_bHover = true;
    update();
  }
  if (msg.message != WM_KEYDOWN) return CExDialog::PreTranslateMessage(msg);

  const int focused = FieldIndex(QApplication::focusWidget());
  const auto self = reinterpret_cast<LPARAM>(static_cast<QWidget*>(this));
  if (tab || backTab) {
    const int next = focused + (tab ? 1 : -1);
    // From the month, Tab goes to 2, the day. From the day next is 3, and from the year Shift+Tab
    // gives -1, so the parent is told to move the focus on. The test of focused is needed because
    // -1 + 1 would otherwise pass as the year.
    if (focused >= 0 && next >= 0 && next <= 2) {
      m_fields[size_t(next)]->setFocus(tab ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    } else {
      PostToParent(WM_CHILD_NOTIFY, tab ? 2 : 3, self);
    }
    return true;
  }
  switch (msg.key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
      if (focused < 0) break;
      // Wraps around the fields: Right from 2 gives 3 % 3 = 0, and Left adds 2 instead of
      // subtracting 1, so from 0 it gives 2 and no negative index.
      m_fields[size_t((focused + (msg.key == Qt::Key_Right ? 1 : 2)) % 3)]->setFocus(
          Qt::OtherFocusReason);
      return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
      if (focused < 0) break;
      m_model.Step(DateField(focused), msg.key == Qt::Key_Up ? 1 : -1);
      ShowModel();
      ReportIfChanged();
      return true;
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (!m_bEnterEscape) break;
      PostToParent(WM_CHILD_ACTIVATE, msg.key == Qt::Key_Escape ? 1 : 0, 0);
      return true;
    default:
      break;
  }
  return CExDialog::PreTranslateMessage(msg);
}

// Sees the fields' events before the fields do. Returning true swallows an event; the others,
// focus changes included, still reach the line edit.
bool CDatetimeEx::eventFilter(QObject* watched, QEvent* event) {
  const int index = FieldIndex(watched);
  if (index < 0) return CExDialog::eventFilter(watched, event);
  QLineEdit* field = m_fields[size_t(index)];
  switch (event->type()) {
    case QEvent::FocusIn:
      // After the click that brought the focus has placed the caret.
      QTimer::singleShot(0, field, &QLineEdit::selectAll);
      break;
    case QEvent::FocusOut:
      // Leaving completes the field in the model, and the result is shown before the parent can be
      // told of it.
      m_model.Leave(DateField(index));
      ShowModel();
      ReportIfChanged();
      break;
    case QEvent::Enter:
    case QEvent::MouseMove:
      // The mouse over a field sends its events to the field and not to the picker, so the hover
      // is set here too.
      if (!m_bHover) {
        m_bHover = true;
        update();
      }
      break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      // Right clicks are swallowed and close the pop-ups.
      if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        PostMessage(WM_CLOSE_POPUPS, 0, 0);
        return true;
      }
      break;
    default:
      break;
  }
  return CExDialog::eventFilter(watched, event);
}

void CDatetimeEx::OnTimer(UINT_PTR id) {
  if (id != kHoverCheckTimer) {
    CExDialog::OnTimer(id);
    return;
  }
  // The hover ends by polling the cursor against the whole picker. Leave events would not do,
  // because moving from the picker onto one of its own fields sends one as well.
  if (m_bHover && !rect().contains(mapFromGlobal(QCursor::pos()))) {
    m_bHover = false;
    update();
  }
}

void CDatetimeEx::resizeEvent(QResizeEvent* event) {
  CExDialog::resizeEvent(event);
  if (m_bInit) Layout();
}

void CDatetimeEx::moveEvent(QMoveEvent* event) {
  CExDialog::moveEvent(event);
  if (m_pCalendar) m_pCalendar->move(CalendarPosition());
}

// Posts its own notice instead of going through TakeReport, so the model is told first that this
// date counts as reported.
LRESULT CDatetimeEx::OnCalendarPicked(WPARAM, LPARAM) {
  if (!m_pCalendar) return 0;
  const QDateTime picked = m_pCalendar->m_pickedTime;
  // A date the limits refuse is never reported.
  if (!SetTime(picked)) return 0;
  m_model.MarkReported(picked);
  PostToParent(WM_CHILD_NOTIFY, 4, reinterpret_cast<LPARAM>(static_cast<QWidget*>(this)));
  return 0;
}

// Null entries are skipped. With pressed 0 no picker matches, so the close message goes to all
// that are given.
void CDatetimeEx::CloseOtherCalendars(std::initializer_list<CDatetimeEx*> pickers,
                                      WPARAM pressed) {
  for (CDatetimeEx* picker : pickers) {
    if (picker && reinterpret_cast<QWidget*>(pressed) != picker)
      ::SendMessage(picker->GetSafeHwnd(), WM_CLOSE_POPUPS, 0, 0);
  }
}

// A press inside the open calendar arrives here too and must not close it, hence the test of the
// cursor against its frame.
LRESULT CDatetimeEx::OnClosePopups(WPARAM, LPARAM) {
  if (m_pCalendar && m_pCalendar->m_bShown &&
      !m_pCalendar->frameGeometry().contains(QCursor::pos())) {
    m_pCalendar->ShowPopup(false);
  }
  return 0;
}

LRESULT CDatetimeEx::OnTabFocus(WPARAM wParam, LPARAM) {
  const auto self = reinterpret_cast<LPARAM>(static_cast<QWidget*>(this));
  // A disabled picker passes the focus on in the direction it came from, 3 backwards and 2
  // forwards, so the tab ring does not stop here.
  if (!m_bEnabled) {
    PostToParent(WM_CHILD_NOTIFY, wParam == 1 ? 3 : 2, self);
  } else {
    // The focus arrived through the holder's tab ring: the first or the last field takes it.
    m_fields[wParam == 1 ? 2 : 0]->setFocus(wParam == 1 ? Qt::BacktabFocusReason
                                                        : Qt::TabFocusReason);
  }
  return 0;
}
