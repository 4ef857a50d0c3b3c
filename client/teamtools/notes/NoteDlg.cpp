/*
 * Runs one note window in four modes: viewing, adding, modifying and answering a due reminder. The
 * note must be in place before OnInitDialog, which builds the controls, skins and places them, and
 * lets ApplyMode fill them from m_note. Buttons, keys and the window's own closing lead to
 * SaveNote, SnoozeOrDelete, RequestEdit or RequestDelete. These write to the note database or
 * leave the work to the owner window by a posted message, and end in CloseDialog. m_bEdited tells
 * typed text from the placeholder, and m_bClosing stops a second closing.
 */
#include "NoteDlg.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QFocusEvent>
#include <QPainter>

#include "ComboxDlg.h"
#include "DatetimeEx.h"
#include "NoteAlarmTimes.h"
#include "NoteHost.h"
#include "NoteMessages.h"
#include "NoteStatements.h"
#include "SkinDraw.h"
#include "SkinFiles.h"
#include "SkinGlobals.h"
#include "SkinScrollWnd.h"

namespace {

constexpr QSize kSize{360, 340};
constexpr int kMaxTextLength = 1024;
constexpr COLORREF kDarkText = RGB(51, 51, 51);
constexpr COLORREF kGreyText = RGB(112, 112, 112);
const QColor kPlaceholderColour(109, 109, 109);

// The position is the repeat mode stored with the note: SaveNote writes the list's selection
// straight into mode. Reordering the texts would change the meaning of saved notes.
const char16_t* const kRepeatTexts[] = {u"不重复", u"每日", u"每工作日", u"每周", u"每月", u"每年"};

// One choice of the reminder window's list: its text and the seconds from now until the next
// reminder. The position in the table below is the list's selection, and delay 0 in the first
// entry means no further reminder.
struct RemindAgain {
  const char16_t* text;
  std::int64_t delay;
};
constexpr RemindAgain kRemindAgain[] = {
    {u"不再提醒", 0},  {u"5分钟", 300},  {u"10分钟", 600}, {u"15分钟", 900},
    {u"30分钟", 1800}, {u"1小时", 3600}, {u"2小时", 7200}, {u"4小时", 14400},
    {u"8小时", 28800}, {u"1天", 86400},  {u"2天", 172800}, {u"1周", 604800},
};

QString TwoDigits(int value) {
  return value < 10 ? QStringLiteral("0%1").arg(value) : QString::number(value);
}

CComboxDlg* MakeList(QWidget* parent) {
  auto* list = new CComboxDlg(parent, false, 20);
  list->m_bDropList = true;
  list->m_bPlaceholder = false;
  list->Create();
  list->EnableEdit(false);
  list->show();
  return list;
}

}  // namespace

BEGIN_MESSAGE_MAP(CNoteDlg, CExDialog)
ON_MESSAGE(WM_CLOSE_POPUPS, OnCloseDropDowns)
END_MESSAGE_MAP()

std::int64_t CNoteDlg::RemindAgainDelay(int choice) {
  // A choice outside the table counts as delay 0, like the first entry.
  if (choice < 0 || choice >= static_cast<int>(std::size(kRemindAgain))) return 0;
  return kRemindAgain[choice].delay;
}

CNoteDlg::CNoteDlg(NoteHost& host, int mode, HWND owner, QWidget* parent)
    : CExDialog(parent), m_host(host), m_nMode(mode), m_owner(owner) {
  setWindowFlag(Qt::Window);
  // A new note starts with its reminder switched on, and with the placeholder as its text, which
  // ApplyMode shows in grey.
  if (mode == kAdd) {
    m_note.type = 1;
    m_note.context = Placeholder();
  }
}

CNoteDlg::~CNoteDlg() = default;

// Only stores the values, so it has to come before OnInitDialog: the repeat list and the other
// controls are filled from m_note there and are not refreshed here. followUp marks a record made
// by an earlier "remind again", whose pid leads to the original reminder.
void CNoteDlg::SetNote(const NoteRecord& note, bool followUp) {
  m_note = note;
  m_bFollowUp = followUp;
}

