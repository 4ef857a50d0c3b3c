/*
 * Joins a category tree, a row list and an HTML page view into one window for reading, searching
 * and deleting stored history. Choosing a node leads to ShowSelectedNode, which either shows the
 * last page of one partner's messages or fills the list; a chosen row then goes through
 * ShowListRow to the same page functions. A page is read through m_reader, written to one file by
 * RenderPage and loaded from there. Records are counted before a page number is picked, since the
 * last page depends on the count. The flags m_renderOnSelect, m_locateMode and m_deleting and the
 * saved position m_saved are shared by these paths.
 */
#include "MsgRecordDlg.h"

#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QStorageInfo>
#include <QTableView>
#include <QTreeView>

#include <algorithm>

#include "BuiltInAvatars.h"
#include "Colorref.h"
#include "ComboxDlg.h"
#include "DatetimeEx.h"
#include "HistoryDeletes.h"
#include "HistoryKind.h"
#include "HistoryTransfer.h"
#include "HistoryViewModes.h"
#include "Log.h"
#include "MessageManagerHost.h"
#include "SkinDraw.h"
#include "SkinGlobals.h"
#include "StatementSupport.h"

namespace L = MsgRecordLayout;
using namespace HistoryKind;

namespace {

// Both the width and the height of a caption button's frame; SetMaximiseLook also steps over three
// frames of this width.
constexpr int kCaptionSide = 40;
// The wait between loading a page and marking the searched words in it, as the marking needs the
// page's text to be there.
constexpr int kHighlightDelayMs = 200;
// One byte more than 512 KiB (512 * 1024 = 524288). RenderPage compares with "less than", so
// exactly 524288 free bytes already count as a full disk.
constexpr std::int64_t kMinimumFreeBytes = 524289;
const QColor kBackground(217, 237, 255);
const QColor kBandLabel(149, 155, 154);
const QColor kBandValue(66, 67, 69);
const QString kDiskFull = QStringLiteral("磁盘空间不足，无法完成操作！");
const QString kAskDelete = QStringLiteral("确定要删除选中的记录吗？");

// True for the kinds whose messages are read in the page view, where the page label has to be
// updated once a row is deleted.
bool PageKind(int kind) {
  return kind == kSingle || kind == kMultiPerson || IsVisitor(kind);
}

}  // namespace

// The reply, delete and locate messages carry a request object in lParam; each handler takes it
// over with Take into a unique_ptr, so it is freed there even when nothing is done with it.
BEGIN_MESSAGE_MAP(CMsgRecordDlg, CTenSileDialog)
ON_MESSAGE(WM_CLOSE_POPUPS, OnClosePopups)
ON_MESSAGE(kMsgHistoryReply.id, OnReplyLink)
ON_MESSAGE(kMsgHistoryDelete.id, OnDeleteLink)
ON_MESSAGE(kMsgHistoryLocate.id, OnLocateLink)
ON_MESSAGE(kMsgHistoryBack, OnBackButton)
END_MESSAGE_MAP()

CMsgRecordDlg::CMsgRecordDlg(MessageManagerHost& host, std::int32_t initialSelectId)
    : CTenSileDialog(nullptr),
      m_host(host),
      m_reader(host.OwnId()),
      m_pageWriter(m_reader, {}),
      m_initialSelectId(initialSelectId),
      m_categoryTree(this, *this),
      m_recordList(this, *this),
      m_exportActions(host, m_reader, m_categoryTree, m_recordList, *this),
      m_starts(host, m_reader, m_categoryTree, m_recordList, this),
      m_pager(m_reader, this,
              {Element(L::kPageLabel), Element(L::kNextPage), Element(L::kPreviousPage),
               Element(L::kFirstPage), Element(L::kLastPage)}) {
  // The window is held by a unique_ptr in its owner and shown again after closing, so Qt must not
  // delete it on close.
  setAttribute(Qt::WA_DeleteOnClose, false);
  CreateControls();
}

CMsgRecordDlg::~CMsgRecordDlg() = default;

// Runs once, from the constructor. The widgets made here get this window as their parent, which is
// what frees the ones kept as plain pointers. Texts, skin and positions come later, in
// OnInitDialog.
void CMsgRecordDlg::CreateControls() {
  List().installEventFilter(this);

  // The page's links and its return button come back as 3096-3099.
  m_pageView = new CShowHtml(this);
  m_recordCard = std::make_unique<HistoryRecordCard>(
      this, HistoryRecordCard::BandValues{Element(L::kSummaryValue), Element(L::kStartValue),
                                          Element(L::kEndValue)});
  // The conversion to the listener base is made here, inside the class, so that make_unique is
  // handed a plain Listener reference.
  HistorySearchPanel::Listener& searchListener = *this;
  m_search = std::make_unique<HistorySearchPanel>(
      this, m_host,
      HistorySearchPanel::Labels{Element(L::kParticipantLabel), Element(L::kContentLabel),
                                 Element(L::kStartLabel), Element(L::kEndLabel)},
      searchListener);
  m_avatar = new QLabel(this);
  m_avatar->setGeometry(10, 89, 22, 22);
  // The picture may have any size; the label scales it to its own 22 by 22 pixels.
  m_avatar->setScaledContents(true);
}

// For the first opening. A window that has been initialised is rebuilt or brought back by
// OpenOnPartner and BringBack instead, without a second OnInitDialog.
void CMsgRecordDlg::Open() {
  OnInitDialog();
  show();
}

// The order matters: controls are registered before the skin gives them images, the layout then
// places them, and the tree comes last because selecting a node already fills the views.
bool CMsgRecordDlg::OnInitDialog() {
  CTenSileDialog::OnInitDialog();
  setWindowTitle(QStringLiteral("消息管理器 - %1").arg(m_host.AccountName()));
  setMinimumSize(L::kMinimumSize);
  resize(L::kMinimumSize);
  // Gives the restore placement a value from the start, before any resize has been remembered.
  m_rcRestore = m_rcLast = geometry();
  // Indexed by element id. An entry left null means that the loop below sets no text for that
  // element.
  const char16_t* texts[L::kElementCount] = {};
  texts[L::kExport] = u"导出";
  texts[L::kImport] = u"导入";
  texts[L::kConversation] = u"会话";
  texts[L::kRefresh] = u"刷新";
  texts[L::kSearch] = u"  查找";
  texts[L::kReset] = u"重置";
  texts[L::kHistoryTitle] = u"历史记录";
  texts[L::kParticipantLabel] = u"参与者：";
  texts[L::kContentLabel] = u"消息内容：";
  texts[L::kStartLabel] = u"开始时间：";
  texts[L::kEndLabel] = u"结束时间：";
  texts[L::kSummaryLabel] = u"主    题：";
  texts[L::kBandStartLabel] = u"开始时间：";
  texts[L::kBandEndLabel] = u"结束时间：";
  texts[L::kParticipantsLabel] = u"参 与 人：";
  texts[L::kViewModeLabel] = u"查看方式：";
  // Ids 11, 13 and 23 are passed over, so this loop neither registers them nor gives them a font,
  // although Layout moves them along with the rest.
  for (int id = L::kClose; id < L::kElementCount; ++id) {
    if (id == 11 || id == 13 || id == 23) continue;
    CExControl& element = Element(id);
    element.m_nID = id;
    // Relies on the order of the element ids: everything up to kReset is a button, everything
    // after it a label. A new button must therefore get an id before kReset.
    element.m_nKind = id <= L::kReset ? CExControl::kPushButton : CExControl::kLabel;
    element.SetFont(12, 400, false, QStringLiteral("宋体"));
    if (texts[id]) element.m_strText = QString::fromUtf16(texts[id]);
    // Also a range over the id order, from kRefresh to kReset; their texts are centred.
    if (id >= L::kRefresh && id <= L::kReset) element.m_bAlignCenter = true;
    AddControl(id, &element);
  }
  // Comes after the loop because the loop gave the caption the common 12-pixel font.
  Element(L::kCaption).SetFont(14, 400, false, QStringLiteral("宋体"));
  Element(L::kCaption).m_strText = windowTitle();
  for (int id : {L::kStartLabel, L::kEndLabel})
    Element(id).SetVisible(false);
  LoadSkin();
  SetMaximiseLook();
  Layout();
  m_pageView->hide();
  // A view is chosen before any node is selected; OnNodeChanged changes it when the kind of the
  // chosen node differs from the last one.
  m_recordCard->ChooseView(kSingle);
  // The system messages' table is made when an older database lacks it.
  ExecuteOnPath(
      m_reader.DatabasePath(),
      QStringLiteral("CREATE TABLE IF NOT EXISTS systemlog(id INTEGER PRIMARY KEY, sender "
                     "INTEGER,subject TEXT,style TEXT,content TEXT,logtime INTEGER NOT "
                     "NULL)"),
      {});
  // From here on resizeEvent lays the window out and OpenOnPartner rebuilds the tree instead of
  // opening again. Earlier resizes, such as the one above, are passed over because the controls
  // were not ready.
  m_initialised = true;
  BuildCategoryTree(m_initialSelectId);
  LoadAvatar();
  UpdateToolbarState();
  return true;
}

