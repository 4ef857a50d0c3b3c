/*
 * Runs one skinned window in three modes: the list of groups with its search boxes, a group's
 * members, and the choice of a new owner. The model holds rows, order and search state; the dialog
 * copies them into the list with FillList after each change and carries the model's row number in
 * every list item. Links in the group list open a second instance of the same class as a modal
 * child, which gets its group through SetGroup before it runs. m_initialised holds back the resize
 * and column-fitting work until the list is filled.
 */
#include "contactviews/dialogs/SuperAdminDlg.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include "AppGlobals.h"
#include "BCMenu.h"
#include "Colorref.h"
#include "DialogForm.h"
#include "DialogKeys.h"
#include "FormFaces.h"
#include "SkinDraw.h"
#include "SkinFiles.h"
#include "SkinScrollWnd.h"
#include "contactviews/dialogs/PanePrompts.h"
#include "contactviews/dialogs/SuperAdminLayout.h"

namespace {

constexpr COLORREF kFooterCountColour = RGB(220, 0, 0);
constexpr COLORREF kListEdgeColour = RGB(199, 231, 253);
constexpr COLORREF kBoxHotColour = RGB(22, 143, 221);
constexpr COLORREF kLabelColour = RGB(68, 68, 68);
constexpr int kRowHeight = 22;
constexpr int kSortArrowSize = 16;
// Height in pixels of the top strip where a right click opens the system menu and a double click
// toggles maximising.
constexpr int kTitleBand = 30;

// Accepts ASCII digits alone: QChar::isDigit would also let through full-width and other Unicode
// digits. "1a2" gives "12".
QString KeepDigits(const QString& text) {
  QString digits;
  for (const QChar c : text) {
    if (c >= u'0' && c <= u'9') digits.append(c);
  }
  return digits;
}

// sourceY picks the button's band within the shared caption image. It is set after the helper call
// so that this value is the one that stays.
void SetCaptionImage(CExControl& button, const QImage* image, int sourceY) {
  SetCaptionCloseImage(button, image);
  button.m_nSrcY = sourceY;
}

}  // namespace

// The boxes and the list are members as well as Qt children of the dialog. They are destroyed
// before the base class and so leave its child list in time, which keeps Qt from deleting them a
// second time.
CSuperAdminDlg::CSuperAdminDlg(QWidget* parent, int mode, CContactStore& store, Host host)
    : CTenSileDialog(parent),
      m_host(std::move(host)),
      m_store(store),
      m_model(store, mode),
      m_nameBox(this),
      m_numberBox(this),
      m_masterBox(this),
      m_list(this) {
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowMaximizeButtonHint);
  // Modes 1 and 2 keep the other skinned windows disabled while they run.
  m_bDisableOthers = mode != CSuperAdminModel::kGroups;
}

CSuperAdminDlg::~CSuperAdminDlg() {
  // The list's viewport goes with the members, after this object stopped being a window.
  m_list.viewport()->removeEventFilter(this);
}

// The callbacks capture this, so they must not outlive the dialog. PanePrompts::Current() is
// looked up at each call, not when the pair is built.
SuperAdminPrompts CSuperAdminDlg::Prompts() {
  return {[this](const QString& text) { PanePrompts::Current().Notify(this, text, 0); },
          [this](const QString& text) { return PanePrompts::Current().Ask(this, text, 0); }};
}