bool CNoteDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  resize(kSize);
  setFixedSize(kSize);
  m_pText = new QTextEdit(this);
  m_pText->setAcceptRichText(false);
  m_pText->setFrameShape(QFrame::NoFrame);
  QFont font(QStringLiteral("宋体"));
  font.setPixelSize(13);
  m_pText->setFont(font);
  m_pText->installEventFilter(this);
  // The limit also applies to text set by the program: ApplyMode's setPlainText fires this signal,
  // so a longer stored note is shown cut.
  QObject::connect(m_pText, &QTextEdit::textChanged, this, [this] { LimitText(); });
  // Creates the date box and the three lists, which LoadSkin and the code below use. It has to
  // stay ahead of them.
  LayoutReminderControls();
  LoadSkin();
  m_strDbPath = NoteDatabasePath();

  const QTimeZone zone = m_host.TimeZone();
  const std::int64_t now = m_host.Now();
  const QDate today = QDateTime::fromSecsSinceEpoch(now, zone).date();
  static const char16_t* const kWeekdays[] = {u"一", u"二", u"三", u"四", u"五", u"六", u"天"};
  // Qt counts weekdays from Monday as 1 to Sunday as 7, so subtracting 1 gives the index.
  ElementAt(kDayHeader).m_strText =
      QStringLiteral("今天是：星期") + QString::fromUtf16(kWeekdays[today.dayOfWeek() - 1]);
  SplitLabelColours(kDayHeader);
  ElementAt(kDate).m_strText =
      QString::asprintf("%04d年%02d月%02d日", today.year(), today.month(), today.day())
          .replace(u' ', u'0');
  // The earliest choice is the start of today, not the present moment, so an earlier hour of today
  // can still be picked; SaveNote compares the full time with the clock. The limits come before
  // ApplyMode, which relies on SetTime refusing a date outside them.
  m_pDate->Model().m_limits = {QDateTime(today, QTime(0, 0), zone),
                               QDateTime(QDate(2037, 12, 31), QTime(23, 59, 59), zone)};
  m_pDate->CheckRange();
  // Both lists are filled from 0 without gaps, so a selection is the hour or minute itself.
  // ApplyMode and SaveNote depend on that.
  for (int hour = 0; hour < 24; ++hour)
    m_pHours->AddString(TwoDigits(hour));
  for (int minute = 0; minute < 60; ++minute)
    m_pMinutes->AddString(TwoDigits(minute));
  LayoutControls();
  ApplyMode();
  // The text of an existing note is the user's own. Marked as edited, it is not cleared on focus
  // even if it reads like the placeholder.
  if (m_nMode == kModify) m_bEdited = true;
  m_bInit = true;
  return true;
}