// Buttons of a group share one image in which each button has its own row, chosen by m_nSrcY, with
// its states side by side as frames.
void CMsgRecordDlg::LoadSkin() {
  m_form = LoadSkinImage(QStringLiteral("kiv_msgrecord.gif"));
  const QImage* caption = LoadSkinImage(QStringLiteral("V4_4_Btn_1.png"));
  // Indexed by the element id itself, so the ids of the three caption buttons must lie between 0
  // and 3.
  const int rows[] = {0, 80, 0, 40};
  for (int id : {L::kClose, L::kMinimise, L::kMaximise}) {
    CExControl& button = Element(id);
    button.m_pImage = caption;
    button.m_nFrameWidth = button.m_nFrameHeight = kCaptionSide;
    button.m_nFrameCount = 3;
    button.m_nSrcY = rows[id];
  }
  const QImage* tools = LoadSkinImage(QStringLiteral("kiv_msgrd_btnset.png"));
  // Rows are 37 pixels high, the frame height set below: the import button starts at 37, the
  // conversation button at 2 * 37 = 74 and the refresh button at 3 * 37 = 111.
  const std::pair<int, int> toolRows[] = {
      {L::kExport, 0}, {L::kImport, 37}, {L::kConversation, 74}, {L::kRefresh, 111}};
  for (const auto& [id, y] : toolRows) {
    CExControl& button = Element(id);
    button.SetImage(tools, 4);
    button.m_nFrameWidth = 74;
    button.m_nFrameHeight = 37;
    button.m_nSrcY = y;
    button.m_clrText = button.m_clrHover = RGB(255, 255, 255);
    button.m_clrDisabled = RGB(174, 211, 241);
  }
  const QImage* pages = LoadSkinImage(QStringLiteral("kiv_chatrd_btnset.png"));
  // The same scheme with square frames of 21 pixels, so the third row starts at 2 * 21 = 42.
  const std::pair<int, int> pageRows[] = {
      {L::kFirstPage, 0}, {L::kPreviousPage, 21}, {L::kNextPage, 42}, {L::kLastPage, 63}};
  for (const auto& [id, y] : pageRows) {
    CExControl& button = Element(id);
    button.SetImage(pages, 4);
    button.m_nFrameWidth = button.m_nFrameHeight = 21;
    button.m_nSrcY = y;
  }
  Element(L::kSearch).SetImage(LoadSkinImage(QStringLiteral("kiv_msgrd_btn1.gif")), 4);
  Element(L::kReset).SetImage(LoadSkinImage(QStringLiteral("kiv_msgrd_btn2.gif")), 4);
  Element(L::kCaption).m_clrText = RGB(255, 255, 255);
  for (int id : {L::kViewModeLabel, L::kStartLabel, L::kEndLabel})
    Element(id).m_clrText = RGB(255, 255, 255);
  for (int id : {L::kSummaryLabel, L::kBandStartLabel, L::kBandEndLabel, L::kParticipantsLabel})
    Element(id).m_clrText = RGB(96, 100, 104);
  for (int id : {L::kSummaryValue, L::kStartValue, L::kEndValue})
    Element(id).m_clrText = RGB(66, 67, 69);
  update();
}

void CMsgRecordDlg::LoadAvatar() {
  // The own picture file (avatar index 10000), else the built-in avatar of the own index.
  HistoryNodeData own;
  // The result guards the use of own.avatar below; for an unknown account the index is taken as 0.
  const bool known = m_reader.GetPartnerItem(m_host.OwnId(), own);
  QImage picture(QStringLiteral("%1/avatar/avatar_%2").arg(UserFolderPath()).arg(m_host.OwnId()));
  // An index of 10000 or more does not name a built-in picture, so it falls back to picture 0 when
  // the file can't be read.
  if (picture.isNull())
    picture = BuiltInAvatarPicture(known && own.avatar < 10000 ? own.avatar : 0);
  // Covers an own index for which there is no built-in picture.
  if (picture.isNull()) picture = BuiltInAvatarPicture(0);
  m_avatar->setPixmap(QPixmap::fromImage(picture));
}

// The maximise button has two sets of three frames in its row. A maximised window uses the set at
// offset 0, a normal one the set that begins at 3 * 40 = 120 pixels.
void CMsgRecordDlg::SetMaximiseLook() {
  Element(L::kMaximise).m_nFrameOffset = m_bMaximized ? 0 : 3 * kCaptionSide;
  Element(L::kMaximise).Invalidate();
}

// Places everything for the current size. The splitter position is handed back in, so it survives
// the new geometry unless LayOut adjusts it.
void CMsgRecordDlg::Layout() {
  m_geometry = L::LayOut(size(), m_geometry.splitter, !m_listHidden);
  for (int id = L::kClose; id < L::kElementCount; ++id)
    Element(id).MoveTo(m_geometry.elements[static_cast<std::size_t>(id)]);
  m_search->Place(m_geometry);
  m_recordCard->PlaceBand(m_geometry);
  m_categoryTree.View().setGeometry(m_geometry.tree);
  RelayoutPanes();
}

// Places the parts that depend on the splitter or on the list being shown. It works out the
// geometry itself because SetListShown and ShowPartner call it without Layout.
void CMsgRecordDlg::RelayoutPanes() {
  m_geometry = L::LayOut(size(), m_geometry.splitter, !m_listHidden);
  List().setGeometry(m_geometry.list);
  m_pageView->setGeometry(m_geometry.pageView);
  // The band with a record's subject and times belongs to a list row, so it goes away together
  // with the list.
  const bool band = !m_listHidden;
  m_recordCard->PlaceViews(m_geometry, band);
  for (int id : {L::kSummaryValue, L::kStartValue, L::kEndValue, L::kSummaryLabel,
                 L::kBandStartLabel, L::kBandEndLabel, L::kParticipantsLabel}) {
    Element(id).MoveTo(m_geometry.elements[static_cast<std::size_t>(id)]);
    Element(id).SetVisible(band);
  }
  update();
}

// Paints from back to front: background, skin, band and page icon first, then the controls over
// them. The frames of the two edit fields come last, and a disabled field gets a grey fill instead
// of a white one.
void CMsgRecordDlg::DrawDialog(QPainter* dc) {
  dc->fillRect(rect(), kBackground);
  if (m_form) DrawSkinStrip(this, dc, m_form, 872, 580, 200, 300, 140, 100);
  if (!m_listHidden) dc->fillRect(m_geometry.band, kBackground);
  if (m_showPageIcon && Element(L::kPageLabel).m_bVisible) {
    const QRect label = Element(L::kPageLabel).ClientRect();
    dc->setPen(QColor(86, 153, 196));
    dc->setBrush(QColor(174, 211, 241));
    dc->drawRoundedRect(QRect(label.left() - 20, label.top() - 2 + 2, 15, 15), 3, 3);
  }
  DrawControls(dc);
  for (const QWidget* edit :
       {static_cast<QWidget*>(&NameEdit()), static_cast<QWidget*>(&ContentEdit())})
    ::DrawWindowBorder(this, edit, dc, QMargins(4, 3, 4, 3), RGB(153, 153, 153),
                       edit->isEnabled() ? RGB(255, 255, 255) : RGB(240, 240, 240));
}