// The order matters: the columns must exist before FillList, the elements before LoadSkin and
// LayoutControls touch them, and the model must be loaded before it is sorted and shown.
bool CSuperAdminDlg::OnInitDialog() {
  CTenSileDialog::OnInitDialog();
  setWindowTitle(CSuperAdminModel::TitleOf(m_model.Mode()));
  m_pScroll = CSkinScrollWnd::CreateSkinScrollFrame(
      &m_list, LoadSkinImage(QStringLiteral("kiv_scrollbar.gif")), true);
  m_nameBox.setMaxLength(20);
  m_numberBox.setMaxLength(6);
  m_masterBox.setMaxLength(20);
  connect(&m_numberBox, &QLineEdit::textChanged, this, [this] { OnGroupNumberChange(); });
  setMinimumSize(kSuperAdminMinimumSize);
  resize(kSuperAdminMinimumSize);
  // Gives ToggleMaximize a geometry to return to from the start.
  m_normalGeometry = geometry();
  InitListColumns();
  CreateControls();
  LoadSkin();
  SetMaximiseLook(false);
  LayoutControls();
  ShowControlsForMode();
  if (m_model.Mode() == CSuperAdminModel::kGroups) {
    m_model.ReloadGroups();
    m_numberBox.setFocus();
    m_numberBox.selectAll();
  } else {
    // No member is chosen yet; SelectMemberAt enables the button once the model accepts a row.
    SetHandOverEnabled(false);
    m_model.LoadMembers();
  }
  m_model.Sort();
  FillList();
  ShowSortMark();
  m_model.SetInitialised();
  m_initialised = true;
  // The second layout is needed because the first one ran with m_initialised false and skipped
  // fitting the columns.
  LayoutControls();
  return true;
}

void CSuperAdminDlg::InitListColumns() {
  const auto& columns = CSuperAdminModel::Columns(m_model.Mode());
  std::vector<HeaderColumnLimit> limits;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const int column = static_cast<int>(i);
    m_list.AddColumn(QString::fromUtf16(columns[i].heading), column, columns[i].width);
    limits.push_back({column, columns[i].width, true});
  }
  m_list.Header().m_limits = limits;
  // The sort arrows of the icon pack: image 0 shows ascending order, image 1 descending.
  for (const QString& arrow : {QStringLiteral("asc.ico"), QStringLiteral("desc.ico")}) {
    m_list.Header().AddImage(
        ExtractIconImageFromPack(arrow, g_strIconIndexPath, g_strIconDataPath, kSortArrowSize));
  }
  m_list.Header().setSectionsClickable(true);
  connect(&m_list.Header(), &QHeaderView::sectionClicked, this,
          [this](int column) { OnColumnClick(column); });
  m_list.SetRowHeight(kRowHeight);
  m_list.m_clrText = kReportTextColour;
  m_list.SetSingleSelection(true);
  // In the group list, columns 4 to 6 are drawn as links; they are the columns ClickLink acts on,
  // so the two must change together.
  if (m_model.Mode() == CSuperAdminModel::kGroups) {
    for (int column = 4; column <= 6; ++column)
      m_list.AddColourRecord(ReportColourKind::ColumnText, 0, column, kReportLinkColour);
  }
  // Without tracking, moves arrive only while a button is held, and the hand cursor over links
  // would not follow the mouse. The filter sits on the viewport because that is the widget of a Qt
  // item view that receives the mouse events.
  m_list.viewport()->setMouseTracking(true);
  m_list.viewport()->installEventFilter(this);
}

void CSuperAdminDlg::CreateControls() {
  // Each id is also the index into m_elements, so a new entry needs a slot there as well as a
  // place in LayoutControls.
  static const struct {
    int id;
    bool button;
    const char16_t* text;
  } kElements[] = {
      {kClose, true, u""},
      {kReset, true, u"重置"},
      {kFind, true, u"查找"},
      {kTitle, false, u""},
      {kHint, false, u"您可以输入群名称、群号或者群主姓名进行查询"},
      {kNameLabel, false, u"群名称："},
      {kNumberLabel, false, u"群号："},
      {kFooter, false, u""},
      {kMinimise, true, u""},
      {kMaximise, true, u""},
      {kMasterLabel, false, u"群主："},
      {kHandOver, true, u"移交群主权限"},
      {kCloseButton, true, u"关闭"},
  };
  for (const auto& entry : kElements) {
    CExControl& element = m_elements[entry.id];
    element.m_nID = entry.id;
    element.m_nKind = entry.button ? CExControl::kPushButton : CExControl::kLabel;
    element.m_strText = QString::fromUtf16(entry.text);
    element.SetFont(12, 400, false, QStringLiteral("宋体"));
    // Equal normal and hover colours keep a label from changing under the mouse.
    if (!entry.button) element.m_clrText = element.m_clrHover = kLabelColour;
    AddControl(entry.id, &element);
  }
  m_elements[kTitle].m_strText = CSuperAdminModel::TitleOf(m_model.Mode());
  m_elements[kFooter].SetAltFont(12, 600, false, QStringLiteral("宋体"));
}

