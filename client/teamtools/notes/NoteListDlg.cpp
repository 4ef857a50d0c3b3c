/*
 * Shows the user's notes as a tree grouped by due time and pops a reminder dialog when a note or
 * follow-up falls due. Rescan reads the database into the tree and two timed lists, m_soon and
 * m_followUps; ArmNextLook sets a one-shot timer for the earliest time in them. When it fires,
 * CheckReminders pops what is due, rescans if the day has changed and arms again. m_lastCheck
 * marks the second up to which reminders were handled, so a change to the lists must be followed
 * by ArmNextLook. Note dialogs report back through OnNoteEvent, which leads to a new scan or
 * another dialog. Hiding the window leaves the timer running.
 */
#include "NoteListDlg.h"

#include <algorithm>

#include <QCloseEvent>
#include <QCursor>
#include <QDateTime>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "BCMenu.h"
#include "EventSoundPlayer.h"
#include "NoteDlg.h"
#include "NoteHost.h"
#include "NoteMessages.h"
#include "NoteStatements.h"
#include "NoteTreeList.h"
#include "SchemaUpgrade.h"
#include "SkinDraw.h"
#include "SkinFiles.h"
#include "SkinGlobals.h"
#include "SkinScrollWnd.h"
#include "UserSetup.h"

namespace {

// Height in pixels of the strip at the top where a double click maximizes or restores the window.
constexpr int kTitleStripHeight = 30;

QImage PackIcon(const QString& name) {
  return ExtractIconImageFromPack(name, g_strSkinIndexPath, g_strSkinDataPath, 16);
}

}  // namespace

BEGIN_MESSAGE_MAP(CNoteListDlg, CTenSileDialog)
ON_MESSAGE(kMsgNoteEvent, OnNoteEvent)
ON_MESSAGE(kMsgNoteTreeClick, OnTreeClick)
ON_MESSAGE(kMsgNoteTreeDblClick, OnTreeDblClick)
ON_MESSAGE(WM_COMMAND, OnCommand)
END_MESSAGE_MAP()

CNoteListDlg::CNoteListDlg(NoteHost& host, QString databasePath, QWidget* parent)
    : CTenSileDialog(parent), m_host(host), m_reminders(std::move(databasePath)) {
  // A reminder pops at its second: the wait is not stretched as a coarse timer's may be.
  m_lookTimer.setTimerType(Qt::PreciseTimer);
  // Single shot, because the wait differs each time: ArmNextLook works it out anew after every
  // look.
  m_lookTimer.setSingleShot(true);
  QObject::connect(&m_lookTimer, &QTimer::timeout, this, [this] { CheckReminders(); });
}

CNoteListDlg::~CNoteListDlg() = default;

// Sets everything up without showing the window, so reminders run before the user first opens it.
void CNoteListDlg::CreateHidden() {
  OnInitDialog();
}

// The order matters: the table is upgraded before it is scanned, the tree exists before LoadSkin
// and LayoutControls use it, and m_lastCheck is set before ArmNextLook reads it. m_bInitialised
// stays false until the lists are filled, which makes Rescan tell Scan that this is the first run
// and keeps resizeEvent away from a tree not yet created.
bool CNoteListDlg::OnInitDialog() {
  CTenSileDialog::OnInitDialog();
  resize(kLeastSize);
  setMinimumSize(kLeastSize);
  setWindowTitle(QStringLiteral("便签"));
  m_rcRestore = m_rcLast = geometry();
  UpgradeNoteTable(m_reminders.DatabasePath());
  static const CExControl::Kind kKinds[] = {CExControl::kLabel,      CExControl::kPushButton,
                                            CExControl::kPushButton, CExControl::kPushButton,
                                            CExControl::kPushButton, CExControl::kLabel};
  // The ids index kKinds, so an element added between kAdd and kTitle needs its kind at the
  // matching position.
  for (int id = kAdd; id <= kTitle; ++id) {
    CExControl& element = ElementAt(id);
    element.m_nID = id;
    element.m_nKind = kKinds[id];
    AddControl(id, &element);
  }
  CExControl& add = ElementAt(kAdd);
  add.m_strText = QStringLiteral("添加便签");
  add.SetTipText(QStringLiteral("添加便签"));
  add.m_bAlignCenter = true;
  add.SetFont(12, 400, false, QStringLiteral("宋体"));
  CExControl& title = ElementAt(kTitle);
  title.m_strText = QStringLiteral("便签");
  title.SetFont(12, 400, false, QStringLiteral("宋体"));
  m_tree = new CNoteTreeList(this);
  LoadSkin();
  SetMaximizeLook(false);
  LayoutControls();
  InitTree();
  Rescan();
  m_strToday = TodayText();
  // Looks start from this second: a note whose time has already passed does not pop as a reminder.
  // Follow-ups that were missed are opened separately below.
  m_lastCheck = m_host.Now();
  m_bInitialised = true;
  ArmNextLook();
  OpenReminders(m_reminders.TakeMissedFollowUps(), true);
  return true;
}