void CMsgRecordDlg::resizeEvent(QResizeEvent* event) {
  CTenSileDialog::resizeEvent(event);
  if (!m_initialised) return;
  Layout();
  // An empty size is not remembered, since a window could not be restored to it usefully.
  if (!size().isEmpty()) RememberLastPlacement();
}

// Enforces the minimum size while the edge that is not being dragged stays where it is.
QRect CMsgRecordDlg::OnSizing(Qt::Edges edges, const QRect& rect) {
  QRect result = rect;
  const int w = std::max(rect.width(), L::kMinimumSize.width());
  const int h = std::max(rect.height(), L::kMinimumSize.height());
  // QRect's right() is the last pixel inside, hence the + 1. With pixels 500 to 799 and w at 400,
  // the left becomes 799 + 1 - 400 = 400 and the right edge stays at 799.
  if (edges & Qt::LeftEdge)
    result.setLeft(rect.right() + 1 - w);
  else
    result.setWidth(w);
  if (edges & Qt::TopEdge)
    result.setTop(rect.bottom() + 1 - h);
  else
    result.setHeight(h);
  return result;
}

void CMsgRecordDlg::closeEvent(QCloseEvent* event) {
  // The event is refused so that the window is just hidden and can be brought back later.
  event->ignore();
  CloseWindow();
}

// Hides the window and stops a count still under way. The filters and the selection stay as they
// are; m_closed tells BringBack to reset them when the window is next asked for.
void CMsgRecordDlg::CloseWindow() {
  m_closed = true;
  m_pager.CancelCount();
  hide();
  BlankPageView();
}

void CMsgRecordDlg::ToggleMaximize() {
  if (m_bMaximized) {
    RestorePlacement();
    m_bMaximized = false;
    // The splitter may have been set in the taller, maximised window. At a restored height of 600
    // it is held to 600 * 6 / 10 = 360, so a position of 700 becomes 360 while one of 300 stays.
    m_geometry.splitter = std::min(m_geometry.splitter, height() * 6 / 10);
    Layout();
  } else {
    // No Layout call is needed in this branch: the change of size reaches resizeEvent, which does
    // it.
    MaximizeKeepingPlacement();
    m_bMaximized = true;
  }
  SetMaximiseLook();
  update();
}

// A window that was closed starts afresh on the single conversations of the last week. One that is
// still open or minimised keeps its state and is just raised, and so does one with a delete in
// progress.
void CMsgRecordDlg::BringBack() {
  if (!m_deleting && m_closed) {
    BlankPageView();
    m_search->ResetView(HistoryViewModes::kLastWeek, true);
    m_locateMode = false;
    m_pager.State().Reset();
    m_currentPartnerId = 0;
    // Comes after the resets, because choosing the node reads and shows records with the filters
    // and page state of that moment.
    ChooseNode(m_categoryTree.Model().RootOf(kSingle));
    if (m_bMaximized) ToggleMaximize();
  }
  RestoreAndActivate();
}

void CMsgRecordDlg::OpenOnPartner(bool group, std::int32_t partner, int kind) {
  // The tree is built, or built again, without showing what it selects on the way: the
  // partner's page is read and shown once, by ShowPartner.
  m_renderOnSelect = false;
  // With -1, unlike -2, the build falls back to the first category when it finds no node, so the
  // tree is left with a selection.
  if (m_initialised)
    BuildCategoryTree(-1);
  else
    Open();
  m_renderOnSelect = true;
  ShowPartner(group, partner, kind);
  UpdateToolbarState();
  // A closed window comes back on the partner, not reset to its first category.
  if (m_closed && m_bMaximized) ToggleMaximize();
  RestoreAndActivate();
}

// Shared end of BringBack and OpenOnPartner. m_closed is cleared last, so both must test it before
// they call this.
void CMsgRecordDlg::RestoreAndActivate() {
  if (isHidden() || isMinimized()) RestoreAndRaise();
  show();
  raise();
  activateWindow();
  m_closed = false;
}

// Returns true for any id, including those without an action here.
bool CMsgRecordDlg::OnControlClick(int id) {
  switch (id) {
    case L::kClose:
      CloseWindow();
      break;
    case L::kMinimise:
      showMinimized();
      break;
    case L::kMaximise:
      ToggleMaximize();
      break;
    case L::kNextPage:
    case L::kPreviousPage:
    case L::kFirstPage:
    case L::kLastPage:
      PageCommand(id);
      break;
    case L::kRefresh:
      Refresh();
      break;
    case L::kConversation:
      // On the multi-person category itself the conversation is given by the selected row; in the
      // other cases the start goes through the node.
      if (CategoryKind(SelectedNode()) == kMultiPerson && HistoryTreeModel::IsRoot(SelectedNode()))
        StartMultiChatFromRow();
      else
        OpenConversationForNode();
      break;
    case L::kSearch:
      Search();
      break;
    case L::kExport:
      ExportHistory(ExportTrigger::kButton);
      break;
    case L::kImport:
      ImportHistory();
      break;
    case L::kReset:
      ResetSearch();
      break;
    default:
      break;
  }
  return true;
}

// Sees input before the controls do; returning true consumes it. The splitter is not a widget, so
// its cursor and its dragging are handled here.
bool CMsgRecordDlg::PreTranslateMessage(const InputMessage& msg) {
  // Mouse input for child widgets is left alone; the splitter and the caption are areas of the
  // window itself.
  if (msg.window == this) {
    const QPoint local = mapFromGlobal(msg.pt);
    switch (msg.message) {
      case WM_LBUTTONDOWN:
        if (BeginSplitterDrag(local)) return true;
        break;
      case WM_MOUSEMOVE:
      case WM_NCMOUSEMOVE:
        if (m_dragging) {
          DragSplitterTo(local);
          return true;
        }
        // A list that is hidden leaves no splitter to drag, so the cursor stays unchanged there.
        if (L::OnSplitter(m_geometry, local) && !m_listHidden) {
          setCursor(Qt::SizeVerCursor);
          return true;
        }
        // Takes back just the splitter's own cursor, not one set for another reason.
        if (cursor().shape() == Qt::SizeVerCursor) unsetCursor();
        break;
      case WM_LBUTTONUP:
        if (m_dragging) {
          EndSplitterDrag();
          return true;
        }
        break;
      case WM_LBUTTONDBLCLK:
      case WM_NCLBUTTONDBLCLK:
        // The top 30 pixels act as the caption, less the 3 * 40 = 120 pixels of the caption
        // buttons. In a window 900 wide, a double click at x = 779 toggles and one at 780 does
        // not.
        if (local.y() < 30 && local.x() < width() - 120) {
          ToggleMaximize();
          return true;
        }
        break;
      default:
        break;
    }
  }
  // Escape is swallowed for whichever widget has the focus, so it does not reach the base dialog.
  if (msg.message == WM_KEYDOWN && msg.key == Qt::Key_Escape) return true;
  return CTenSileDialog::PreTranslateMessage(msg);
}

int CMsgRecordDlg::OnNcHitTest(const QPoint& screenPt) {
  // Reported as client area, so that a press on the splitter arrives as the WM_LBUTTONDOWN that
  // PreTranslateMessage waits for.
  if (!m_listHidden && L::OnSplitter(m_geometry, mapFromGlobal(screenPt))) return HTCLIENT;
  return CTenSileDialog::OnNcHitTest(screenPt);
}

bool CMsgRecordDlg::BeginSplitterDrag(QPoint at) {
  if (m_listHidden || !L::OnSplitter(m_geometry, at)) return false;
  m_dragging = true;
  m_dragClamped = false;
  return true;
}

// Changes just the stored position; the panes move when EndSplitterDrag lays them out.
// m_dragClamped tells whether the latest position was held back by the limit: moving back into the
// permitted range clears it.
void CMsgRecordDlg::DragSplitterTo(QPoint at) {
  if (!m_dragging) return;
  const int limited = L::LimitSplitter(at.y(), height());
  m_dragClamped = limited != at.y();
  m_geometry.splitter = limited;
}