// Can run again after the start: it sets the maximise picture from the current state, and hands
// the scroll bar a new bitmap only then, since on the first run OnInitDialog has just created it
// with one.
void CSuperAdminDlg::LoadSkin() {
  m_pForm = LoadSkinImage(QStringLiteral("kiv_msgbox_form.gif"), true);
  const QImage* caption = LoadSkinImage(QStringLiteral("V4_4_Btn_1.png"));
  SetCaptionImage(m_elements[kClose], caption, 80);
  SetCaptionImage(m_elements[kMinimise], caption, 0);
  SetCaptionImage(m_elements[kMaximise], caption, 40);
  SetMaximiseLook(m_maximised);
  const QImage* searchButtons = LoadSkinImage(QStringLiteral("V4_4_Btn_2.png"));
  SetPrimaryButtonImage(m_elements[kFind], searchButtons);
  SetPushButtonImage(m_elements[kReset], searchButtons);
  const QImage* buttons = LoadSkinImage(QStringLiteral("V4_4_Btn_3.png"));
  SetPushButtonImage(m_elements[kHandOver], buttons);
  SetPushButtonImage(m_elements[kCloseButton], buttons);
  m_elements[kTitle].m_clrText = m_elements[kTitle].m_clrHover = g_skinColors.qcolor[5];
  if (m_initialised && m_pScroll)
    m_pScroll->SetBarBitmap(LoadSkinImage(QStringLiteral("kiv_scrollbar.gif")));
  update();
}

void CSuperAdminDlg::SetMaximiseLook(bool maximised) {
  // The two looks lie side by side in the caption image: x 0 while maximised, x 120 otherwise.
  m_elements[kMaximise].m_nSrcX = maximised ? 0 : 120;
  m_elements[kMaximise].Invalidate();
}

// Positions every element in every mode, including hidden ones; ShowControlsForMode decides
// separately what is seen.
void CSuperAdminDlg::LayoutControls() {
  const SuperAdminLayout layout = ComputeSuperAdminLayout(m_model.Mode(), size());
  m_elements[kMinimise].MoveTo(layout.minimise);
  m_elements[kMaximise].MoveTo(layout.maximise);
  m_elements[kClose].MoveTo(layout.close);
  m_elements[kTitle].MoveTo(layout.title);
  m_elements[kHint].MoveTo(layout.hint);
  m_elements[kNumberLabel].MoveTo(layout.numberLabel);
  m_elements[kNameLabel].MoveTo(layout.nameLabel);
  m_elements[kMasterLabel].MoveTo(layout.masterLabel);
  m_elements[kFind].MoveTo(layout.find);
  m_elements[kReset].MoveTo(layout.reset);
  m_elements[kFooter].MoveTo(layout.footer);
  m_elements[kHandOver].MoveTo(layout.handOver);
  m_elements[kCloseButton].MoveTo(layout.closeButton);
  m_numberBox.setGeometry(layout.numberBox);
  m_nameBox.setGeometry(layout.nameBox);
  m_masterBox.setGeometry(layout.masterBox);
  m_list.setGeometry(layout.list);
  if (m_initialised) m_list.FitColumnToWidth(m_list.GetColumnCount(), 2);
  update();
}

// The title, maximise and close elements are not touched here, so they stay in all modes. The
// member list shows neither the search controls nor the two bottom buttons.
void CSuperAdminDlg::ShowControlsForMode() {
  const int mode = m_model.Mode();
  const bool groups = mode == CSuperAdminModel::kGroups;
  for (int id : {kReset, kFind, kHint, kNameLabel, kNumberLabel, kFooter, kMinimise, kMasterLabel})
    m_elements[id].SetVisible(groups);
  for (int id : {kHandOver, kCloseButton})
    m_elements[id].SetVisible(mode == CSuperAdminModel::kHandOver);
  for (QWidget* box : {static_cast<QWidget*>(&m_nameBox), static_cast<QWidget*>(&m_numberBox),
                       static_cast<QWidget*>(&m_masterBox)})
    box->setVisible(groups);
}

