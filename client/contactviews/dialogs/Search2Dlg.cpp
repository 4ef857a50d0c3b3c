/*
 * Runs the search window for people, departments and groups: the model keeps the kind, the results
 * and the page, and the window draws them and turns input into calls on the model. The elements
 * are created once, LoadSkin gives them their images, and RefreshAll fills them from the model
 * after a search, an answer or a change of kind. A group search is answered later, through the
 * registered calls that end in SearchAnswered, while a countdown limits the wait. m_bTyping tells
 * the user's own text in the search box from the placeholder.
 */
#include "contactviews/dialogs/Search2Dlg.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QPainter>

#include <array>
#include <tuple>

#include "AppPaths.h"
#include "AvatarCache.h"
#include "DialogForm.h"
#include "DialogKeys.h"
#include "ExEdit.h"
#include "FormFaces.h"
#include "SkinFiles.h"
#include "TextColours.h"
#include "WndTimerHost.h"
#include "contactviews/dialogs/PaneDialogs.h"
#include "contactviews/panes/ContactPaneHost.h"

namespace {

// OnTimer tells these ids and kCountdownTimer apart, so the three must differ.
constexpr UINT_PTR kHoverTimer = 1;
constexpr UINT_PTR kJoinStateTimer = 3;
const QString kFace = QStringLiteral("宋体");
const QString kTitle = QStringLiteral("提示");
const QString kSignInFirst = QStringLiteral("请先登录再进行操作！");
constexpr COLORREF kTabTextColor = 0x2F2F2F;
// A COLORREF is 0x00BBGGRR: this one is red 0x53, green 0x81, blue 0x14.
constexpr COLORREF kJoinTextColor = 0x148153;
constexpr COLORREF kHoverFill = 0xB7F3FF;
// The grid: first row at y 226, columns 185 wide, rows 83 high.
constexpr int kGridTop = 226;
constexpr int kColumnWidth = 185;
constexpr int kRowHeight = 83;
// A QRect made from two points includes both corners, so this spans x 2 to 560 and y 200 to 460.
// Changes of hover and of the join buttons repaint only this part.
const QRect kGridArea(QPoint(2, 200), QPoint(560, 460));
const QRect kSearchBox(127, 128, 282, 17);

// The parts of a result cell: kind and place in the cell.
struct CellPlan {
  int kind;
  // Offsets from the cell's origin, which is x 185 * column and y 226 + 83 * row.
  int dx, dy, width, height;
};
// The name and the second line reach to 4 pixels before the cell's hover edge (c + 184), so a
// longer name is cut only where the cell ends.
constexpr int kCellTextWidth = 111;
// The index in this table is the part number of a cell. Parts 3 and 5 share one place, where the
// add-friend and the join button lie; FindCellVisibleParts decides for a person or a group which
// parts show.
constexpr std::array<CellPlan, 6> kCellPlans = {{
    {CExControl::kPicture, 10, 0, 50, 50},
    {CExControl::kLink, 69, 0, kCellTextWidth, 16},
    {CExControl::kLabel, 69, 14, kCellTextWidth, 16},
    {CExControl::kPushButton, 69, 30, 60, 21},
    {CExControl::kPushButton, 129, 30, 32, 21},
    {CExControl::kPushButton, 69, 30, 60, 21},
}};

void SetRuns(CExControl& element, const std::vector<FindTextRun>& runs) {
  // AddItem appends, so without clearing, the texts of a new page would follow those of the page
  // before.
  element.m_strText.clear();
  element.m_items.clear();
  for (const FindTextRun& run : runs)
    element.AddItem(run.text, run.color, run.font);
  element.Invalidate();
}

// New texts for a part of a result cell. A link narrows to the texts it drew, so it first
// takes its planned width again: a longer name on the next page is not cut to the width of the
// name the cell showed before.
void SetCellRuns(CExControl& element, int part, const std::vector<FindTextRun>& runs) {
  const CellPlan& plan = kCellPlans[static_cast<std::size_t>(part)];
  element.MoveTo(QRect(element.m_nX, element.m_nY, plan.width, plan.height));
  SetRuns(element, runs);
}

}  // namespace