void CMsgRecordDlg::EndSplitterDrag() {
  if (!m_dragging) return;
  m_dragging = false;
  Layout();
  // A drop at the limit loads the page again. The address is compared first, so that a blank view
  // is not replaced by the contents of the old page file.
  if (m_dragClamped && m_pageView->GetCurrentUrl() == PageFile()) {
    m_dragClamped = false;
    m_pageView->Navigate(PageFile());
    // A fresh load loses the marked words, so the marking is asked for again.
    if (!ContentFilter().isEmpty()) m_pageView->HighlightLater(ContentFilter(), kHighlightDelayMs);
  }
}

// ---- Tree and record views ----

void CMsgRecordDlg::ChooseNode(const QModelIndex& node) {
  // When Choose returns false, no node change has led to ShowSelectedNode, so it is called here.
  // Callers can thus choose the current node again to have it reread.
  if (!m_categoryTree.Choose(node)) ShowSelectedNode();
}

void CMsgRecordDlg::OnRowsSelected() {
  UpdateToolbarState();
}

// A click on empty space leaves no row selected and clears the record; any other click shows the
// first selected row.
void CMsgRecordDlg::OnRowClicked() {
  if (!List().isVisible()) return;
  if (SelectedRows().empty())
    ClearRecordView();
  else
    ShowListRow();
}

void CMsgRecordDlg::OnRowDoubleClicked() {
  OnListDoubleClick();
}

void CMsgRecordDlg::OnListMenu(QPoint globalPos) {
  if (SelectedRows().empty()) {
    ClearRecordView();
    return;
  }
  // The row is shown before its menu opens. A result other than 0 means that the row has no record
  // (1) or that its page could not be written (-1), and then there is no menu.
  if (ShowListRow() != 0) return;
  PopupMenu(ListMenuItems(), globalPos);
}

// Fills the tree anew and selects selectId, or the first category when it isn't found. The value
// -2 asks for no fallback selection, which Refresh uses to choose a node itself.
void CMsgRecordDlg::BuildCategoryTree(std::int32_t selectId) {
  const bool render = m_renderOnSelect;
  // Filling the tree can move the selection, and each move would read a page. The caller's setting
  // comes back before the final selection, so that one is shown if the caller wants it.
  m_renderOnSelect = false;
  ListModel().Clear();
  const std::optional<QModelIndex> found =
      m_categoryTree.Build(m_reader, m_host.ProductName(), selectId);
  m_renderOnSelect = render;
  if (found) {
    m_initialSelectId = selectId;
    SelectNode(*found);
  } else if (selectId != -2 && TreeModel().rowCount() > 0) {
    SelectNode(TreeModel().index(0, 0));
  }
}

void CMsgRecordDlg::OnTreeMenu(QPoint globalPos) {
  PopupMenu(TreeMenuItems(), globalPos);
}

// Follows each change of selection: the search panel and the record view are adapted to the node
// first, then its records are shown. With m_renderOnSelect off the last part is left to the
// caller.
void CMsgRecordDlg::OnNodeChanged() {
  m_search->ShowNode(SelectedNode());
  m_currentPartnerId = 0;
  const QModelIndex node = SelectedNode();
  if (node.isValid()) {
    const int kind = HistoryTreeModel::NodeKind(node);
    // The view is switched just when the kind differs, so moving between partners of one category
    // leaves it in place.
    if (kind != m_lastKind) ChooseRecordView(kind);
    m_lastKind = kind;
    m_saved.kind = kind;
  }
  if (m_renderOnSelect) ShowSelectedNode();
  UpdateToolbarState();
}

// Files and broadcasts are shown by views of the record card, so the page view gives way for them.
void CMsgRecordDlg::ChooseRecordView(int kind) {
  m_recordCard->ChooseView(kind);
  m_pageView->setVisible(kind != kFile && kind != kBroadcast);
}

void CMsgRecordDlg::SetListShown(bool shown) {
  const int state = shown ? 5 : 0;
  // Set before the early return below, because drawing and layout read this flag while m_listState
  // serves to detect a real change.
  m_listHidden = !shown;
  if (m_listState == state) return;
  m_listState = state;
  List().setVisible(shown);
  RelayoutPanes();
}

// Drops the kept messages together with the page, so that m_pageMessages matches what is on view.
void CMsgRecordDlg::BlankPageView() {
  m_pageView->LayoutBrowser(false);
  m_pageView->NavigateBlank();
  m_pageMessages.clear();
}

// Clears what the previous node showed, then takes one of two ways. A partner of a single-log kind
// has its messages opened directly with the list hidden; a category, a file sender or a broadcast
// sender fills the list.
void CMsgRecordDlg::ShowSelectedNode() {
  m_recordCard->ClearHeader();
  BlankPageView();
  m_recordCard->ClearBroadcast();
  const QModelIndex node = SelectedNode();
  if (!node.isValid()) return;
  const int kind = HistoryTreeModel::NodeKind(node);
  const std::int32_t id = HistoryTreeModel::NodeId(node);
  // The id -1 marks the node of a category itself.
  const bool root = id == -1;
  if (kind == kSingle || kind == kMultiPerson || IsVisitor(kind)) UpdatePageLabel(false);
  if (IsSingleLog(kind) && !root) {
    SetListShown(false);
    SetPagingShown(true);
    m_showPageIcon = true;
    // The three steps belong in this order: the page state is put back, the count sets how many
    // pages there are, and Last then picks the newest page, which could not be known earlier.
    m_pager.State().SetPage(0);
    CountRecords(id, kind, false, 0);
    m_pager.State().Last();
    ShowSinglePage(id, m_pager.State().CurrentPage(), kind);
  } else {
    SetListShown(true);
    // File and broadcast records are shown whole from a row, so there are no pages to turn.
    const bool paged = kind != kFile && kind != kBroadcast;
    SetPagingShown(paged);
    m_showPageIcon = paged;
    if (IsSingleLog(kind))
      FillConversationList(kind);
    else if (kind == kMultiPerson)
      FillMultiList(0, false);
    else if (kind == kFile)
      FillFileList(id);
    else if (kind == kBroadcast)
      FillBroadcastList(id);
  }
  UpdatePageButtons();
  UpdateToolbarState();
  update();
}

// The time range goes into each query. The name and content filters are optional because a located
// message is shown among its neighbours, which need not match the search.
HistoryQuery CMsgRecordDlg::MakeQuery(std::int32_t id, int kind, bool withFilters) const {
  HistoryQuery query;
  query.id = id;
  query.kind = kind;
  query.time = BuildTimeFilter();
  if (withFilters) {
    query.nameFilter = NameFilter();
    query.contentFilter = ContentFilter();
  }
  return query;
}

void CMsgRecordDlg::FillConversationList(int kind) {
  BlankPageView();
  std::vector<HistoryRecord> records;
  m_reader.GetRecentConversations(MakeQuery(0, kind, true), records);
  ListModel().SetRecords(std::move(records), true);
  // A lone result is opened at once, as if the user had clicked it. The other list fillers do the
  // same.
  if (ListModel().Count() == 1) {
    SelectRows({0});
    ShowListRow();
  }
}

// The node's normal filling passes (0, false), so a single row opens by itself. ShowPartner passes
// the conversation's id and true: that row is shown even among many, and if the id isn't in the
// list the page stays blank instead of showing some other conversation.
void CMsgRecordDlg::FillMultiList(std::int32_t selectId, bool keep) {
  SetListShown(true);
  BlankPageView();
  std::vector<HistoryRecord> records;
  m_reader.GetMultiLogIdsByTime(MakeQuery(0, kMultiPerson, true), records, false);
  ListModel().SetRecords(std::move(records), true);
  // Looked up after SetRecords, since the row number must refer to the new contents; -1 stands for
  // no row.
  const int noted = selectId != 0 ? ListModel().FindRecord(selectId) : -1;
  if (!keep && ListModel().Count() == 1) {
    SelectRows({0});
    ShowListRow();
  }
  if (noted >= 0) {
    m_recordList.ShowRow(noted);
    ShowListRow();
  } else if (keep) {
    BlankPageView();
    if (ListModel().Count() == 1) m_recordCard->ClearHeader();
  }
}