// Rebuilds all rows from the model's order. Each item's data is its model row, because shown
// positions differ after sorting or searching: with order {2, 0, 1}, the top item carries 2, and a
// click on it must act on model row 2.
void CSuperAdminDlg::FillList() {
  std::vector<CReportListModel::RowValues> rows;
  const std::vector<int>& order = m_model.Order();
  const int columns = static_cast<int>(CSuperAdminModel::Columns(m_model.Mode()).size());
  rows.reserve(order.size());
  for (const int row : order) {
    CReportListModel::RowValues values;
    for (int column = 0; column < columns; ++column)
      values.texts.append(m_model.Cell(row, column));
    values.data = static_cast<std::uintptr_t>(row);
    rows.push_back(std::move(values));
  }
  m_list.Model().ResetRows(std::move(rows));
  m_list.m_strEmptyText = EmptyListText();
  m_list.viewport()->update();
  // The member modes hide the footer, so its count is built for the group list alone.
  if (m_model.Mode() != CSuperAdminModel::kGroups) return;
  CExControl& footer = m_elements[kFooter];
  footer.ClearItems();
  footer.AddItem(QStringLiteral("共 "), 0, 1);
  footer.AddNumberItem(m_model.RowCount(), kFooterCountColour, 2);
  footer.AddItem(QStringLiteral(" 条记录"), 0, 1);
  footer.Invalidate();
}

// Tells an empty search result from an empty group list by the present text of the boxes; white
// space alone does not count as a search.
QString CSuperAdminDlg::EmptyListText() const {
  if (m_model.Mode() != CSuperAdminModel::kGroups) return QStringLiteral("没有成员");
  const bool searched = !m_nameBox.text().trimmed().isEmpty() ||
                        !m_numberBox.text().trimmed().isEmpty() ||
                        !m_masterBox.text().trimmed().isEmpty();
  return searched ? QStringLiteral("没有找到符合条件的群") : QStringLiteral("还没有群");
}

void CSuperAdminDlg::ShowSortMark() {
  m_list.Header().m_nSortColumn = m_model.SortColumn();
  // These values are the indexes of the arrow images, so they depend on the order in which
  // InitListColumns adds them.
  m_list.Header().m_nSortDirection = m_model.SortDescending() ? 1 : 0;
  m_list.Header().viewport()->update();
}

void CSuperAdminDlg::OnColumnClick(int column) {
  // When the model declines the click, the order is unchanged and neither list nor arrow is
  // redrawn.
  if (!m_model.ClickColumn(column)) return;
  FillList();
  ShowSortMark();
}

void CSuperAdminDlg::OnGroupNumberChange() {
  const QString text = m_numberBox.text();
  const QString digits = KeepDigits(text);
  // This return also ends the recursion: setText below emits textChanged and enters this method
  // again, now with digits only. Pasting "12a" sets "12" in the first pass, the nested pass stops
  // here, and the cursor then goes to position 2.
  if (digits == text) return;
  m_numberBox.setText(digits);
  m_numberBox.setCursorPosition(static_cast<int>(digits.size()));
}

void CSuperAdminDlg::Search() {
  m_model.SearchGroups(m_nameBox.text(), m_numberBox.text(), m_masterBox.text());
  FillList();
}

// The boxes are emptied before FillList because EmptyListText reads them; leftover text would make
// an empty list look like a failed search.
void CSuperAdminDlg::ReloadGroups() {
  if (m_model.Mode() != CSuperAdminModel::kGroups) return;
  m_nameBox.clear();
  m_numberBox.clear();
  m_masterBox.clear();
  m_model.ReloadGroups();
  FillList();
}