// Without a countdown host the window makes a timer host of its own. A host handed in is only
// pointed to and must live as long as the window uses it.
CSearch2Dlg::CSearch2Dlg(CContactStore& store, ContactPaneHost& host, PaneDialogs& dialogs,
                         TimerHost* countdown)
    : CExDialog(nullptr),
      m_host(host),
      m_dialogs(dialogs),
      m_ownTimers(countdown ? nullptr : std::make_unique<WndTimerHost>(*this)),
      m_countdown(countdown ? countdown : m_ownTimers.get()),
      m_model(store) {
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  // Search answers reach this window from here on, until the destructor withdraws it or another
  // window registers.
  GroupSearchDialogCalls::Register(this);
  FriendSearchDialogCalls::Register(this);
}

CSearch2Dlg::~CSearch2Dlg() {
  // The runner is given back first, then the subscription ends; its callback holds this window and
  // must not be called once the window is gone.
  ShowSpinner(false);
  if (m_spinner) m_spinner->Unsubscribe(m_nSpinnerToken);
  // A window registered later keeps its place; only this window's own registration is withdrawn.
  if (&GroupSearchDialogCalls::Current() == this) GroupSearchDialogCalls::Register(nullptr);
  if (&FriendSearchDialogCalls::Current() == this) FriendSearchDialogCalls::Register(nullptr);
}

// Ids below kFirstCell index m_frame directly. From there on each cell takes six ids in a row, so
// kFirstCell + 14 is part 2 of cell 2. The id must be one that CreateElements or CreateRowElements
// has given out.
CExControl& CSearch2Dlg::ElementAt(int id) {
  if (id >= kFirstCell) {
    const int cell = (id - kFirstCell) / 6;
    return m_rows[static_cast<std::size_t>(cell)][static_cast<std::size_t>((id - kFirstCell) % 6)];
  }
  return m_frame[static_cast<std::size_t>(id)];
}

// The area that reacts to the mouse and takes the hover fill. Cell 4 is column 1, row 1, so c is
// 185 and a is 309, and the area runs from (189, 303) to (369, 366), both corners included.
QRect CSearch2Dlg::CellRect(int cell) {
  const int c = kColumnWidth * (cell % 3);
  const int a = kGridTop + kRowHeight * (cell / 3);
  return QRect(QPoint(c + 4, a - 6), QPoint(c + 184, a + 57));
}

bool CSearch2Dlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  setWindowTitle(QStringLiteral("查找"));
  setFixedSize(kWidth, kHeight);
  CreateElements();
  CreateRowElements();
  m_editSearch = new CExEdit(this);
  m_editSearch->setGeometry(kSearchBox);
  m_editSearch->setFrame(false);
  m_editSearch->setMaxLength(20);
  m_editSearch->installEventFilter(this);
  // Needs the elements in place already, since it sets images on them and reads the places of the
  // tabs.
  LoadSkin();
  UpdateKindLabel();
  m_editSearch->setText(Placeholder());
  // Runs the step for leaving the box, which sets the text colour and keeps the placeholder from
  // counting as typed text.
  OnKillFocusSearch();
  RefreshAll();
  SetTimer(kHoverTimer, 100);
  SetTimer(kJoinStateTimer, 100);
  // The placeholder shows until the user clicks into the box or types.
  RestoreFocus();
  return false;
}