void CNoteDlg::LayoutReminderControls() {
  m_pDate = new CDatetimeEx(this);
  m_pDate->Create();
  m_pHours = MakeList(this);
  m_pMinutes = MakeList(this);
  m_pThird = MakeList(this);
  // This table and the texts below are indexed by element id, so a new id needs its entry at the
  // same position in both.
  static const CExControl::Kind kKinds[kElementCount] = {
      CExControl::kLabel,      CExControl::kPushButton, CExControl::kPushButton,
      CExControl::kPushButton, CExControl::kPushButton, CExControl::kPushButton,
      CExControl::kCheckBox,   CExControl::kLabel,      CExControl::kLabel,
      CExControl::kLabel,      CExControl::kLabel,      CExControl::kLabel,
      CExControl::kLabel,      CExControl::kLabel};
  const bool reminder = m_nMode == kReminder;
  const QString texts[kElementCount] = {{},
                                        {},
                                        QStringLiteral("确定"),
                                        reminder ? QStringLiteral("确定") : QStringLiteral("取消"),
                                        reminder ? QStringLiteral("更 改") : QStringLiteral("更改"),
                                        reminder ? QStringLiteral("删 除") : QStringLiteral("删除"),
                                        QStringLiteral("提醒时间："),
                                        {},
                                        {},
                                        {},
                                        {},
                                        QStringLiteral("时"),
                                        QStringLiteral("分"),
                                        {}};
  for (int id = kClose; id < kElementCount; ++id) {
    CExControl& element = ElementAt(id);
    element.m_nID = id;
    element.m_nKind = kKinds[id];
    element.m_strText = texts[id];
    element.SetFont(12, 400, false, QStringLiteral("宋体"));
    AddControl(id, &element);
  }
  for (int id : {kSave, kCancel, kChange, kDelete, kHourLabel, kMinuteLabel})
    ElementAt(id).m_bAlignCenter = true;
  ElementAt(kDate).m_bAlignRight = true;
  CExControl& third = ElementAt(kThirdLabel);
  if (m_nMode == kReminder) {
    third.m_strText = QStringLiteral("单击“确定”按钮在此时间后再提醒：");
    for (const RemindAgain& choice : kRemindAgain)
      m_pThird->AddString(QString::fromUtf16(choice.text));
    // The first choice is no further reminder, so confirming without touching the list ends this
    // one.
    m_pThird->SetCurSel(0);
  } else if (m_nMode == kView) {
    // A stored mode outside 1 to 5 is shown as not repeating; the editing modes below fall back to
    // the same entry.
    third.m_strText =
        QStringLiteral("重复模式：") + QString::fromUtf16(m_note.mode >= 1 && m_note.mode <= 5
                                                              ? kRepeatTexts[m_note.mode]
                                                              : kRepeatTexts[0]);
    SplitLabelColours(kThirdLabel);
    m_pThird->hide();
  } else {
    third.m_strText = QStringLiteral("重复模式：");
    for (const char16_t* text : kRepeatTexts)
      m_pThird->AddString(QString::fromUtf16(text));
    m_pThird->SetCurSel(m_note.mode >= 0 && m_note.mode <= 5 ? m_note.mode : 0);
  }
  // The tab ring: text box, then the mode's controls, back to the text box.
  AddTabStopWindow(m_pText);
  if (m_nMode == kAdd || m_nMode == kModify) {
    AddTabStopControl(&ElementAt(kRemindCheck));
    for (QWidget* window : {static_cast<QWidget*>(m_pDate), static_cast<QWidget*>(m_pHours),
                            static_cast<QWidget*>(m_pMinutes), static_cast<QWidget*>(m_pThird)})
      AddTabStopWindow(window);
    AddTabStopControl(&ElementAt(kSave));
  } else if (m_nMode == kReminder) {
    AddTabStopControl(&ElementAt(kChange));
    AddTabStopControl(&ElementAt(kDelete));
    AddTabStopWindow(m_pThird);
  }
  AddTabStopControl(&ElementAt(kCancel));
  BuildTabOrder();
}

void CNoteDlg::LoadSkin() {
  CSkinScrollWnd::SkinWindow(m_pTextFrame, m_pText,
                             LoadSkinImage(QStringLiteral("kiv_scrollbar.gif")));
  m_form = LoadSkinImage(QStringLiteral("kiv_msgbox_form.gif"));
  const QImage* button = LoadSkinImage(QStringLiteral("V4_4_Btn_3.png"));
  for (int id : {kSave, kCancel, kChange, kDelete}) {
    CExControl& element = ElementAt(id);
    element.SetImage(button, 4);
    element.m_clrText = element.m_clrHover = g_skinColors.qcolor[9];
  }
  CExControl& close = ElementAt(kClose);
  close.m_pImage = LoadSkinImage(QStringLiteral("V4_4_Btn_1.png"));
  close.m_nFrameWidth = close.m_nFrameHeight = 40;
  close.m_nFrameCount = 3;
  close.m_nSrcY = 80;
  CExControl& check = ElementAt(kRemindCheck);
  check.m_pImage = LoadSkinImage(QStringLiteral("kiv_btn_check.png"));
  check.m_nFrameCount = 4;
  check.m_nFrameWidth = check.m_nFrameHeight = 16;
  check.m_clrText = check.m_clrHover = kDarkText;
  const QImage* arrow = LoadSkinImage(QStringLiteral("V4_4_Arror_1.png"));
  for (CComboxDlg* list : {m_pHours, m_pMinutes, m_pThird})
    list->SetDropButtonImage(arrow);
  ElementAt(kTitle).m_clrText = g_skinColors.qcolor[5];
  ElementAt(kDate).m_clrText = kGreyText;
  for (int id : {kHourLabel, kMinuteLabel, kThirdLabel})
    ElementAt(id).m_clrText = kDarkText;
  // During the first LoadSkin these labels have no text yet and SplitLabelColours leaves them
  // alone. OnInitDialog and ApplyMode call it again once the text is set.
  for (int id : {kDayHeader, kAlarmLabel})
    SplitLabelColours(id);
  if (m_nMode == kView) SplitLabelColours(kThirdLabel);
  update();
}