// Must come before OnInitDialog, which loads the members. ClickLink passes the address of its own
// model's groups, and these outlive the modal child.
void CSuperAdminDlg::SetGroup(const PublicGroupInfo& group,
                              const std::vector<PublicGroupInfo>* openerGroups) {
  m_model.SetGroup(group, openerGroups);
}

// The member modes run as a local object in ClickLink, so they may only end their modal loop. The
// group list deletes itself and therefore has to be created with new. It reports closed first,
// while it still exists, and uses deleteLater because the call comes from its own input handling.
void CSuperAdminDlg::CloseOrHide() {
  if (m_model.Mode() != CSuperAdminModel::kGroups) {
    EndDialogEx();
    return;
  }
  if (m_host.closed) m_host.closed();
  hide();
  deleteLater();
}

void CSuperAdminDlg::RestoreWindow() {
  if (isMinimized()) showNormal();
  // m_maximised is the dialog's own flag, not Qt's window state, so the work area size has to be
  // applied again here.
  if (m_maximised) MaximizeToWorkArea();
  show();
  raise();
  activateWindow();
}

void CSuperAdminDlg::ToggleMaximize() {
  if (m_maximised) {
    setGeometry(m_normalGeometry);
  } else {
    // Saved before the size changes, or the way back would lead to the maximised rectangle.
    m_normalGeometry = geometry();
    MaximizeToWorkArea();
  }
  m_maximised = !m_maximised;
  SetMaximiseLook(m_maximised);
  update();
}

// The third value greys an item: restore is grey only when the window is neither minimised nor
// maximised. Command 0 marks the separator.
std::vector<CSuperAdminDlg::SystemMenuItem> CSuperAdminDlg::SystemMenu() const {
  const bool minimised = isMinimized();
  return {{kScRestore, QStringLiteral("还原(&R)"), !minimised && !m_maximised},
          {kScMinimize, QStringLiteral("最小化(&N)"), minimised},
          {kScMaximize, QStringLiteral("最大化(&X)"), m_maximised},
          {0, {}, false},
          {kScClose, QStringLiteral("关闭(&C)"), false}};
}

void CSuperAdminDlg::OnSystemCommand(UINT command) {
  switch (command) {
    case kScRestore:
      // Being minimised is undone first, so a maximised window that was minimised returns
      // maximised; a second restore then brings the normal size.
      if (isMinimized()) {
        RestoreWindow();
      } else if (m_maximised) {
        ToggleMaximize();
      }
      break;
    case kScMinimize:
      showMinimized();
      break;
    case kScMaximize:
      if (isMinimized()) showNormal();
      if (!m_maximised) ToggleMaximize();
      break;
    case kScClose:
      CloseOrHide();
      break;
    default:
      break;
  }
}

void CSuperAdminDlg::ShowSystemMenu(const QPoint& globalPos) {
  const std::vector<SystemMenuItem> items = SystemMenu();
  // 0 stands for a menu closed without a choice and falls into the default branch of
  // OnSystemCommand. A set m_chooseSystemCommand answers in place of the real menu.
  UINT chosen = 0;
  if (m_chooseSystemCommand) {
    chosen = m_chooseSystemCommand(items);
  } else {
    BCMenu menu(this);
    for (const SystemMenuItem& item : items)
      menu.AppendODMenu(item.text,
                        item.command == 0 ? MF_SEPARATOR
                        : item.greyed     ? MF_GRAYED
                                          : 0,
                        item.command);
    if (QAction* action = menu.exec(globalPos)) chosen = action->data().toUInt();
  }
  OnSystemCommand(chosen);
}

void CSuperAdminDlg::SetHandOverEnabled(bool enabled) {
  CExControl& button = m_elements[kHandOver];
  if (button.m_bEnabled == enabled) return;
  button.m_bEnabled = enabled;
  button.Invalidate();
}