void CSearch2Dlg::CreateElements() {
  struct Plan {
    int id;
    int kind;
    QRect place;
    int fontHeight;  // 0: the element keeps the default font
  };
  const int cw = kWidth;
  // Elements at the right edge are placed from the window's width. The three tabs meet without a
  // gap: x 1 to 189, 190 to 379 and 380 to 568.
  const Plan plans[] = {
      {kClose, CExControl::kPushButton, QRect(cw - 40, 0, 40, 40), 0},
      {kMinimise, CExControl::kPushButton, QRect(cw - 80, 0, 40, 40), 0},
      {kSearch, CExControl::kPushButton, QRect(420, 117, 80, 34), 12},
      {kCaption, CExControl::kLabel, QRect(20, 15, 210, 15), 12},
      {kPersonTab, CExControl::kPushButton, QRect(1, 40, 189, 50), 14},
      {kKindLabel, CExControl::kLabel, QRect(53, 126, 60, 21), 14},
      {kDepartmentTab, CExControl::kPushButton, QRect(190, 40, 190, 50), 14},
      {kResultCaption, CExControl::kLabel, QRect(20, 185, 200, 16), 12},
      {kPageText, CExControl::kLabel, QRect(cw - 275, 185, 190, 16), 12},
      {kPrevious, CExControl::kPushButton, QRect(cw - 82, 181, 30, 19), 0},
      {kNext, CExControl::kPushButton, QRect(cw - 50, 181, 30, 19), 0},
      {kStatus, CExControl::kLabel, QRect(141, 315, 300, 16), 12},
      {kGroupTab, CExControl::kPushButton, QRect(380, 40, 189, 50), 14},
  };
  for (const Plan& plan : plans) {
    // The id doubles as the index into m_frame, so a new element needs an id within that array.
    CExControl& element = m_frame[static_cast<std::size_t>(plan.id)];
    element.m_nKind = plan.kind;
    element.m_nID = plan.id;
    element.MoveTo(plan.place);
    if (plan.fontHeight > 0) {
      element.SetFont(plan.fontHeight, 400, false, kFace);
      element.SetAltFont(plan.fontHeight, 700, false, kFace);
    }
    AddControl(plan.id, &element);
  }
  m_frame[kSearch].SetText(QStringLiteral("查找"));
  m_frame[kCaption].SetText(QStringLiteral("查找"));
  const std::pair<int, const char16_t*> tabs[] = {
      {kPersonTab, u"找人"}, {kDepartmentTab, u"找部门"}, {kGroupTab, u"找群"}};
  for (const auto& [id, text] : tabs) {
    CExControl& tab = m_frame[static_cast<std::size_t>(id)];
    tab.SetTextValue(QString::fromUtf16(text), kTabTextColor);
    // The text keeps its colour under the mouse; only the image frame set in LoadSkin changes.
    tab.m_clrHover = tab.m_clrPressed = kTabTextColor;
    tab.m_bAlignCenter = true;
    tab.SetCheck(id == kPersonTab);
  }
  m_frame[kStatus].SetVisible(false);
}

void CSearch2Dlg::CreateRowElements() {
  for (int cell = 0; cell < kFindCellsPerPage; ++cell) {
    const int c = kColumnWidth * (cell % 3);
    const int a = kGridTop + kRowHeight * (cell / 3);
    for (int part = 0; part < 6; ++part) {
      CExControl& element = m_rows[static_cast<std::size_t>(cell)][static_cast<std::size_t>(part)];
      const CellPlan& plan = kCellPlans[static_cast<std::size_t>(part)];
      element.m_nKind = plan.kind;
      // OnControlClick and ElementAt divide this id back into cell and part, so the three must use
      // the same numbering.
      element.m_nID = CellElement(cell, part);
      element.MoveTo(QRect(c + plan.dx, a + plan.dy, plan.width, plan.height));
      element.SetFont(12, 400, false, kFace);
      element.SetAltFont(12, 400, false, kFace);
      // Cells stay hidden until ShowResultPage has a result for them.
      element.m_bVisible = false;
      AddControl(element.m_nID, &element);
    }
    CExControl& join = m_rows[static_cast<std::size_t>(cell)][kJoin];
    join.SetTextValue(QStringLiteral("加入"), kJoinTextColor);
    join.m_clrHover = join.m_clrPressed = kJoinTextColor;
    join.m_bAlignCenter = true;
    m_rows[static_cast<std::size_t>(cell)][kPicture].m_bHandCursor = true;
    m_rows[static_cast<std::size_t>(cell)][kName].m_bHandCursor = true;
  }
}