// Shows a label's fixed prefix dark and the rest grey by replacing its single text with two items.
// The rest is cut by the prefix's length, not by a search, so the text must begin with the prefix:
// "提醒时间：2024-05-01 09:00" is split after 5 characters.
void CNoteDlg::SplitLabelColours(int id) {
  static const char16_t* const kPrefixes[] = {u"今天是：", u"提醒时间：", u"重复模式："};
  const QString prefix = QString::fromUtf16(id == kDayHeader    ? kPrefixes[0]
                                            : id == kAlarmLabel ? kPrefixes[1]
                                                                : kPrefixes[2]);
  CExControl& label = ElementAt(id);
  // Read before the text and the items are cleared, as both new items are built from it.
  const QString text = label.GetText();
  if (text.isEmpty()) return;
  label.m_strText.clear();
  label.m_items.clear();
  label.AddItem(prefix, kDarkText, 1);
  label.AddItem(text.mid(prefix.size()), kGreyText, 1);
}

void CNoteDlg::LayoutControls() {
  const int w = width(), h = height();
  if (m_nMode == kReminder) {
    // Qt hides a visible window when its flags change, so this belongs to the set-up before the
    // window is shown.
    setWindowFlag(Qt::WindowStaysOnTopHint);
  }
  ElementAt(kClose).MoveTo(QRect(w - 40, 0, 40, 40));
  ElementAt(kSave).MoveTo(QRect(w - 178, h - 42, 74, 27));
  ElementAt(kCancel).MoveTo(QRect(w - 94, h - 42, 74, 27));
  ElementAt(kChange).MoveTo(QRect(w - 262, h - 42, 74, 27));
  // The same place as the save button. ApplyMode shows that one only while editing and this one
  // only for a reminder, so they do not meet.
  ElementAt(kDelete).MoveTo(QRect(w - 178, h - 42, 74, 27));
  // The check box as wide as its box and its text.
  ElementAt(kRemindCheck).m_bAutoWidth = false;
  ElementAt(kRemindCheck).MoveTo(QRect(20, 225, 86, 15));
  ElementAt(kTitle).MoveTo(QRect(20, 15, 180, 15));
  ElementAt(kDayHeader).MoveTo(QRect(20, 55, w - 50, 16));
  ElementAt(kDate).MoveTo(QRect(w - 220, 55, 200, 16));
  ElementAt(kAlarmLabel).MoveTo(QRect(20, 227, w - 50, 16));
  // The reminder row, left to right from the check box.
  const QRect check = ElementAt(kRemindCheck).ClientRect();
  // Each part starts from the right edge of the one before, so a changed width moves the rest of
  // the row. QRect::right() is x + width - 1: the check box ends at 20 + 86 - 1 = 105 and the date
  // box begins at 108.
  m_pDate->setGeometry(check.right() + 3, check.top() - 5, 98, 25);
  m_pHours->setGeometry(m_pDate->geometry().right() + 3, check.top() - 5, 45, 25);
  ElementAt(kHourLabel).MoveTo(QRect(m_pHours->geometry().right() + 1, check.top() - 5, 18, 25));
  m_pMinutes->setGeometry(ElementAt(kHourLabel).ClientRect().right() + 1, check.top() - 5, 45, 25);
  ElementAt(kMinuteLabel)
      .MoveTo(QRect(m_pMinutes->geometry().right() + 1, check.top() - 5, 18, 25));
  CExControl& third = ElementAt(kThirdLabel);
  if (m_nMode == kView) {
    third.MoveTo(QRect(20, 252, 250, 15));
  } else if (m_nMode == kReminder) {
    third.MoveTo(QRect(20, 257, w - 25, 15));
    m_pThird->setGeometry(224, 250, 98, 25);
  } else {
    third.MoveTo(QRect(40, 257, 80, 15));
    m_pThird->setGeometry(100, 251, 98, 25);
  }
}