void CSuperAdminDlg::SelectMemberAt(QPoint viewportPoint) {
  const QModelIndex index = m_list.indexAt(viewportPoint);
  // A click below the last row passes -1 to the model; its answer decides whether the hand-over
  // button is enabled.
  const int item = index.isValid() ? static_cast<int>(m_list.GetItemData(index.row())) : -1;
  SetHandOverEnabled(m_model.SelectMemberRow(item));
}

void CSuperAdminDlg::TransferOwner() {
  switch (m_model.TransferOwner(m_host.accountStatus(), Prompts())) {
    case CSuperAdminModel::HandOver::GroupGone:
      EndDialogEx();
      return;
    case CSuperAdminModel::HandOver::ListRefreshed:
    case CSuperAdminModel::HandOver::Done:
      // The rows may have changed, so the list is rebuilt and the button waits for a new choice. A
      // refusal leaves both list and selection as they are.
      FillList();
      SetHandOverEnabled(false);
      return;
    case CSuperAdminModel::HandOver::Refused:
      return;
  }
}

// Column 5 dismisses the group, column 4 opens its members, column 6 the hand-over. shownRow is a
// position in the list and is translated to the model row before use.
void CSuperAdminDlg::ClickLink(int shownRow, int column) {
  if (shownRow < 0 || shownRow >= m_list.GetItemCount()) return;
  const int row = static_cast<int>(m_list.GetItemData(shownRow));
  if (column == 5) {
    if (m_model.DismissGroup(row, m_host.accountStatus(), Prompts(), m_host.dismissThroughPane))
      FillList();
    return;
  }
  if (column != 4 && column != 6) return;
  // The account state is checked before the hand-over window opens, so a refusal is told at once;
  // viewing the members needs no such check.
  if (column == 6) {
    if (const QString refusal = m_model.AccountRefusal(m_host.accountStatus());
        !refusal.isEmpty()) {
      Prompts().tell(refusal);
      return;
    }
  }
  // The child gets no closed callback: in its modes CloseOrHide ends the modal loop and returns
  // before reaching it.
  Host childHost{m_host.accountStatus, m_host.dismissThroughPane, {}};
  CSuperAdminDlg child(this, column == 4 ? CSuperAdminModel::kMembers : CSuperAdminModel::kHandOver,
                       m_store, std::move(childHost));
  child.SetGroup(m_model.Groups()[static_cast<std::size_t>(row)], &m_model.Groups());
  m_childOpen = true;
  if (m_childStarted) {
    // Queued so that it runs inside the child's modal loop. With the child as context object, Qt
    // drops the call if the child is destroyed first, so the captured reference cannot dangle.
    QTimer::singleShot(0, &child, [this, &child] { m_childStarted(child); });
  }
  child.DoModal();
  m_childOpen = false;
  // A changed owner makes the shown rows stale. The reload also empties the search boxes, so the
  // full list returns.
  if (child.Model().OwnerChanged()) ReloadGroups();
}

bool CSuperAdminDlg::OnControlClick(int id) {
  switch (id) {
    case kClose:
    case kCloseButton:
      CloseOrHide();
      break;
    case kReset:
      // With all groups already shown, reset leaves the boxes alone, including text typed but not
      // yet searched for.
      if (!m_model.ShowingAll()) {
        m_nameBox.clear();
        m_numberBox.clear();
        m_masterBox.clear();
        m_model.ResetSearch();
        FillList();
      }
      break;
    case kFind:
      Search();
      break;
    case kMinimise:
      showMinimized();
      break;
    case kMaximise:
      ToggleMaximize();
      break;
    case kHandOver:
      TransferOwner();
      break;
    default:
      break;
  }
  return true;
}