void CNoteListDlg::InitTree() {
  m_tree->SetImages(PackIcon(QStringLiteral("exu4.ico")), PackIcon(QStringLiteral("ex4.ico")));
  m_tree->m_owner = GetSafeHwnd();
  m_tree->m_bNotify = true;
  m_tree->m_bSingleClick = true;
  m_tree->m_nOwnerDrawn = 1;
  m_tree->m_nIndent = 15;
  m_tree->m_clrBack = RGB(255, 255, 255);
  m_tree->SetItemHeight(26);
  m_tree->m_onRightClick = [this] { OnTreeRightClick(); };
}

// Needs the tree and the elements to exist, as it hands them their images and colours.
void CNoteListDlg::LoadSkin() {
  CSkinScrollWnd::SkinWindow(m_treeFrame, m_tree,
                             LoadSkinImage(QStringLiteral("kiv_scrollbar.gif")));
  m_tree->m_bHover = true;
  m_tree->m_clrSelect = g_skinColors.qcolor[1];
  m_tree->m_clrHover = g_skinColors.qcolor[2];
  m_form = LoadSkinImage(QStringLiteral("kiv_msgbox_form.gif"));
  CExControl& add = ElementAt(kAdd);
  add.m_pImage = LoadSkinImage(QStringLiteral("app_btn1.png"));
  add.m_nFrameWidth = 80;
  add.m_nFrameHeight = 25;
  add.m_nFrameCount = 4;
  add.m_nSrcY = 25;
  add.m_clrText = add.m_clrHover = RGB(33, 37, 40);
  const QImage* glyphs = LoadSkinImage(QStringLiteral("V4_4_Btn_1.png"));
  // Indexed by element id: the y offset of each button's row in the shared glyph image, whose rows
  // are 40 pixels high.
  const int rows[] = {0, 0, 0, 40, 80};
  for (int id : {kMinimize, kMaximize, kClose}) {
    CExControl& button = ElementAt(id);
    button.m_pImage = glyphs;
    button.m_nFrameWidth = button.m_nFrameHeight = 40;
    button.m_nFrameCount = 3;
    button.m_nSrcY = rows[id];
  }
  ElementAt(kTitle).m_clrText = g_skinColors.qcolor[5];
  update();
}

// The maximize button has two sets of three 40-pixel frames side by side in one row. The restore
// look starts at x 0 and the maximize look right after it, at 3 * 40 = 120.
void CNoteListDlg::SetMaximizeLook(bool maximized) {
  CExControl& button = ElementAt(kMaximize);
  button.m_nSrcX = maximized ? 0 : 120;
  button.Invalidate();
}

// The three window buttons are placed from the right edge, so they follow the width. The tree
// starts at y 81, below the dividing line at 79, and ends one pixel short of the sides and bottom:
// with h = 400 it is 318 high and stops at 399.
void CNoteListDlg::LayoutControls() {
  const int w = width(), h = height();
  ElementAt(kAdd).MoveTo(QRect(20, 47, 80, 25));
  ElementAt(kMinimize).MoveTo(QRect(w - 120, 0, 40, 40));
  ElementAt(kMaximize).MoveTo(QRect(w - 80, 0, 40, 40));
  ElementAt(kClose).MoveTo(QRect(w - 40, 0, 40, 40));
  ElementAt(kTitle).MoveTo(QRect(20, 15, w - 100, 15));
  m_tree->setGeometry(1, 81, w - 2, h - 82);
}