void CMsgRecordDlg::FillFileList(std::int32_t senderId) {
  std::vector<HistoryRecord> records;
  m_reader.GetFileLogList(MakeQuery(senderId, kFile, true), records);
  ListModel().SetRecords(std::move(records), false);
  if (ListModel().Count() == 1) {
    SelectRows({0});
    ShowListRow();
  } else {
    // Removes the details of the file shown before, which belong to a row no longer listed.
    m_recordCard->ClearFile();
  }
}

void CMsgRecordDlg::FillBroadcastList(std::int32_t senderId) {
  m_recordCard->ClearBroadcast();
  std::vector<HistoryRecord> records;
  m_reader.GetBroadcastLogList(MakeQuery(senderId, kBroadcast, true), records);
  ListModel().SetRecords(std::move(records), false);
  if (ListModel().Count() == 1) {
    SelectRows({0});
    ShowListRow();
  }
}

// Finds the other side of a conversation row, given the own id and a test for visitor ids.
// Ordinary single conversations go through it too, not just those with visitors.
std::int32_t CMsgRecordDlg::VisitorOfRecord(const HistoryRecord& record) const {
  return HistoryDeletes::RowPartner(record, m_host.OwnId(),
                                    [this](std::int32_t id) { return m_reader.IsVisitor(id); });
}

// Shows the first selected row in the view for its category. Returns 0 when it was shown or
// nothing was selected, 1 when the row has no record and -1 when the page could not be written.
int CMsgRecordDlg::ShowListRow() {
  m_locateMode = false;
  m_pageView->LayoutBrowser(false);
  const std::vector<int> rows = SelectedRows();
  const QModelIndex node = SelectedNode();
  if (rows.empty() || !node.isValid()) return 0;
  const HistoryRecord* found = ListModel().Record(rows.front());
  if (!found) {
    LogError(__FILE__, __LINE__, u"pData==NULL\r\n");
    return 1;
  }
  // A copy, because showing a multi-person page updates the record in the list model and the
  // pointer might not outlive that.
  const HistoryRecord record = *found;
  const int kind = CategoryKind(node);
  // Kept so that OnReturnFromHit can find the row again after the list has been refilled.
  m_saved.rowId = record.id;
  int result = 0;
  if (IsSingleLog(kind)) {
    const std::int32_t partner = VisitorOfRecord(record);
    m_pager.State().SetPage(0);
    CountRecords(partner, kind, false, 0);
    m_pager.State().Last();
    result = ShowSinglePage(partner, m_pager.State().CurrentPage(), kind);
    m_recordCard->ShowHeader(record.names, record.firstTime, record.lastTime, record.summary);
  } else if (kind == kMultiPerson) {
    // A public group shown earlier may have left kGroup here, and ShowMultiChatPage reads this
    // field to decide which messages it fetches.
    m_multiKind = kMultiPerson;
    m_pager.State().SetPage(0);
    CountRecords(record.id, kMultiPerson, false, 0);
    m_pager.State().Last();
    result = ShowMultiChatPage(record.id, m_pager.State().CurrentPage());
  } else if (kind == kFile) {
    m_recordCard->ShowFileRecord(record);
  } else if (kind == kBroadcast) {
    m_recordCard->ShowBroadcastRecord(record, ContentFilter());
  }
  UpdateToolbarState();
  return result;
}

// Used when a click or a menu request finds no selected row; it empties the view that belongs to
// the category.
void CMsgRecordDlg::ClearRecordView() {
  m_recordCard->ClearHeader();
  const int kind = CategoryKind(SelectedNode());
  if (kind == kSingle || kind == kMultiPerson) {
    UpdatePageLabel(false);
    m_locateMode = false;
    BlankPageView();
  } else if (kind == kFile) {
    m_recordCard->ClearFile();
  } else if (kind == kBroadcast) {
    m_recordCard->ClearBroadcast();
  }
}

// Decides from the node and the selected rows whether a conversation can be started and an export
// made. It is called after each step that may change either of them.
void CMsgRecordDlg::UpdateToolbarState() {
  const QModelIndex node = SelectedNode();
  bool conversation = false;
  bool exportable = true;
  if (node.isValid()) {
    const int kind = HistoryTreeModel::NodeKind(node);
    const std::int32_t id = HistoryTreeModel::NodeId(node);
    const bool root = id == -1;
    const std::vector<int> rows = SelectedRows();
    // Just one selected row counts. On the single category one row enables the conversation
    // button, while none or two leave the record null and the button disabled.
    const HistoryRecord* record = rows.size() == 1 ? ListModel().Record(rows.front()) : nullptr;
    if (kind == kSingle) {
      conversation = !root || record;
    } else if (kind == kMultiPerson) {
      conversation = root && record;
    } else if (IsVisitor(kind)) {
      if (!root)
        conversation = m_host.VisitorAnswerable(id);
      else if (record)
        conversation = m_host.VisitorAnswerable(VisitorOfRecord(*record));
    } else if (kind == kFile) {
      conversation = !root || record;
    } else if (kind == kBroadcast) {
      conversation = !root;
    }
    // These last two tests override what the kind allowed: no conversation with the own account,
    // and none while sending is disabled.
    if (id == m_host.OwnId()) conversation = false;
    exportable = kind != kFile;
  }
  if (m_host.SendingDisabled()) conversation = false;
  const std::pair<int, bool> states[] = {
      {L::kConversation, conversation}, {L::kExport, exportable}, {L::kImport, true}};
  for (const auto& [id, enabled] : states) {
    // Repaints just the buttons whose state has changed.
    if (Element(id).m_bEnabled == enabled) continue;
    Element(id).m_bEnabled = enabled;
    Element(id).Invalidate();
  }
}

void CMsgRecordDlg::Refresh() {
  // Nothing is reloaded while an export or import is running.
  if (HistoryTransfer::IsBusy()) return;
  Element(L::kRefresh).m_bEnabled = false;
  const QModelIndex node = SelectedNode();
  const int category = node.isValid() ? CategoryKind(node) : kSingle;
  m_renderOnSelect = false;
  // Rebuilding with -2 leaves the selection to the lines below. Rendering is off meanwhile, so the
  // category is shown once, by ShowSelectedNode at the end.
  BuildCategoryTree(-2);
  m_renderOnSelect = true;
  const QModelIndex root = TreeModel().RootOf(category);
  SelectNode(root);
  if (category != kMultiPerson && category != kVisitorWeChat) Tree().expand(root);
  ShowSelectedNode();
  Element(L::kRefresh).m_bEnabled = true;
  update();
}

// ---- Opening on a partner ----

bool CMsgRecordDlg::SelectNodeByKey(int kind, std::int32_t id) {
  // NodeByKey can also answer with a node that is not the partner's. That node is chosen all the
  // same, and the result tells the caller whether the partner itself was found.
  const std::optional<HistoryCategoryTree::Found> found = m_categoryTree.NodeByKey(kind, id);
  if (!found) return false;
  ChooseNode(found->node);
  return found->partner;
}

bool CMsgRecordDlg::HasPartner(int kind, std::int32_t id) {
  // Other kinds are not looked up and answer false, so OnPartnerGainedHistory passes them on to
  // AddPartner.
  if (kind != kSingle && kind != kFile && kind != kBroadcast) return false;
  const bool found = TreeModel().FindPartner(kind, id).isValid();
  if (!found && kind == kSingle) m_reader.GetFirstMessage(id);
  return found;
}