// The order sets the priority: skinned elements first, then the dialog keys, then the title strip.
// A message handled at one stage does not reach the later ones.
bool CSuperAdminDlg::PreTranslateMessage(const InputMessage& msg) {
  if (RouteInputToControls(msg)) return true;
  if (TakeDialogKey(msg, {[this] { CloseOrHide(); }, [this] { Search(); }})) return true;
  if (msg.message == WM_SYSKEYDOWN && msg.key == Qt::Key_Space) {
    ShowSystemMenu(mapToGlobal(QPoint(0, 0)));
    return true;
  }
  if (msg.message == WM_RBUTTONDOWN && mapFromGlobal(msg.pt).y() < kTitleBand) {
    ShowSystemMenu(msg.pt);
    return true;
  }
  if (msg.message == WM_LBUTTONDBLCLK || msg.message == WM_NCLBUTTONDBLCLK) {
    const QPoint local = mapFromGlobal(msg.pt);
    // Double clicks count up to 10 pixels left of the maximise button, so a quick double press on
    // a caption button does not toggle the window. With the button at x 500, x 489 toggles and x
    // 490 does not.
    if (local.y() < kTitleBand && local.x() < m_elements[kMaximise].m_nX - 10) {
      ToggleMaximize();
      return true;
    }
    // Other non-client double clicks are swallowed here and do not reach the base class.
    if (msg.message == WM_NCLBUTTONDBLCLK) return true;
  }
  return CTenSileDialog::PreTranslateMessage(msg);
}

// Watches the list's mouse input without consuming it: after its own work it passes the event to
// the base filter, so selection and scrolling can go on as usual.
bool CSuperAdminDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched != m_list.viewport()) return CTenSileDialog::eventFilter(watched, event);
  const bool groups = m_model.Mode() == CSuperAdminModel::kGroups;
  switch (event->type()) {
    case QEvent::Resize:
      // The viewport takes its width only once the window is shown: column 2 takes the rest.
      if (m_initialised) m_list.FitColumnToWidth(m_list.GetColumnCount(), 2);
      break;
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
      const QPoint point = static_cast<QMouseEvent*>(event)->position().toPoint();
      const QModelIndex index = m_list.indexAt(point);
      if (groups) {
        m_linkUnderCursor =
            index.isValid() && IsOnGroupLink(index.column(), m_list.visualRect(index), point);
        m_list.viewport()->setCursor(m_linkUnderCursor ? Qt::PointingHandCursor : Qt::ArrowCursor);
        // Links act on the release of the left button, with the position tested again at that
        // moment; pressing on a link and letting go elsewhere opens nothing.
        if (event->type() == QEvent::MouseButtonRelease && m_linkUnderCursor &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
          ClickLink(index.row(), index.column());
      } else if (m_model.Mode() == CSuperAdminModel::kHandOver &&
                 event->type() == QEvent::MouseButtonPress) {
        // The filter runs before the list handles the press, so the list's selection is still the
        // old one; the member is found from the point instead.
        SelectMemberAt(point);
      }
      break;
    }
    default:
      break;
  }
  return CTenSileDialog::eventFilter(watched, event);
}

QRect CSuperAdminDlg::OnSizing(Qt::Edges edges, const QRect& rect) {
  return KeepMinimumSize(edges, rect, kSuperAdminMinimumSize);
}

void CSuperAdminDlg::resizeEvent(QResizeEvent* event) {
  CTenSileDialog::resizeEvent(event);
  if (m_initialised) LayoutControls();
}

void CSuperAdminDlg::DrawDialog(QPainter* dc) {
  DrawSkinStrip(this, dc, m_pForm, 490, 310, 55, 160, 10, 50);
  // The two adjustments together give a rectangle one pixel outside the list: x 10 to 209 becomes
  // 9 to 210. The edge belongs outside because the list is a child widget and paints over what
  // lies beneath it.
  const QRect ring = m_list.geometry().adjusted(-2, -2, 1, 1);
  QPen pen(ColorFromRef(kListEdgeColour));
  pen.setWidth(2);
  dc->setPen(pen);
  dc->drawRect(ring.adjusted(1, 1, 0, 0));
  if (m_model.Mode() == CSuperAdminModel::kGroups) {
    for (const CExEdit* box : {&m_numberBox, &m_nameBox, &m_masterBox})
      DrawWindowBorder(box, dc, 1, 1, box->m_bHover ? kBoxHotColour : kListEdgeColour,
                       RGB(255, 255, 255));
  }
  // Drawn last so that the elements lie on top of the background strip.
  DrawControls(dc);
}