void CSearch2Dlg::LoadSkin() {
  m_pFormImage = LoadSkinImage(QStringLiteral("kiv_msgbox_form.gif"), true);
  const QImage* captionButtons = LoadSkinImage(QStringLiteral("V4_4_Btn_1.png"));
  SetCaptionCloseImage(m_frame[kClose], captionButtons);
  CExControl& minimise = m_frame[kMinimise];
  minimise.m_pImage = captionButtons;
  minimise.m_nFrameCount = 3;
  minimise.m_nFrameWidth = minimise.m_nFrameHeight = 40;
  minimise.m_nSrcX = minimise.m_nSrcY = 0;
  SetPrimaryButtonImage(m_frame[kSearch], LoadSkinImage(QStringLiteral("search_btn2.gif")));
  m_frame[kSearch].m_clrText = m_frame[kSearch].m_clrHover = RGB(255, 255, 255);
  m_frame[kCaption].m_clrText = m_frame[kCaption].m_clrHover = g_skinColors.qcolor[5];
  const QImage* tabs = LoadSkinImage(QStringLiteral("search_btn4.gif"));
  for (int id : {kPersonTab, kDepartmentTab, kGroupTab}) {
    CExControl& tab = m_frame[static_cast<std::size_t>(id)];
    // The place is kept and set again after SetImage, so a tab has its planned size whatever the
    // size of the image frames.
    const QRect place = tab.ClientRect();
    tab.SetImage(tabs, 2);
    tab.MoveTo(place);
    // Two frames: normal, and chosen (also the hovered look).
    tab.m_nHoverFrame = tab.m_nPressedFrame = 1;
    tab.m_nDisabledFrame = 0;
  }
  const QImage* pages = LoadSkinImage(QStringLiteral("search_btn1.gif"));
  for (int id : {kPrevious, kNext}) {
    CExControl& button = m_frame[static_cast<std::size_t>(id)];
    button.m_pImage = pages;
    button.m_nFrameCount = 4;
    button.m_nFrameWidth = 30;
    button.m_nFrameHeight = 19;
    // Both arrows come from one image: the row for the previous page at the top, the one for the
    // next page 19 pixels lower.
    button.m_nSrcY = id == kPrevious ? 0 : 19;
  }
  const QImage* rowButtons = LoadSkinImage(QStringLiteral("search_btn5.gif"));
  // Part, top edge and frame width of each button in the shared image. The rows are 21 pixels
  // high, hence the tops 0, 21 and 42.
  const std::tuple<int, int, int> bands[] = {
      {kJoin, 0, 60}, {kAddFriend, 21, 60}, {kSendMessage, 42, 32}};
  for (auto& row : m_rows) {
    for (const auto& [part, y, frameWidth] : bands) {
      CExControl& button = row[static_cast<std::size_t>(part)];
      button.m_pImage = rowButtons;
      button.m_nFrameCount = 4;
      button.m_nFrameWidth = frameWidth;
      button.m_nFrameHeight = 21;
      button.m_nSrcY = y;
    }
  }
  m_pCircleImage = LoadSkinImage(QStringLiteral("V4_4_CircleBack_6.png"));
  // Loaded once; a further LoadSkin keeps the picture it has.
  if (!m_pHintImage) {
    m_pHintImage = LoadSkinImage(AppPaths::ProgramPath(QStringLiteral("skin/other/code_hint.png")),
                                 false, true);
  }
  // Brought to the 50 by 50 of a cell's picture here, so ShowResultPage can give the same image to
  // each group cell without scaling it again.
  m_groupPicture = QImage(AppPaths::ProgramPath(QStringLiteral("skin/other/publicgroup2.jpg")))
                       .scaled(50, 50, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  update();
}

const QString& CSearch2Dlg::Placeholder() const {
  return FindKindFaces()[static_cast<std::size_t>(m_model.Kind())].placeholder;
}

void CSearch2Dlg::UpdateKindLabel() {
  m_frame[kKindLabel].SetText(FindKindFaces()[static_cast<std::size_t>(m_model.Kind())].label);
}

void CSearch2Dlg::OnSetFocusSearch() {
  // Typed text stays for further editing; only the placeholder gives way to the cursor.
  if (m_bTyping) return;
  m_editSearch->clear();
  UpdateSearchBoxColour();
  update();
}

// Settles what the box holds: text of the user, or nothing, in which case the placeholder returns.
// SwitchKind and OnInitDialog call it too, without a focus change.
void CSearch2Dlg::OnKillFocusSearch() {
  QString text = m_editSearch->text();
  // The placeholder counts as empty only while m_bTyping is false. A user who typed those very
  // words has the flag set and keeps them.
  if (!m_bTyping && text == Placeholder()) text.clear();
  m_bTyping = !text.isEmpty();
  if (!m_bTyping) m_editSearch->setText(Placeholder());
  UpdateSearchBoxColour();
  update();
}

void CSearch2Dlg::UpdateSearchBoxColour() {
  QPalette palette = m_editSearch->palette();
  // An empty box with the focus is dark too, so the first character typed does not appear in the
  // hint colour.
  const bool dark = m_bTyping || m_editSearch->hasFocus();
  palette.setColor(QPalette::Text, dark ? Qt::black : ColorFromRef(kHintTextColor));
  m_editSearch->setPalette(palette);
}

void CSearch2Dlg::StartSearch() {
  const QString text = m_editSearch->text();
  // The box's text may be the placeholder, so the model is told through m_bTyping whether the user
  // wrote it.
  switch (m_model.StartSearch(text, m_bTyping)) {
    case CSearch2Model::StartOutcome::kNothing:
      return;
    case CSearch2Model::StartOutcome::kSignInFirst:
      m_dialogs.Tell(kSignInFirst, kTitle);
      return;
    case CSearch2Model::StartOutcome::kGroupSearch:
      // The groups arrive later, so the timer starts and the refresh below shows the state of
      // waiting. For kSearched the refresh alone is enough.
      StartCountdown();
      break;
    case CSearch2Model::StartOutcome::kSearched:
      break;
  }
  RefreshAll();
}

void CSearch2Dlg::StartCountdown() {
  m_countdown->SetTimer(kCountdownTimer, 1000);
}

// The model counts and decides; the window only runs the timer. Both stop outcomes end it, and
// kStopAndRefresh also shows the model's new state.
void CSearch2Dlg::CountdownTick() {
  switch (m_model.CountdownTick()) {
    case CSearch2Model::Tick::kContinue:
      return;
    case CSearch2Model::Tick::kStop:
      m_countdown->KillTimer(kCountdownTimer);
      return;
    case CSearch2Model::Tick::kStopAndRefresh:
      m_countdown->KillTimer(kCountdownTimer);
      RefreshAll();
      return;
  }
}

void CSearch2Dlg::SwitchKind(int kind) {
  // When the model refuses the switch, the tabs, label and box stay as they are.
  if (!m_model.SwitchKind(kind)) return;
  for (int id : {kPersonTab, kDepartmentTab, kGroupTab}) {
    m_frame[static_cast<std::size_t>(id)].SetCheck(
        id == FindKindFaces()[static_cast<std::size_t>(kind)].tabId);
  }
  UpdateKindLabel();
  // The box still holds the former kind's placeholder. Left there, it would differ from the new
  // one, and OnKillFocusSearch would take it for typed text.
  if (!m_bTyping) m_editSearch->clear();
  OnKillFocusSearch();
  RefreshAll();
}

void CSearch2Dlg::ShowResultPage() {
  // The placeholder is no keyword, so the model gets an empty text in its stead.
  m_cells = m_model.PageCells(m_bTyping ? m_editSearch->text() : QString());
  // The elements are reused from page to page. Hiding all of them first keeps old results from
  // showing behind a shorter page, and resetting the tips keeps a group's tip off a person's cell.
  for (auto& row : m_rows) {
    for (CExControl& element : row)
      element.m_bVisible = false;
    row[kPicture].SetTipText(QStringLiteral("查看用户资料"));
    row[kName].SetTipText(QStringLiteral("查看用户资料"));
  }
  const bool signedIn = m_model.SignedIn();
  // Result i goes into row i of elements, so the model must not return more than kFindCellsPerPage
  // cells.
  for (std::size_t i = 0; i < m_cells.size(); ++i) {
    const FindCell& cell = m_cells[i];
    auto& row = m_rows[i];
    row[kPicture].SetGdiObject(cell.group ? m_groupPicture : AvatarPicture(cell.id, cell.avatar));
    row[kPicture].m_nFrameWidth = row[kPicture].m_nFrameHeight = 50;
    SetCellRuns(row[kName], kName, cell.name);
    SetCellRuns(row[kSecondLine], kSecondLine, cell.secondLine);
    const std::array<bool, 6> shown = FindCellVisibleParts(cell.group);
    for (std::size_t part = 0; part < shown.size(); ++part)
      row[part].m_bVisible = shown[part];
    if (cell.group) {
      row[kPicture].SetTipText(QStringLiteral("查看群资料"));
      row[kName].SetTipText(QStringLiteral("查看群资料"));
      // The timer for the join state keeps this current when the user signs in or out while the
      // results stand.
      row[kJoin].m_bEnabled = signedIn;
    } else {
      row[kAddFriend].m_bEnabled = cell.canAddFriend;
    }
  }
  update();
}

QImage CSearch2Dlg::AvatarPicture(std::int32_t id, std::int32_t avatar) const {
  const QImage picture = AvatarCache::Instance().PictureOrBuiltIn(id, avatar);
  // A null picture is passed on as it is, since there is nothing to scale.
  return picture.isNull() ? picture
                          : picture.scaled(50, 50, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void CSearch2Dlg::RefreshAll() {
  ShowResultPage();
  UpdateResultCaption();
  UpdatePageButtons();
  UpdateStatusLine();
  UpdatePageText();
  update();
}

void CSearch2Dlg::UpdateResultCaption() {
  CExControl& caption = m_frame[kResultCaption];
  // The keyword is the one the model keeps for this kind, not the text now in the box, which the
  // user may have edited since.
  SetRuns(caption, FindCaptionRuns(m_model.KindKeyword(m_model.Kind())));
  caption.m_bVisible = true;
}

void CSearch2Dlg::UpdatePageButtons() {
  const FindPageButtons buttons = m_model.PageButtons();
  m_frame[kPrevious].m_bEnabled = buttons.previous;
  m_frame[kNext].m_bEnabled = buttons.next;
}

void CSearch2Dlg::UpdateStatusLine() {
  const FindStatusLine status = m_model.StatusLine();
  CExControl& line = m_frame[kStatus];
  line.m_bVisible = status.visible;
  // Comes before the early return, so a status line that disappears also stops the animation.
  ShowSpinner(status.visible && status.waiting);
  if (!status.visible) return;
  line.SetText(status.text);
  line.MoveTo(QRect(status.x, 315, 0, 0));
}

// Keeps AddRunner and RemoveRunner in pairs: a call that does not change m_bSpinning does nothing.
// The animation is fetched and subscribed to at the first start, and the subscription then lasts
// until the destructor.
void CSearch2Dlg::ShowSpinner(bool on) {
  if (on == m_bSpinning) return;
  if (on && !m_spinner) {
    m_spinner = SharedAnimation::ForFile(AppPaths::ProgramPath(QStringLiteral("skin/loader.gif")));
    m_nSpinnerToken = m_spinner->Subscribe([this] {
      // The position is asked for at each frame, because it belongs to the current status line and
      // can move with it.
      const FindStatusLine status = m_model.StatusLine();
      update(QRect(status.hintX, 310, 24, 24));
    });
  }
  m_bSpinning = on;
  if (on) {
    m_spinner->AddRunner();
  } else if (m_spinner) {
    m_spinner->RemoveRunner();
  }
}

void CSearch2Dlg::UpdatePageText() {
  SetRuns(m_frame[kPageText], FindPageTextRuns(m_model.Page(), m_model.Pages()));
}

void CSearch2Dlg::MovePage(int delta) {
  // After a move only the cells, the page text and the arrows are renewed; the caption and the
  // status line are left alone.
  if (!m_model.MovePage(delta)) return;
  ShowResultPage();
  UpdatePageText();
  UpdatePageButtons();
  update();
}

void CSearch2Dlg::SetHover(int cell) {
  // Mouse moves and the hover timer call this often, so only a real change repaints the grid. -1
  // stands for no cell.
  if (cell == m_nHoverCell) return;
  m_nHoverCell = cell;
  update(kGridArea);
}

bool CSearch2Dlg::OnControlClick(int id) {
  switch (id) {
    case kClose:
      close();
      break;
    case kMinimise:
      showMinimized();
      break;
    case kSearch:
      StartSearch();
      break;
    case kPersonTab:
      SwitchKind(0);
      break;
    case kDepartmentTab:
      SwitchKind(1);
      break;
    case kGroupTab:
      SwitchKind(2);
      break;
    case kPrevious:
      MovePage(-1);
      break;
    case kNext:
      MovePage(1);
      break;
    default:
      // The cell ids form one run of 6 * kFindCellsPerPage: kFirstCell + 9 is part 3 of cell 1.
      if (id >= kFirstCell && id < kFirstCell + 6 * kFindCellsPerPage)
        OnCellAction((id - kFirstCell) / 6, (id - kFirstCell) % 6);
      break;
  }
  return true;
}

void CSearch2Dlg::OnCellAction(int cellIndex, int part) {
  // A page may have fewer results than there are cells; a click on a cell without one does
  // nothing.
  if (cellIndex < 0 || static_cast<std::size_t>(cellIndex) >= m_cells.size()) return;
  const FindCell& cell = m_cells[static_cast<std::size_t>(cellIndex)];
  switch (part) {
    case kPicture:
    case kName:
      // For a person the id is the contact's, for a group it is the group's sid. The group is
      // looked up again because m_cells dates from the last ShowResultPage and the model's list
      // may have been cleared since; then nothing opens.
      if (!cell.group) {
        m_host.ShowContactCard(cell.id);
      } else if (const GroupApplyInfo* group =
                     m_model.FindGroup(static_cast<std::uint32_t>(cell.id))) {
        m_host.ShowFoundGroup(*group);
      }
      break;
    case kAddFriend:
      if (m_model.AddFriend(cell.id) == CSearch2Model::AddFriendOutcome::kSignInFirst)
        m_dialogs.Tell(kSignInFirst, kTitle);
      break;
    case kSendMessage:
      m_host.OpenChatWindow(cell.id, false);
      break;
    case kJoin:
      JoinGroup(static_cast<std::uint32_t>(cell.id));
      break;
    default:
      break;
  }
}

void CSearch2Dlg::JoinGroup(std::uint32_t sid) {
  // Used only for the outcomes kJoinDialog and kJoinAtOnce, which rely on the model knowing the
  // group.
  const GroupApplyInfo* group = m_model.FindGroup(sid);
  switch (m_model.JoinGroup(sid)) {
    case CSearch2Model::JoinOutcome::kJoinDialog:
      m_host.OpenJoinGroupDialog(*group);
      break;
    case CSearch2Model::JoinOutcome::kNobody:
      m_dialogs.Tell(QStringLiteral("该群拒绝任何人的加入。"), kTitle);
      break;
    case CSearch2Model::JoinOutcome::kJoinAtOnce:
      // The join is noted with the group's name before the request leaves, so the name is there by
      // the time an answer can come.
      m_host.RememberGroupJoin(sid, group->name);
      m_model.SendJoinRequest(sid);
      break;
    case CSearch2Model::JoinOutcome::kNothing:
      break;
  }
}

bool CSearch2Dlg::PreTranslateMessage(const InputMessage& msg) {
  if (msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE) {
    // The message carries a screen position; the cells are in window coordinates.
    const QPoint pt = mapFromGlobal(msg.pt);
    int hovered = -1;
    for (int cell = 0; cell < kFindCellsPerPage && hovered < 0; ++cell) {
      // A visible picture marks a cell that holds a result, so empty cells get no hover.
      if (m_rows[static_cast<std::size_t>(cell)][kPicture].m_bVisible &&
          CellRect(cell).contains(pt))
        hovered = cell;
    }
    SetHover(hovered);
  }
  if ((msg.message == WM_LBUTTONDOWN || msg.message == WM_NCLBUTTONDOWN) &&
      !kSearchBox.contains(mapFromGlobal(msg.pt))) {
    // A press outside the search field takes the focus back from it, so that an empty box can show
    // its placeholder again.
    RestoreFocus();
  }
  // Pictures are not buttons of the element map: a click on a result's picture is seen here.
  if (msg.message == WM_LBUTTONUP || msg.message == WM_NCLBUTTONUP) {
    const QPoint pt = mapFromGlobal(msg.pt);
    for (int cell = 0; cell < kFindCellsPerPage; ++cell) {
      const CExControl& picture = m_rows[static_cast<std::size_t>(cell)][kPicture];
      // The message is not used up here and still goes through the routing below.
      if (picture.m_bVisible && picture.ClientRect().contains(pt)) OnCellAction(cell, kPicture);
    }
  }
  // The elements come first; only what they leave over can close the window or start a search as a
  // dialog key.
  if (RouteInputToControls(msg)) return true;
  if (TakeDialogKey(msg, {[this] { close(); }, [this] { StartSearch(); }})) return true;
  return CExDialog::PreTranslateMessage(msg);
}

bool CSearch2Dlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_editSearch) {
    switch (event->type()) {
      case QEvent::FocusIn:
        OnSetFocusSearch();
        break;
      case QEvent::FocusOut:
        OnKillFocusSearch();
        break;
      case QEvent::MouseButtonPress:
        // Covers a press that arrives before the box has the focus, when OnSetFocusSearch has not
        // cleared the placeholder yet.
        if (!m_editSearch->hasFocus() && !m_bTyping) {
          m_editSearch->clear();
          m_bTyping = true;
          UpdateSearchBoxColour();
        }
        break;
      case QEvent::KeyPress:
        // Typing over the placeholder replaces it.
        if (!m_bTyping && !static_cast<QKeyEvent*>(event)->text().isEmpty() &&
            static_cast<QKeyEvent*>(event)->text().at(0).isPrint()) {
          // The filter runs before the box handles the key, so the character lands in an empty
          // box. Keys without a printable character, such as the arrows or Backspace, do not get
          // here.
          m_editSearch->clear();
          m_bTyping = true;
          UpdateSearchBoxColour();
        }
        break;
      default:
        break;
    }
  }
  return CExDialog::eventFilter(watched, event);
}

void CSearch2Dlg::OnTimer(UINT_PTR id) {
  if (id == kHoverTimer) {
    // The window is brought forward at the first tick, once, after its opening has finished.
    if (m_bFirstShow) {
      m_bFirstShow = false;
      BringForward();
    }
    if (m_nHoverCell >= 0) {
      // A mouse that leaves the window sends it no further moves, so the hover is dropped by
      // asking what lies under the cursor.
      const QWidget* under = QApplication::widgetAt(QCursor::pos());
      if (under == nullptr || under->window() != this) SetHover(-1);
    }
  } else if (id == static_cast<UINT_PTR>(kCountdownTimer)) {
    CountdownTick();
  } else if (id == kJoinStateTimer && m_model.Kind() == 2) {
    // Signing in or out while group results are shown changes whether joining is possible. The
    // buttons follow at each tick, but the grid is repainted only when one of them really changed.
    const bool signedIn = m_model.SignedIn();
    bool changed = false;
    for (auto& row : m_rows) {
      changed = changed || row[kJoin].m_bEnabled != signedIn;
      row[kJoin].m_bEnabled = signedIn;
    }
    if (changed) update(kGridArea);
  }
  CExDialog::OnTimer(id);
}

void CSearch2Dlg::BringForward() {
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
}

void CSearch2Dlg::OnCancel() {
  CExDialog::OnCancel();
  // The window deletes itself, so it must be created with new. The deletion waits for the event
  // loop, because this call can come from within one of the window's own handlers.
  deleteLater();
}

// Paints from back to front: form, bands, the box's border and the hover fill, then the elements,
// and last what lies on top of them.
void CSearch2Dlg::DrawDialog(QPainter* dc) {
  const int cw = kWidth;
  DrawDialogForm(*this, dc, m_pFormImage, false);
  dc->fillRect(QRect(QPoint(1, 40), QPoint(cw - 2, 86)), ColorFromRef(0xF2F2F2));
  dc->fillRect(QRect(QPoint(1, 176), QPoint(cw - 2, 205)), ColorFromRef(0xF3F0EB));
  const COLORREF border =
      m_editSearch->hasFocus() ? g_skinColors.qcolor[21] : RGB(0xCF, 0xCF, 0xCF);
  DrawWindowBorder(m_editSearch, dc, 8, 7, 8, 7, border, RGB(255, 255, 255));
  // Filled before the elements are drawn, or it would cover the cell's picture and texts.
  if (m_nHoverCell >= 0) dc->fillRect(CellRect(m_nHoverCell), ColorFromRef(kHoverFill));
  DrawControls(dc);
  if (m_pCircleImage) {
    for (int cell = 0; cell < kFindCellsPerPage; ++cell) {
      const CExControl& picture = m_rows[static_cast<std::size_t>(cell)][kPicture];
      if (!picture.m_bVisible) continue;
      // Laid over the picture after DrawControls has drawn it; the hovered cell takes the part of
      // the image at x 100 instead of x 0.
      dc->drawImage(QRect(picture.m_nX, picture.m_nY, 50, 50), *m_pCircleImage,
                    QRect(cell == m_nHoverCell ? 100 : 0, 0, 50, 50));
    }
  }
  const FindStatusLine status = m_model.StatusLine();
  if (status.visible && status.waiting && m_spinner) {
    const QImage frame = m_spinner->CurrentFrame();
    // Centres the frame in the field of 24 by 24 at (hintX, 310): a frame of 16 by 16 starts 4
    // pixels in on both axes. The subscription in ShowSpinner repaints exactly this field.
    dc->drawImage(
        QRect(QPoint(status.hintX + (24 - frame.width()) / 2, 310 + (24 - frame.height()) / 2),
              frame.size()),
        frame);
  } else if (status.visible && m_pHintImage) {
    dc->drawImage(QRect(status.hintX, 310, 24, 24), *m_pHintImage, QRect(24, 0, 24, 24));
  }
}

bool CSearch2Dlg::PendingSearch(std::uint32_t& transactionId) {
  return m_model.PendingSearch(transactionId);
}

void CSearch2Dlg::ClearSearchResults() {
  // This and AppendSearchResult change only the model. The window is redrawn once, by
  // SearchAnswered, after the last group has been added.
  m_model.ClearGroups();
}

void CSearch2Dlg::AppendSearchResult(const GroupApplyInfo& info) {
  m_model.AppendGroup(info);
}

void CSearch2Dlg::SearchAnswered() {
  // The model must know that the answer is complete before the refresh, which reads the status
  // line and the pages from it.
  m_model.GroupsAnswered();
  RefreshAll();
}

void CSearch2Dlg::RedrawSearchResults() {
  // Renews the cells alone; caption, arrows, page text and status line stay as they are.
  ShowResultPage();
}