// Clears the filters, the page state and all views, then shows one conversation. It does nothing
// during a delete, whose question may still be open over the current selection.
void CMsgRecordDlg::ShowPartner(bool group, std::int32_t partner, int kind) {
  if (m_deleting) return;
  m_currentPartnerId = 0;
  m_pager.State().Reset();
  m_search->ResetView(HistoryViewModes::kAll, false);
  m_locateMode = false;
  m_recordCard->ClearHeader();
  BlankPageView();
  m_recordCard->ClearBroadcast();
  // Kind 11 has no category of its own in this lookup and is searched for under kVisitorApp.
  if (kind == 11) kind = kVisitorApp;
  if (!group) {
    SelectNodeByKey(kind, partner);
  } else {
    // A multi-person conversation shows under 多人会话 with its row selected; a public group
    // shows its own messages there.
    m_reader.LoadMultiLogMap(true);
    const bool isGroup = m_reader.GroupMap().count(partner) != 0;
    // Selecting the category would fill and show its list, only for the group page or
    // FillMultiList to replace it right away.
    m_renderOnSelect = false;
    SelectNode(TreeModel().RootOf(kMultiPerson));
    m_renderOnSelect = true;
    NameEdit().clear();
    SetPagingShown(true);
    m_showPageIcon = true;
    if (isGroup) {
      SetListShown(false);
      // Emptying the list also leaves no selected row. ShowMultiChatPage would otherwise write the
      // group's last time into an unrelated record.
      ListModel().Clear();
      m_multiKind = kGroup;
      m_pager.State().SetPage(0);
      CountRecords(partner, kGroup, false, 0);
      m_pager.State().Last();
      ShowMultiChatPage(partner, m_pager.State().CurrentPage());
    } else {
      m_multiKind = kMultiPerson;
      FillMultiList(partner, true);
    }
  }
  RelayoutPanes();
  UpdateToolbarState();
}

void CMsgRecordDlg::OnPartnerGainedHistory(int kind, std::int32_t id) {
  // A zero kind or id names no partner.
  if (kind == 0 || id == 0 || HasPartner(kind, id)) return;
  m_categoryTree.AddPartner(m_reader, kind, id);
}

void CMsgRecordDlg::OnMultiChatRecord(const HistoryRecord& record) {
  m_reader.UpdateMultiChatRecord(record);
}

// ---- Search, view mode and pages ----

HistoryTimeRange CMsgRecordDlg::BuildTimeFilter() const {
  return m_search->TimeRange();
}

// Works out the pages of one conversation. The name filter is left out because the id already
// settles whose messages are meant, but the content filter stays, as it changes how many match.
// With locate set, the pager goes to the page that holds target.
void CMsgRecordDlg::CountRecords(std::int32_t id, int kind, bool locate, std::int32_t target) {
  HistoryQuery query = MakeQuery(id, kind, false);
  query.contentFilter = ContentFilter();
  m_pager.Count(query, locate, target);
}

QString CMsgRecordDlg::PageFile() const {
  // One file is reused for each page shown, so an address equal to this one means that a history
  // page is on view.
  return QDir(CMsgDB::PageFolder()).filePath(QStringLiteral("msgrecord.html"));
}

// Writes the messages to the page file and loads it. Returns false when the disk has no room or
// the file can't be written, after telling the user; an empty list is a success that leaves the
// view blank.
bool CMsgRecordDlg::RenderPage(const std::vector<HistoryMessage>& messages) {
  // Checked before anything is replaced, so the messages kept from the last page stay when there
  // is no room. If the volume can't be determined the check is passed over and the writing itself
  // decides.
  const QStorageInfo storage(CMsgDB::PageFolder());
  if (storage.isValid() && storage.bytesAvailable() < kMinimumFreeBytes) {
    LogError(__FILE__, __LINE__, u"disk full \r\n");
    m_host.Ask(this, kDiskFull, QStringLiteral("提示"), 0);
    return false;
  }
  m_pageMessages = messages;
  ++m_pagesShown;
  if (messages.empty()) {
    BlankPageView();
    UpdatePageLabel(false);
    return true;
  }
  if (!m_pageWriter.RenderHistoryHtml(messages, PageFile())) {
    m_host.Ask(this, kDiskFull, QStringLiteral("提示"), 0);
    return false;
  }
  m_pageView->LayoutBrowser(m_locateMode);
  // A new page opens at its newest message, at the end.
  m_pageView->SetScrollAfterLoad(true);
  m_pageView->Navigate(PageFile());
  return true;
}

// Reads one page of a conversation and shows it. The count must have been made before, since
// RowsOf turns the page number into a range of rows. Returns 0, or -1 when the page could not be
// written.
int CMsgRecordDlg::ShowSinglePage(std::int32_t partner, int page, int kind) {
  m_pageView->show();
  UpdatePageLabel(true);
  m_currentPartnerId = partner;
  std::vector<HistoryMessage> messages;
  const bool olderRemain = m_reader.GetSingleLogPage(MakeQuery(partner, kind, !m_locateMode),
                                                     m_pager.RowsOf(page), messages);
  // Must come before UpdatePageButtons, so that the buttons take account of whether older messages
  // remain.
  m_pager.NoteShownPage(messages, olderRemain);
  UpdatePageButtons();
  if (!RenderPage(messages)) return -1;
  if (!ContentFilter().isEmpty()) m_pageView->HighlightLater(ContentFilter(), kHighlightDelayMs);
  return 0;
}

// The counterpart for multi-person conversations and public groups. The caller must have set
// m_multiKind, which decides both the kind queried and how the reader treats the id.
int CMsgRecordDlg::ShowMultiChatPage(std::int32_t conversationId, int page) {
  m_pageView->show();
  UpdatePageLabel(true);
  m_currentPartnerId = conversationId;
  std::vector<HistoryMessage> messages;
  const bool olderRemain =
      m_reader.GetMultiLogAttPage(MakeQuery(conversationId, m_multiKind, !m_locateMode),
                                  m_pager.RowsOf(page), messages, m_multiKind == kGroup);
  m_pager.NoteShownPage(messages, olderRemain);
  UpdatePageButtons();
  if (!RenderPage(messages)) return -1;
  if (messages.empty()) return 0;
  if (!ContentFilter().isEmpty()) m_pageView->HighlightLater(ContentFilter(), kHighlightDelayMs);
  const std::vector<int> rows = SelectedRows();
  if (!rows.empty()) {
    if (const HistoryRecord* row = ListModel().Record(rows.front())) {
      HistoryRecord record = *row;
      // The list row takes the time of the last message on this page; a time of 0 leaves the
      // stored one.
      if (messages.back().time != 0) record.lastTime = messages.back().time;
      ListModel().UpdateRecord(rows.front(), record);
      m_recordCard->ShowHeader(record.names, record.firstTime, record.lastTime, record.summary);
    }
  }
  return 0;
}

// Turns the page of whatever conversation was shown last, which m_currentPartnerId remembers. An
// id other than the first three compared means the last page.
void CMsgRecordDlg::PageCommand(int element) {
  using Turn = HistoryPager::Turn;
  m_pager.Go(element == L::kNextPage       ? Turn::kNext
             : element == L::kPreviousPage ? Turn::kPrevious
             : element == L::kFirstPage    ? Turn::kFirst
                                           : Turn::kLast);
  const QModelIndex node = SelectedNode();
  // A public group is paged as a multi-person log even where the node alone would not tell,
  // because m_multiKind still holds kGroup.
  if (HistoryTreeModel::NodeKind(node) == kMultiPerson || m_multiKind == kGroup)
    ShowMultiChatPage(m_currentPartnerId, m_pager.State().CurrentPage());
  else
    ShowSinglePage(m_currentPartnerId, m_pager.State().CurrentPage(), CategoryKind(node));
  UpdatePageButtons();
  // Pages turned around a located message must not replace the position that the return button
  // leads back to.
  if (!m_locateMode) {
    m_saved.page = m_pager.State().CurrentPage();
    m_saved.pageFromNewest = m_pager.PageFromNewestKept();
  }
}

void CMsgRecordDlg::Search() {
  m_locateMode = false;
  m_pageView->LayoutBrowser(false);
  const QModelIndex node = SelectedNode();
  // Has to come first: the filters stored in m_saved below are the ones this call takes from the
  // input fields.
  m_search->TakeSearch(HistoryTreeModel::IsRoot(node));
  m_pager.State().SetPage(0);
  // The page positions start again at 0, but the remembered row is carried over from the old
  // value.
  m_saved = {node.isValid() ? HistoryTreeModel::NodeKind(node) : -1,
             0,
             NameFilter(),
             ContentFilter(),
             m_saved.rowId,
             0};
  ShowSelectedNode();
}