void CNoteDlg::ApplyMode() {
  // Indexed by the mode, so the order has to match the mode constants. The leading blank of the
  // third title is trimmed for the window's title and kept in the drawn one.
  static const char16_t* const kTitles[] = {u"查看便签", u"添加便签", u" 修改便签", u"便签提醒"};
  const QString title = QString::fromUtf16(kTitles[m_nMode]);
  setWindowTitle(title.trimmed());
  ElementAt(kTitle).m_strText = title;
  const bool editing = m_nMode == kAdd || m_nMode == kModify;
  // The alarm's time without its seconds.
  const QString time = m_note.alarmtime.left(m_note.alarmtime.size() - 3);
  CExControl& alarm = ElementAt(kAlarmLabel);
  alarm.SetVisible(!editing);
  // The stored time keeps its minutes only: "2024-05-01 09:00:00" is shown as "2024-05-01 09:00".
  // A viewed note whose type is not 1 has no reminder and says so, whatever time it holds.
  alarm.m_strText = m_nMode == kView && m_note.type != 1 ? QStringLiteral("提醒时间：未设置")
                                                         : QStringLiteral("提醒时间：") + time;
  SplitLabelColours(kAlarmLabel);
  for (int id : {kRemindCheck, kHourLabel, kMinuteLabel})
    ElementAt(id).SetVisible(editing);
  for (QWidget* window : {static_cast<QWidget*>(m_pDate), static_cast<QWidget*>(m_pHours),
                          static_cast<QWidget*>(m_pMinutes)})
    window->setVisible(editing);
  ElementAt(kSave).SetVisible(editing);
  ElementAt(kChange).SetVisible(m_nMode == kReminder);
  ElementAt(kDelete).SetVisible(m_nMode == kReminder);
  CExControl& cancel = ElementAt(kCancel);
  cancel.m_strText = m_nMode == kView       ? QStringLiteral("关闭")
                     : m_nMode == kReminder ? QStringLiteral("确定")
                                            : QStringLiteral("取消");
  m_pText->setReadOnly(!editing);
  QPalette palette = m_pText->palette();
  palette.setColor(QPalette::Text, m_nMode == kAdd ? kPlaceholderColour : QColor(Qt::black));
  m_pText->setPalette(palette);
  m_pText->setPlainText(m_note.context);
  // Viewing starts at the top of the text; the other modes put the cursor behind it.
  m_pText->moveCursor(m_nMode == kView ? QTextCursor::Start : QTextCursor::End);
  const QTimeZone zone = m_host.TimeZone();
  if (editing) {
    QDateTime when;
    if (m_nMode == kAdd) {
      // A new note proposes the present time of day one day ahead, 86,400 seconds from now.
      when = QDateTime::fromSecsSinceEpoch(m_host.Now() + 86'400, zone);
    } else {
      when = QDateTime::fromSecsSinceEpoch(ParseNoteTime(m_note.alarmtime, zone), zone);
      const QString clock = m_note.alarmtime.right(8);
      // Hour and minute come from the text itself: the last 8 characters "09:30:00" give 09 at
      // position 0 and 30 at position 3. The seconds are dropped, as the lists cannot show them.
      when.setTime(QTime(clock.mid(0, 2).toInt(), clock.mid(3, 2).toInt()));
    }
    // A time before today's start shows today.
    if (!m_pDate->SetTime(when))
      m_pDate->SetTime(
          QDateTime(QDateTime::fromSecsSinceEpoch(m_host.Now(), zone).date(), when.time(), zone));
    m_pHours->SetCurSel(when.time().hour());
    m_pMinutes->SetCurSel(when.time().minute());
    ElementAt(kRemindCheck).m_nCheck = m_note.type == 1 ? 1 : 0;
  }
  PlaceTextBox();
  update();
}

// DrawDialog takes the frame from this geometry, so moving the box here moves its frame too.
void CNoteDlg::PlaceTextBox() {
  m_pText->setGeometry(23, 78, width() - 45, 135);
}

void CNoteDlg::LimitText() {
  // A QTextDocument counts its closing paragraph separator as a character, hence the 1 taken off:
  // an empty box counts as 0.
  if (m_pText->document()->characterCount() - 1 <= kMaxTextLength) return;
  // setPlainText below would fire textChanged and enter this method again.
  const QSignalBlocker blocker(m_pText);
  QTextCursor cursor = m_pText->textCursor();
  const int position = cursor.position();
  m_pText->setPlainText(m_pText->toPlainText().left(kMaxTextLength));
  cursor = m_pText->textCursor();
  // Replacing the text puts the cursor at the start, so its old position is restored, limited to
  // the new length. Pasting 10 characters behind 1020 leaves 1024 with the cursor at the end.
  // Pasting in the middle drops characters from the end of the note, not from the pasted part.
  cursor.setPosition(std::min(position, kMaxTextLength));
  m_pText->setTextCursor(cursor);
}

bool CNoteDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_pText && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
    OnTextFocus(event->type() == QEvent::FocusIn);
  // The focus events are only watched, not consumed; the box still needs them for its own cursor.
  return CExDialog::eventFilter(watched, event);
}