// Painted from back to front: white ground, skin frame, dividing line, controls. Without the form
// image the ground stays plain white.
void CNoteListDlg::DrawDialog(QPainter* dc) {
  dc->fillRect(rect(), Qt::white);
  if (m_form) ::DrawSkinStrip(this, dc, m_form, 490, 310, 55, 160, 10, 50);
  dc->fillRect(QRect(1, 79, width() - 2, 1), QColor(196, 201, 205));
  DrawControls(dc);
}

// The date in the host's time zone, kept in m_strToday so that CheckReminders can tell when the
// day has changed.
QString CNoteListDlg::TodayText() const {
  const QDate today = QDateTime::fromSecsSinceEpoch(m_host.Now(), m_host.TimeZone()).date();
  return QString::asprintf("%d-%02d-%02d", today.year(), today.month(), today.day());
}

// A window already visible is brought back as it was; a hidden one reopens at its least size,
// centred on the primary screen.
void CNoteListDlg::Open() {
  if (isVisible()) {
    RestoreWindow();
    return;
  }
  resize(kLeastSize);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect place(QPoint(), kLeastSize);
    place.moveCenter(screen->availableGeometry().center());
    move(place.topLeft());
  }
  show();
  raise();
  activateWindow();
}

void CNoteListDlg::RestoreWindow() {
  RestoreAndRaise();
  SetMaximizeLook(m_bMaximized);
}

void CNoteListDlg::ScanAlarms() {
  // What fell due by the lists as they were pops first, as the look of every second would
  // have had it; what the scan adds at or before this second is not due any more.
  if (m_bInitialised) PopDueReminders();
  Rescan();
  if (m_bInitialised) ArmNextLook();
}

// Refills m_soon, m_followUps and the tree from one read of the database. It does not touch the
// timer, so callers arm it afterwards.
void CNoteListDlg::Rescan() {
  const std::int64_t now = m_host.Now();
  const QTimeZone zone = m_host.TimeZone();
  m_reminders.Scan(now, zone, !m_bInitialised);
  m_followUps = WithAlarmTimes(m_reminders.FollowUps(), zone);
  RebuildTree();
}

void CNoteListDlg::ArmNextLook() {
  const std::int64_t now = m_host.Now();
  const QTimeZone zone = m_host.TimeZone();
  // The first look of a new day scans again.
  std::int64_t next = QDateTime::fromSecsSinceEpoch(now, zone)
                          .date()
                          .addDays(1)
                          .startOfDay(zone)
                          .toSecsSinceEpoch();
  // Times up to m_lastCheck are skipped; they were handled, and counting them would give a wait of
  // zero again and again. With m_lastCheck and now both 1000 and notes at 990 and 1030, the next
  // look is at 1030, 30 seconds away, unless the day's end or the cap comes first.
  for (const std::vector<TimedNote>* timed : {&m_soon, &m_followUps}) {
    for (const TimedNote& note : *timed)
      if (note.time > m_lastCheck) next = std::min(next, note.time);
  }
  // The cap also bounds how long a changed system clock can go unnoticed, since the timer counts
  // elapsed time and not the time of day.
  m_nextLook = std::min(next, now + kLongestLookWaitS);
  // A time already reached gives 0 and an immediate look. The wait goes to the timer as an int of
  // milliseconds, so the cap must stay below about 24 days.
  m_lookTimer.start(static_cast<int>(std::max<std::int64_t>(m_nextLook - now, 0) * 1000));
}