void CMsgRecordDlg::ResetSearch() {
  m_locateMode = false;
  m_pageView->LayoutBrowser(false);
  const QModelIndex node = SelectedNode();
  const std::int32_t id = HistoryTreeModel::NodeId(node);
  // True for a partner's node, false for a category (-1) or an id of 0.
  m_search->Reset(id != -1 && id != 0);
  m_pager.State().SetPage(0);
  // The saved filters are cleared along with the panel's, or a later return from a located message
  // would bring the old search back.
  m_saved.nameFilter.clear();
  m_saved.contentFilter.clear();
  m_saved.page = 0;
  m_saved.pageFromNewest = 0;
  ShowSelectedNode();
}

void CMsgRecordDlg::OnViewModeChanged(int index) {
  // Records are read again just when the panel reports that the new mode calls for it.
  if (m_search->ChooseViewMode(index)) ShowSelectedNode();
}

bool CMsgRecordDlg::OnChildSelChanged(QWidget* child) {
  if (child == &ViewMode()) OnViewModeChanged(ViewMode().GetCurSel());
  return true;
}

bool CMsgRecordDlg::OnChildValuePicked(QWidget* child) {
  if (child == &StartPicker() || child == &EndPicker()) OnDateChanged(child == &StartPicker());
  return true;
}

LRESULT CMsgRecordDlg::OnClosePopups(WPARAM wParam, LPARAM) {
  m_search->CloseOtherCalendars(wParam);
  return 0;
}

void CMsgRecordDlg::OnDateChanged(bool startPicker) {
  if (m_search->DateMatters(startPicker)) ShowSelectedNode();
}

LRESULT CMsgRecordDlg::OnReplyLink(WPARAM, LPARAM lParam) {
  const std::unique_ptr<HistoryLinkRequest> request = kMsgHistoryReply.Take(lParam);
  if (!request) return 0;
  // Conversations of other kinds have no single partner to answer, so nothing is opened for them.
  if (IsSingleLog(request->kind)) m_host.OpenChatWindow(request->chatId);
  OnHighlightAgain();
  return 0;
}

LRESULT CMsgRecordDlg::OnDeleteLink(WPARAM, LPARAM lParam) {
  if (const std::unique_ptr<HistoryLinkRequest> request = kMsgHistoryDelete.Take(lParam))
    OnDeleteMessage(*request);
  return 0;
}

LRESULT CMsgRecordDlg::OnLocateLink(WPARAM, LPARAM lParam) {
  if (const std::unique_ptr<HistoryLinkRequest> request = kMsgHistoryLocate.Take(lParam))
    OnLocateMessage(*request);
  return 0;
}

LRESULT CMsgRecordDlg::OnBackButton(WPARAM, LPARAM) {
  OnReturnFromHit();
  return 0;
}

void CMsgRecordDlg::OnHighlightAgain() {
  if (!ContentFilter().isEmpty()) m_pageView->HighlightLater(ContentFilter(), kHighlightDelayMs);
}

// Shows a search hit among its neighbouring messages, without the filters. m_locateMode is set
// first because the page functions read it to leave the filters out.
void CMsgRecordDlg::OnLocateMessage(const HistoryLinkRequest& request) {
  m_locateMode = true;
  if (const HistoryRecord* record = SelectedRecord()) m_saved.rowId = record->id;
  m_rememberedHit = request;
  // Counting in locate mode already sets the current page to the one with the message, so Last is
  // not called here as it is elsewhere.
  CountRecords(request.chatId, request.kind, true, request.id);
  if (IsMultiLog(request.kind)) {
    m_multiKind = request.kind;
    ShowMultiChatPage(request.chatId, m_pager.State().CurrentPage());
  } else {
    ShowSinglePage(request.chatId, m_pager.State().CurrentPage(), request.kind);
  }
}

// Leaves the located message and rebuilds the search result as it was: filters first, then the
// list, the row and at last the page.
void CMsgRecordDlg::OnReturnFromHit() {
  if (!m_locateMode) return;
  m_locateMode = false;
  m_pageView->LayoutBrowser(false);
  // A copy, since showing the node can open a lone row, and ShowListRow then writes that row into
  // m_saved. The copy is put back at the end.
  const SavedPosition saved = m_saved;
  const bool render = m_renderOnSelect;
  m_search->SetFilters(saved.nameFilter, saved.contentFilter);
  m_renderOnSelect = render;
  ShowSelectedNode();
  m_search->ShowFilters();
  const QModelIndex node = SelectedNode();
  const int kind = CategoryKind(node);
  // The list has been refilled, so the row is found by the record's id and not by its old number.
  const int row = ListModel().FindRecord(saved.rowId);
  HistoryRecord record;
  bool found = false;
  // A partner's node has no list row to take the record from, so its time span is read from the
  // database and the id and kind are filled in by hand.
  if (!HistoryTreeModel::IsRoot(node)) {
    HistoryQuery query = MakeQuery(HistoryTreeModel::NodeId(node), kind, false);
    found = m_reader.GetConversationSpan(query, record);
    record.id = HistoryTreeModel::NodeId(node);
    record.kind = kind;
  } else if (row >= 0) {
    SelectRows({row});
    record = *ListModel().Record(row);
    found = true;
  }
  if (!found) {
    UpdatePageLabel(false);
    BlankPageView();
    return;
  }
  const std::int32_t partner = kind == kMultiPerson ? record.id : VisitorOfRecord(record);
  CountRecords(partner, kind, false, 0);
  // Set after the count, because ShowSelectedNode above went to the last page. If page 2 was
  // saved, this leads back from the last page to page 2.
  m_pager.State().SetPage(saved.page);
  m_pager.KeepPageFromNewest(saved.pageFromNewest);
  if (kind == kMultiPerson)
    ShowMultiChatPage(partner, m_pager.State().CurrentPage());
  else
    ShowSinglePage(partner, m_pager.State().CurrentPage(), kind);
  if (HistoryTreeModel::IsRoot(node))
    m_recordCard->ShowHeader(record.names, record.firstTime, record.lastTime, record.summary);
  m_saved = saved;
}

// ---- Export and import ----

QPoint CMsgRecordDlg::RecordViewCentre() const {
  // File and broadcast records hide the page view, so the card's view is used for them, and the
  // window itself when neither is on screen.
  const QWidget* card = m_recordCard->ShownView();
  const QWidget* view = m_pageView->isVisible() ? m_pageView
                        : card                  ? card
                                                : static_cast<const QWidget*>(this);
  return view->mapToGlobal(view->rect().center());
}

// ---- Deletes ----

void CMsgRecordDlg::OnDeleteMessage(const HistoryLinkRequest& request) {
  // Stays set while the question is open, as requests from outside can arrive meanwhile: BringBack
  // then resets nothing and ShowPartner returns at once. Each way out of this function must clear
  // it.
  m_deleting = true;
  if (m_host.Ask(this, kAskDelete, QStringLiteral("提示"), 1) != IDOK) {
    OnHighlightAgain();
    m_deleting = false;
    return;
  }
  if (!m_reader.DeleteHistoryRecord(request.kind, request.id)) {
    m_host.Ask(this, QStringLiteral("删除消息记录失败！"), QStringLiteral("提示"), 0);
    m_deleting = false;
    return;
  }
  const QModelIndex node = SelectedNode();
  // On a category the selected row tells which conversation to show again. On a partner's node the
  // span is read anew, and when that fails, as after the last message is gone, the view is
  // blanked.
  if (HistoryTreeModel::IsRoot(node)) {
    if (const HistoryRecord* record = SelectedRecord()) {
      ShowRowKeepingPage(*record, request.id);
    } else {
      UpdatePageLabel(false);
      BlankPageView();
    }
  } else if (IsSingleLog(request.kind)) {
    HistoryRecord span;
    HistoryQuery query = MakeQuery(HistoryTreeModel::NodeId(node), request.kind, false);
    if (m_reader.GetConversationSpan(query, span)) {
      span.id = HistoryTreeModel::NodeId(node);
      span.kind = request.kind;
      ShowRowKeepingPage(span, request.id);
    } else {
      UpdatePageLabel(false);
      BlankPageView();
    }
  }
  m_deleting = false;
}