// Plays the placeholder in the editing modes. On the first focus the grey text is cleared and
// typing is black; leaving an empty box brings it back. m_bEdited is set on entering, before
// anything is typed, and taken back only when the box is left empty.
void CNoteDlg::OnTextFocus(bool in) {
  if (m_nMode != kAdd && m_nMode != kModify) return;
  QPalette palette = m_pText->palette();
  if (in) {
    if (!m_bEdited && m_pText->toPlainText() == Placeholder()) {
      const QSignalBlocker blocker(m_pText);
      m_pText->clear();
      palette.setColor(QPalette::Text, Qt::black);
      m_pText->setPalette(palette);
    }
    m_bEdited = true;
  } else if (m_pText->toPlainText().isEmpty()) {
    const QSignalBlocker blocker(m_pText);
    m_pText->setPlainText(Placeholder());
    palette.setColor(QPalette::Text, kPlaceholderColour);
    m_pText->setPalette(palette);
    m_bEdited = false;
  }
}

bool CNoteDlg::OnControlClick(int id) {
  switch (id) {
    case kClose:
    // Closing a reminder is an answer like its confirming button: the choice selected in the list
    // is carried out in both cases.
    case kCancel:
      SnoozeOrDelete();
      break;
    case kSave:
      SaveNote();
      break;
    case kChange:
      RequestEdit();
      break;
    case kDelete:
      RequestDelete();
      break;
    default:
      break;
  }
  return true;
}

// Only tells the user. SaveNote returns straight afterwards, so the window stays open with the
// text for another try; SnoozeOrDelete closes it regardless.
void CNoteDlg::ReportFailedWrite() {
  m_host.Ask(this, QStringLiteral("便签保存失败！"), NoteHost::Buttons::kOk);
}

// Checks the input, writes the note, tells the owner to scan again and closes. Each return before
// that leaves the window open with its input.
void CNoteDlg::SaveNote() {
  const QTimeZone zone = m_host.TimeZone();
  const QString text = m_pText->toPlainText().trimmed();
  const int type = ElementAt(kRemindCheck).m_nCheck == 1 ? 1 : 0;
  const QString alarm = NoteAlarmText(m_pDate->Date(), std::max(0, m_pHours->GetCurSel()),
                                      std::max(0, m_pMinutes->GetCurSel()));
  // The placeholder's words are refused only while the box counts as unedited; a user who typed
  // exactly these words may save them.
  if (text.isEmpty() || (text == Placeholder() && !m_bEdited)) {
    m_host.Ask(this, Placeholder(), NoteHost::Buttons::kOk);
    m_pText->setFocus();
    return;
  }
  const int mode = std::max(0, m_pThird->GetCurSel());
  const std::int64_t now = m_host.Now();
  // Only a reminder without repetition is refused for lying in the past, since NextAlarmTime can
  // move a repeating one forward. The alarm has seconds 00, so at 10:00:30 a reminder for 10:00 is
  // already too late.
  if (type == 1 && mode == NoteRepeat::kNone && now > ParseNoteTime(alarm, zone)) {
    m_host.Ask(this, QStringLiteral("提醒时间不能早于当前时间！"), NoteHost::Buttons::kOk);
    return;
  }
  // Starting from the loaded note keeps its id and whatever else the window does not show; the
  // fields below are then replaced.
  NoteRecord note = m_note;
  note.kind = NoteRecord::kNote;
  note.type = type;
  note.alarmtime = alarm;
  note.context = text;
  note.notetime = FormatNoteTime(now, zone);
  note.mode = mode;
  if (m_nMode == kModify) {
    switch (LookUpNote(m_strDbPath, note.id)) {
      case NoteLookup::kFound:
        if (!UpdateNote(m_strDbPath, note)) return ReportFailedWrite();
        break;
      case NoteLookup::kMissing:
        // The note was deleted while this window was open. It is inserted again only after the
        // answer 1; with another answer nothing is written and the window closes as after a save.
        if (m_host.Ask(this, QStringLiteral("便签已被删除，是否重新添加？"),
                       NoteHost::Buttons::kYesNo) == 1 &&
            !InsertNote(m_strDbPath, note))
          return ReportFailedWrite();
        break;
      case NoteLookup::kFailed:
        // A failed lookup says nothing about whether the note exists, so it is kept apart from a
        // missing one and nothing is inserted.
        return ReportFailedWrite();
    }
  } else if (!InsertNote(m_strDbPath, note)) {
    return ReportFailedWrite();
  }
  m_note = note;
  // Posted after the write, so the owner's scan finds the new data.
  PostToOwner(kNoteEventScan, nullptr);
  CloseDialog();
}