// Fills the tree from the last scan and takes m_soon from the same groups. Groups from kTomorrow
// on keep their expanded state across the rebuild, while today's group is opened each time.
void CNoteListDlg::RebuildTree() {
  std::array<bool, NoteGroups::kCount> wasExpanded{};
  for (int group = NoteGroups::kTomorrow; group < NoteGroups::kCount; ++group)
    wasExpanded[group] = m_tree->IsExpanded(m_tree->FindGroup(group));
  m_tree->SetRedraw(false);
  m_tree->DeleteAllItems();
  const QTimeZone zone = m_host.TimeZone();
  const auto groups = m_reminders.Grouped(m_host.Now(), zone);
  // Tomorrow's notes belong in m_soon too: a note due at 00:00:00 is still listed under tomorrow
  // when the first look of the new day pops it, before that look rescans.
  m_soon = WithAlarmTimes(groups[NoteGroups::kToday], zone);
  const std::vector<TimedNote> tomorrow = WithAlarmTimes(groups[NoteGroups::kTomorrow], zone);
  m_soon.insert(m_soon.end(), tomorrow.begin(), tomorrow.end());
  for (int group = 0; group < NoteGroups::kCount; ++group) {
    const std::vector<NoteRecord>& notes = groups[static_cast<std::size_t>(group)];
    if (notes.empty()) continue;
    NoteRecord header;
    header.kind = NoteRecord::kGroupHeader;
    // A header's id is its group number, not a database id, so it must not reach DeleteNotes.
    header.id = group;
    const CNoteTreeList::Item item = m_tree->InsertGroupItem(NoteGroups::Text(group), header);
    for (const NoteRecord& note : notes)
      m_tree->InsertChildItem(item, note);
    const bool expand = group == NoteGroups::kToday || wasExpanded[group];
    m_tree->Expand(item, expand);
    m_tree->SetImage(item, expand ? 1 : 0);
  }
  m_tree->SetRedraw(true);
}

// Pops before it rescans, because PopDueReminders works on the lists from before the day changed.
// The timer has run out by now, so without the last call no further look would come.
void CNoteListDlg::CheckReminders() {
  PopDueReminders();
  const QString today = TodayText();
  if (today != m_strToday) {
    m_strToday = today;
    Rescan();
  }
  ArmNextLook();
}

void CNoteListDlg::PopDueReminders() {
  const std::int64_t now = m_host.Now();
  // A clock set back starts the looks again from the new time.
  if (now < m_lastCheck) m_lastCheck = now - 1;
  const std::vector<NoteRecord> due = DueNotes(m_soon, m_lastCheck, now);
  const std::vector<NoteRecord> dueFollowUps = DueNotes(m_followUps, m_lastCheck, now);
  // Moved on before the dialogs open, so that a look or scan started meanwhile does not pop the
  // same notes twice.
  m_lastCheck = now;
  OpenReminders(due, false);
  OpenReminders(dueFollowUps, true);
  // Asks for a rescan one second later; OnTimer ends the timer at its first tick, so it runs once.
  if (!due.empty() || !dueFollowUps.empty()) SetTimer(kScanTimer, 1000);
}

void CNoteListDlg::OpenReminders(const std::vector<NoteRecord>& due, bool followUps) {
  const UserSetup& setup = UserSetup::Instance();
  for (const NoteRecord& note : due) {
    OpenNoteDialog(CNoteDlg::kReminder, note, followUps);
    if (setup.voiceOn == 1) EventSoundPlayer::Current().Play(setup.msgPath, false);
  }
}

void CNoteListDlg::OnTimer(UINT_PTR id) {
  if (id == kScanTimer) {
    KillTimer(kScanTimer);
    ScanAlarms();
  }
  CTenSileDialog::OnTimer(id);
}

// The dialog is not kept here: it destroys itself on closing and reports a saved note through
// kMsgNoteEvent.
void CNoteListDlg::AddNote() {
  setFocus();
  auto* dialog = new CNoteDlg(m_host, CNoteDlg::kAdd, GetSafeHwnd(), this);
  dialog->Create();
}

// SetNote has to come before Create, which builds the dialog around the note. The returned pointer
// is valid only until the dialog closes and destroys itself.
CNoteDlg* CNoteListDlg::OpenNoteDialog(int mode, const NoteRecord& record, bool followUp) {
  auto* dialog = new CNoteDlg(m_host, mode, GetSafeHwnd(), this);
  dialog->SetNote(record, followUp);
  dialog->Create();
  if (mode == CNoteDlg::kReminder) {
    dialog->raise();
    dialog->activateWindow();
  }
  return dialog;
}