// Shows a conversation again after one of its messages was deleted, keeping the user on the same
// page instead of jumping to the newest one.
void CMsgRecordDlg::ShowRowKeepingPage(const HistoryRecord& record, std::int32_t target) {
  const int kind = CategoryKind(SelectedNode());
  const std::int32_t partner = kind == kMultiPerson ? record.id : VisitorOfRecord(record);
  // Both positions are read before the count, which works on the same pager state.
  const int page = m_pager.State().CurrentPage();
  const int fromNewest = m_pager.PageFromNewestKept();
  CountRecords(partner, kind == kMultiPerson ? m_multiKind : kind, m_locateMode,
               m_locateMode ? target : 0);
  // In locate mode the count has chosen the page itself, so the old number is not put back.
  if (!m_locateMode) m_pager.State().SetPage(page);
  m_pager.KeepPageFromNewest(fromNewest);
  if (kind == kMultiPerson)
    ShowMultiChatPage(partner, m_pager.State().CurrentPage());
  else
    ShowSinglePage(partner, m_pager.State().CurrentPage(), kind);
  if (HistoryTreeModel::IsRoot(SelectedNode()))
    m_recordCard->ShowHeader(record.names, record.firstTime, record.lastTime, record.summary);
}

void CMsgRecordDlg::DeleteSelected() {
  m_deleting = true;
  if (m_host.Ask(this, kAskDelete, QStringLiteral("提示"), 1) != IDOK) {
    m_deleting = false;
    return;
  }
  std::vector<int> rows = SelectedRows();
  int failed = 0;
  // Goes from the last row to the first, because removing a row moves up those below it. With rows
  // 2 and 5, removing 5 leaves 2 correct; the other way round, row 5 would have become 4.
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    const HistoryRecord* record = ListModel().Record(*row);
    if (!record) continue;
    // The kind is still needed after RemoveRecord has taken the record out of the model.
    const HistoryRecord copy = *record;
    if (!HistoryDeletes::DeleteRow(m_reader.DatabasePath(), copy, VisitorOfRecord(copy))) {
      // The row stays: its history is still there.
      ++failed;
      continue;
    }
    ListModel().RemoveRecord(*row);
    if (copy.kind == kFile) m_recordCard->ClearFile();
    if (copy.kind == kBroadcast) m_recordCard->ClearBroadcast();
    m_recordCard->ClearHeader();
    BlankPageView();
    if (PageKind(copy.kind) || IsVisitor(copy.kind)) UpdatePageLabel(false);
  }
  // Failures are counted and reported once after the loop, so a failed row does not stop the rest.
  if (failed > 0)
    m_host.Ask(this, QStringLiteral("有%1条记录未能删除！").arg(failed), QStringLiteral("提示"), 0);
  m_deleting = false;
}

// Deletes the history of the selected node within a time span the user picks, then moves the tree
// to a node that still has something to show.
void CMsgRecordDlg::DeleteByRange() {
  m_deleting = true;
  const std::optional<HistoryTimeRange> range = m_host.ChooseTimeRange(this, 0);
  const QModelIndex node = SelectedNode();
  if (!range || !node.isValid()) {
    if (range) LogError(__FILE__, __LINE__, u"pdata==NULL\r\n");
    m_deleting = false;
    return;
  }
  const int kind = HistoryTreeModel::NodeKind(node);
  const std::int32_t id = HistoryTreeModel::NodeId(node);
  // Multi-person history is deleted over the whole category, given as -1, and no node has to leave
  // the tree.
  if (kind == kMultiPerson) {
    if (HistoryDeletes::DeleteNodeRange(m_reader.DatabasePath(), kind, -1, *range))
      ShowSelectedNode();
    m_deleting = false;
    return;
  }
  if (!HistoryDeletes::DeleteNodeRange(m_reader.DatabasePath(), kind, id, *range)) {
    m_host.Ask(this, QStringLiteral("删除消息记录失败！"), QStringLiteral("提示"), 0);
    m_deleting = false;
    return;
  }
  // What remains is shown without the old content search, which could make a partner with messages
  // left look empty.
  m_search->ClearContent();
  const QModelIndex root = TreeModel().RootOf(kind);
  if (id == -1) {
    m_search->ClearName();
    TreeModel().RefillCategory(m_reader, kind);
    ChooseNode(root);
  } else {
    // Carries no time range and no filter, so it covers all that is left of the partner. The node
    // goes away just when nothing at all remains, not when the chosen span is empty.
    HistoryQuery whole;
    whole.id = id;
    whole.kind = kind;
    const bool left = IsSingleLog(kind) ? m_reader.CountHistory(whole) > 0 : [&] {
      std::vector<HistoryRecord> records;
      if (kind == kFile)
        m_reader.GetFileLogList(whole, records);
      else
        m_reader.GetBroadcastLogList(whole, records);
      return !records.empty();
    }();
    if (left) {
      ShowSelectedNode();
    } else {
      // The next partner, or the first one, or (none left) the category itself.
      const int row = node.row();
      const int count = TreeModel().rowCount(root);
      // The neighbour is kept as an id because removing the node shifts the row numbers; it is
      // looked up again afterwards.
      const std::int32_t next = row + 1 < count
                                    ? HistoryTreeModel::NodeId(TreeModel().index(row + 1, 0, root))
                                : row > 0 ? HistoryTreeModel::NodeId(TreeModel().index(0, 0, root))
                                          : -1;
      // Removing the selected node makes the tree select another by itself; that one is not to be
      // shown before the intended one.
      m_renderOnSelect = false;
      TreeModel().RemoveNode(node);
      m_renderOnSelect = true;
      const QModelIndex chosen = next == -1 ? root : TreeModel().FindPartner(kind, next);
      ChooseNode(chosen);
    }
  }
  m_deleting = false;
}

// ---- Menus and conversation starts ----

std::vector<HistoryMenus::Item> CMsgRecordDlg::ListMenuItems() const {
  const HistoryRecord* record = SelectedRecord();
  return HistoryMenus::ListMenu({CategoryKind(SelectedNode()),
                                 static_cast<int>(SelectedRows().size()), record ? record->kind : 0,
                                 m_host.SendingDisabled()});
}

std::vector<HistoryMenus::Item> CMsgRecordDlg::TreeMenuItems() const {
  const QModelIndex node = SelectedNode();
  if (!node.isValid()) return {};
  return HistoryMenus::TreeMenu({HistoryTreeModel::NodeKind(node), HistoryTreeModel::NodeId(node),
                                 m_host.OwnId(), m_host.SendingDisabled()});
}

// Each action carries its command number. exec waits until the menu is gone and returns null when
// it was dismissed, so a command runs after the menu has closed.
void CMsgRecordDlg::PopupMenu(const std::vector<HistoryMenus::Item>& items, QPoint globalPos) {
  if (items.empty()) return;
  QMenu menu(this);
  for (const HistoryMenus::Item& item : items) {
    QAction* action = menu.addAction(item.text);
    action->setData(item.command);
    action->setEnabled(item.enabled);
  }
  // A position left of the screen's origin is moved to it: an x of -15 becomes 0.
  globalPos.setX(std::max(globalPos.x(), 0));
  if (QAction* chosen = menu.exec(globalPos)) OnCommand(chosen->data().toInt());
}

// The menu commands end in the same functions as the toolbar buttons; for an export the trigger
// tells whether the rows or the node were meant.
void CMsgRecordDlg::OnCommand(int command) {
  using namespace HistoryMenus;
  switch (command) {
    case kDeleteRange:
      DeleteByRange();
      break;
    case kDeleteRows:
      DeleteSelected();
      break;
    case kStartFromRow:
      StartConversationFromRow();
      break;
    case kStartFromNode:
      OpenConversationForNode();
      break;
    case kContactCard:
      ShowContactCardForNode();
      break;
    case kExportRows:
      ExportHistory(ExportTrigger::kRowsMenu);
      break;
    case kExportNode:
      ExportHistory(ExportTrigger::kNodeMenu);
      break;
    case kExportSentRecords:
      ExportSendRecord();
      break;
    default:
      break;
  }
}