// The common way out for closing, cancelling and answering a reminder. Outside the reminder mode
// it discards the input and writes nothing.
void CNoteDlg::SnoozeOrDelete() {
  // A closed window lives on, hidden, until its deferred deletion runs. A second close or key
  // press in that time must not write another follow-up.
  if (m_bClosing) return;
  if (m_nMode == kReminder) {
    const QTimeZone zone = m_host.TimeZone();
    const std::int64_t now = m_host.Now();
    const int choice = std::max(0, m_pThird->GetCurSel());
    // Counted from the moment of the answer, not from the alarm: 5 minutes chosen at 10:07:20 for
    // a 10:00 alarm gives 10:12:20.
    const QString again = FormatNoteTime(now + RemindAgainDelay(choice), zone);
    bool written = true;
    // A follow-up has a record of its own, which is deleted when no more reminders are wanted and
    // moved otherwise, so repeated answers do not pile up records. The original reminder is not
    // written here: it gets a new follow-up tied to its id, or nothing for choice 0.
    if (m_bFollowUp) {
      written = choice == 0 ? DeleteNotes(m_strDbPath, {m_note.id})
                            : MoveNoteAlarm(m_strDbPath, m_note.id, again);
    } else if (choice != 0) {
      written = InsertFollowUp(m_strDbPath, again, m_pText->toPlainText().trimmed(),
                               FormatNoteTime(now, zone), m_note.id);
    }
    if (!written) ReportFailedWrite();
    PostToOwner(kNoteEventScan, nullptr);
  }
  CloseDialog();
}

// Hands the note to the owner for editing instead of switching this window's mode. For a follow-up
// the original reminder is read through pid and sent, so the edit reaches the lasting note; if it
// cannot be read, the follow-up's own data goes.
void CNoteDlg::RequestEdit() {
  auto record = std::make_unique<NoteRecord>(m_note);
  record->kind = NoteRecord::kNote;
  if (m_bFollowUp) {
    if (const std::optional<NoteRecord> reminder = ReadReminder(m_strDbPath, m_note.pid))
      *record = *reminder;
  }
  PostToOwner(kNoteEventModify, std::move(record));
  CloseDialog();
}

void CNoteDlg::RequestDelete() {
  // The notes window deletes the note with its follow-ups.
  auto record = std::make_unique<NoteRecord>(m_note);
  record->kind = NoteRecord::kNote;
  PostToOwner(kNoteEventDelete, std::move(record));
  CloseDialog();
}

// The message takes over the record, a copy of m_note or the reminder read for it, because this
// window may be gone when the owner handles it. Without a record the plain message goes out with 0
// as its second parameter.
void CNoteDlg::PostToOwner(WPARAM wParam, std::unique_ptr<NoteRecord> record) {
  if (record)
    ::PostMessage(m_owner, kMsgNoteEvent, wParam, std::move(record));
  else
    ::PostMessage(m_owner, kMsgNoteEvent.id, wParam, 0);
}