LRESULT CNoteListDlg::OnNoteEvent(WPARAM wParam, LPARAM lParam) {
  // Takes ownership of the record, so it is freed on every path, including events that do not use
  // it.
  const std::unique_ptr<NoteRecord> record = kMsgNoteEvent.Take(lParam);
  if (wParam == kNoteEventScan) {
    ScanAlarms();
  } else if (wParam == kNoteEventModify && record) {
    OpenNoteDialog(CNoteDlg::kModify, *record);
  } else if (wParam == kNoteEventDelete && record) {
    if (DeleteNotes(m_reminders.DatabasePath(), {record->id})) ScanAlarms();
  }
  return 0;
}

// Keeps the icon in step with the state: 1 for expanded, 0 for collapsed. A group without children
// has nothing to expand, so only its icon flips.
void CNoteListDlg::ToggleGroup() {
  const CNoteTreeList::Item item = m_tree->GetSelectedItem();
  if (m_tree->HasChildren(item)) {
    const bool expand = !m_tree->IsExpanded(item);
    m_tree->Expand(item, expand);
    m_tree->SetImage(item, expand ? 1 : 0);
  } else if (item.IsGroup()) {
    m_tree->SetImage(item, m_tree->Image(item) == 0 ? 1 : 0);
  }
}

LRESULT CNoteListDlg::OnTreeClick(WPARAM wParam, LPARAM) {
  // wParam carries the sending tree's pointer; messages from another sender are ignored.
  if (wParam != reinterpret_cast<WPARAM>(m_tree)) return 0;
  if (m_tree->GetSelectedItem().IsGroup()) ToggleGroup();
  return 0;
}

LRESULT CNoteListDlg::OnTreeDblClick(WPARAM wParam, LPARAM) {
  if (wParam != reinterpret_cast<WPARAM>(m_tree)) return 0;
  const CNoteTreeList::Item item = m_tree->GetSelectedItem();
  if (m_tree->HasChildren(item)) {
    ToggleGroup();
  } else if (const NoteRecord* record = m_tree->Record(item);
             record && record->kind == NoteRecord::kNote) {
    OpenNoteDialog(CNoteDlg::kView, *record);
  }
  return 0;
}

// The menu acts on the selected item. A group header gets only the delete entry, as there is no
// single note to view or modify.
void CNoteListDlg::OnTreeRightClick() {
  const NoteRecord* record = m_tree->Record(m_tree->GetSelectedItem());
  if (!record) return;
  BCMenu menu(this);
  if (record->kind == NoteRecord::kNote) {
    menu.InsertODMenu(-1, QStringLiteral("查看便签"), 0, kViewNote);
    menu.InsertODMenu(-1, QStringLiteral("添加便签"), 0, kAddNote, 14);
    menu.InsertODMenu(-1, QStringLiteral("修改便签"), 0, kModifyNote);
  }
  menu.InsertODMenu(-1, QStringLiteral("删除便签"), 0, kDeleteNote, 13);
  const QPoint at = QCursor::pos();
  TrackSkinPopupMenu(at.x(), at.y(), this, &menu);
}

// Looks the selection up again when the command arrives, so viewing and modifying do nothing if it
// is no longer a note. Adding needs no selection.
LRESULT CNoteListDlg::OnCommand(WPARAM wParam, LPARAM) {
  const NoteRecord* record = m_tree->Record(m_tree->GetSelectedItem());
  const bool note = record && record->kind == NoteRecord::kNote;
  switch (wParam) {
    case kViewNote:
      if (note) OpenNoteDialog(CNoteDlg::kView, *record);
      break;
    case kAddNote:
      AddNote();
      break;
    case kModifyNote:
      if (note) OpenNoteDialog(CNoteDlg::kModify, *record);
      break;
    case kDeleteNote:
      DeleteSelected();
      break;
    default:
      break;
  }
  return 0;
}

// Deletes one note at once, but a whole group only after the user confirms; any answer other than
// 1 leaves it alone.
void CNoteListDlg::DeleteSelected() {
  const CNoteTreeList::Item item = m_tree->GetSelectedItem();
  const NoteRecord* record = m_tree->Record(item);
  if (!record) return;
  std::vector<std::int32_t> ids;
  if (item.IsGroup()) {
    if (m_host.Ask(this, QStringLiteral("确定删除这一分组的所有便签内容？"),
                   NoteHost::Buttons::kOkCancel) != 1)
      return;
    for (int child = 0; child < m_tree->ChildCount(item); ++child)
      ids.push_back(m_tree->Record({item.group, child})->id);
    // A header with no notes under it has nothing in the database to delete, so just the tree item
    // goes.
    if (ids.empty()) {
      m_tree->DeleteItem(item);
      return;
    }
  } else {
    ids.push_back(record->id);
  }
  // The notes go with their follow-ups; the scan then lists what is left, without the groups
  // that emptied.
  if (!DeleteNotes(m_reminders.DatabasePath(), ids)) {
    m_host.Ask(this, QStringLiteral("删除便签失败！"), NoteHost::Buttons::kOk);
    return;
  }
  ScanAlarms();
}

void CNoteListDlg::ToggleMaximize() {
  if (m_bMaximized) {
    RestorePlacement();
    SetMaximizeLook(false);
  } else {
    MaximizeKeepingPlacement();
    SetMaximizeLook(true);
  }
}

bool CNoteListDlg::OnControlClick(int id) {
  switch (id) {
    case kAdd:
      AddNote();
      break;
    case kMinimize:
      showMinimized();
      break;
    case kMaximize:
      ToggleMaximize();
      break;
    case kClose:
      // Only hides, as Escape and closeEvent do, so reminders keep coming.
      hide();
      break;
    default:
      break;
  }
  return true;
}

// Controls see the input first, so a double click on a button does not also maximize the window.
bool CNoteListDlg::PreTranslateMessage(const InputMessage& msg) {
  if (RouteInputToControls(msg)) return true;
  if (msg.message == WM_KEYDOWN && msg.key == Qt::Key_Escape) {
    hide();
    return true;
  }
  if (msg.message == WM_LBUTTONDBLCLK || msg.message == WM_NCLBUTTONDBLCLK) {
    const QPoint pt = mapFromGlobal(msg.pt);
    // The strip ends 10 pixels before the minimize button: in a window 500 wide that button starts
    // at 380, so x must be below 370.
    if (pt.y() >= 0 && pt.y() < kTitleStripHeight && pt.x() < ElementAt(kMinimize).m_nX - 10) {
      ToggleMaximize();
      return true;
    }
    if (msg.message == WM_NCLBUTTONDBLCLK) return true;
  }
  return CTenSileDialog::PreTranslateMessage(msg);
}

QRect CNoteListDlg::OnSizing(Qt::Edges edges, const QRect& rect) {
  return KeepMinimumSize(edges, rect, kLeastSize);
}

void CNoteListDlg::resizeEvent(QResizeEvent* event) {
  CTenSileDialog::resizeEvent(event);
  // Sizes set during OnInitDialog can arrive before the tree exists, and LayoutControls would then
  // use a null pointer.
  if (!m_bInitialised) return;
  LayoutControls();
  update();
  RememberLastPlacement();
}

// Turns Qt's double click into the client or non-client message that PreTranslateMessage expects,
// chosen by the hit test at the global position.
void CNoteListDlg::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    const QPoint pt = event->globalPosition().toPoint();
    const UINT message = OnNcHitTest(pt) == HTCLIENT ? WM_LBUTTONDBLCLK : WM_NCLBUTTONDBLCLK;
    if (PreTranslateMessage(MouseMessage(message, pt, event->modifiers()))) return;
  }
  CTenSileDialog::mouseDoubleClickEvent(event);
}

void CNoteListDlg::closeEvent(QCloseEvent* event) {
  // Refusing the close keeps the window object, and with it the look timer, alive.
  event->ignore();
  hide();
}