void CNoteDlg::CloseDialog() {
  // Set first, so that a close request arriving during hide already finds it.
  m_bClosing = true;
  hide();
  // Deletion waits for the event loop, as the callers are still running inside this window's own
  // handlers. The dialog must therefore be created with new.
  deleteLater();
}

bool CNoteDlg::PreTranslateMessage(const InputMessage& msg) {
  const UINT m = msg.message;
  if (m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_NCLBUTTONDOWN)
    CDatetimeEx::CloseOtherCalendars({m_pDate}, 0);
  // The controls get the input first. Escape and Enter act on the whole window only when no
  // control has taken them.
  if (RouteInputToControls(msg)) return true;
  if (m == WM_KEYDOWN && msg.key == Qt::Key_Escape) {
    SnoozeOrDelete();
    return true;
  }
  // Enter is the mode's main action: saving while editing, otherwise closing, which for a reminder
  // carries out the selected choice.
  if (m == WM_KEYDOWN && (msg.key == Qt::Key_Return || msg.key == Qt::Key_Enter)) {
    if (m_nMode == kAdd || m_nMode == kModify)
      SaveNote();
    else
      SnoozeOrDelete();
    return true;
  }
  return CExDialog::PreTranslateMessage(msg);
}

LRESULT CNoteDlg::OnCloseDropDowns(WPARAM wParam, LPARAM) {
  // The message names a widget in wParam, or none with 0. This window's calendar stays open only
  // when that widget is its own date box.
  if (wParam == 0 || reinterpret_cast<QWidget*>(wParam) != m_pDate)
    CDatetimeEx::CloseOtherCalendars({m_pDate}, 0);
  return 0;
}

// Closing runs the same path as the close button. Otherwise the mode's main action follows, and a
// viewed note does nothing.
void CNoteDlg::OnChildActivate(bool close) {
  if (close)
    SnoozeOrDelete();
  else if (m_nMode == kAdd || m_nMode == kModify)
    SaveNote();
  else if (m_nMode == kReminder)
    SnoozeOrDelete();
}

void CNoteDlg::closeEvent(QCloseEvent* event) {
  // Qt's own closing is refused, because SnoozeOrDelete hides the window and arranges its deletion
  // after storing a reminder's answer.
  event->ignore();
  SnoozeOrDelete();
}

void CNoteDlg::DrawDialog(QPainter* dc) {
  const int w = width(), h = height();
  dc->fillRect(rect(), Qt::white);
  if (m_form) ::DrawSkinStrip(this, dc, m_form, 490, 310, 55, 160, 10, 50);
  // The button strip leaves one pixel free at the left, right and bottom: in a height of 340 it
  // covers rows 285 to 338.
  dc->fillRect(QRect(1, h - 55, w - 2, 54), ColorFromRef(g_skinColors.qcolor[20]));
  DrawControls(dc);
  // The frame around the text box.
  COLORREF frame = g_skinColors.qcolor[8];
  if (m_nMode == kView) {
    const QString skin = g_strSkinFolder;
    // While viewing, the frame colour follows the name of the skin folder; a folder matching none
    // of the three gets the last colour.
    frame = skin.contains(QStringLiteral("/green"))    ? RGB(158, 184, 136)
            : skin.contains(QStringLiteral("/pink"))   ? RGB(234, 162, 173)
            : skin.contains(QStringLiteral("/purple")) ? RGB(192, 144, 168)
                                                       : RGB(86, 153, 196);
  }
  // With the text box at (23, 78), 315 wide and 135 high, the frame is at (20, 76), 320 by 139.
  // Filling it and then a white area one pixel smaller on each side leaves a thin line.
  const QRect box = m_pText->geometry().adjusted(-3, -2, 2, 2);
  dc->fillRect(box, ColorFromRef(frame));
  dc->fillRect(box.adjusted(1, 1, -1, -1), Qt::white);
  if (m_nMode == kReminder)
    dc->fillRect(QRect(20, 244, w - 40, 1), ColorFromRef(g_skinColors.qcolor[11]));
}
