/*
 * Shows the notices of one mode in a list, with the selected one displayed beside it. Opening sets
 * up the controls, places them, then reads names and rows once; after that each change of
 * selection refills the right side according to the mode. Layout() turns size, split and mode into
 * a stored geometry, which the splitter and its hit test also read. Answers and deletions are
 * passed to the host, and a row leaves the list only when the host reports success. Closing hides
 * the window and leaves its deletion to the host.
 */
#include "MsgChatListDlg.h"

#include <QCloseEvent>
#include <QCursor>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "AppGlobals.h"
#include "Colorref.h"
#include "MessageBoxPreviews.h"
#include "MsgBoxListEx.h"
#include "NoticeListHost.h"
#include "NoticeRows.h"
#include "RichEditEx.h"
#include "RoleColours.h"
#include "SkinDraw.h"
#include "SkinFiles.h"
#include "SkinScrollWnd.h"
#include "SkinGeometry.h"
#include "SystemMessageView.h"

namespace Layout = NoticeListLayout;

namespace {

constexpr COLORREF kListBackground = RGB(244, 244, 244);
constexpr COLORREF kBand = RGB(247, 247, 247);
constexpr COLORREF kSplitterLine = RGB(214, 207, 214);
constexpr COLORREF kRecipientText = RGB(51, 51, 51);
constexpr COLORREF kDeleteText = RGB(119, 119, 119);
constexpr COLORREF kLabelText = RGB(102, 102, 102);  // 4.5:1 on the band's light grey
constexpr int kCaptionSide = 40;
// The answer button's right part that opens the menu of answers.
constexpr int kMenuStrip = 15;

const char16_t* TitleOf(int mode) {
  switch (mode) {
    case CMsgChatListDlg::kBroadcasts: return u"广播消息";
    case CMsgChatListDlg::kSystemMessages: return u"系统消息";
    default: return u"验证消息";
  }
}

QFont TextFont() {
  QFont font;
  font.setFamilies({QStringLiteral("宋体")});
  font.setPixelSize(12);
  return font;
}

// A thin first line (100 twips) and a start indent of 50 twips on every paragraph.
void IndentPane(CRichEditEx& pane) {
  // The text gains a line in front, so this runs once after each fill; a second run on the same
  // text would add another thin line.
  QTextCursor cursor(pane.document());
  cursor.movePosition(QTextCursor::Start);
  QTextCharFormat thin;
  thin.setFontPointSize(100 / 20.0);
  cursor.insertText(QStringLiteral("\n"), thin);
  QTextBlockFormat indent;
  // 50 twips are 2.5 points, which at 96 pixels to 72 points make about 3.3 pixels. The whole
  // document is selected after the insertion, so the thin line is indented too.
  indent.setLeftMargin(50 / 20.0 * 96 / 72);
  cursor.select(QTextCursor::Document);
  cursor.mergeBlockFormat(indent);
  pane.moveCursor(QTextCursor::Start);
}

}  // namespace

CMsgChatListDlg::CMsgChatListDlg(NoticeListHost& host, int mode)
    : CTenSileDialog(nullptr), m_host(host), m_mode(mode), m_split(Layout::InitialSplit(mode)),
      m_splitterDrag(*this, {[this](QPoint at) { return InSplitterZone(at); },
                             [this](int x) { return Layout::ClampDragLine(m_geometry, size(), x); },
                             [this] { return m_geometry.list; },
                             [this](int x) {
                               // The new split is measured against the geometry of the last
                               // layout, so it has to be taken before Layout() replaces that
                               // geometry.
                               m_split = Layout::SplitForLine(m_geometry, x);
                               Layout();
                               update();
                             }}) {
  // The host owns the window; if Qt also deleted it on close, it would be freed twice.
  setAttribute(Qt::WA_DeleteOnClose, false);
  m_list = new CMsgBoxListEx(this);
  m_pane = new CRichEditEx(this);
  // These two views exist in one mode each and are null otherwise, so HtmlView() and Recipients()
  // may be called only in the matching mode.
  if (m_mode == kSystemMessages) m_html = new SystemMessageView(this);
  if (m_mode == kBroadcasts) m_recipients = new QLineEdit(this);
}

CMsgChatListDlg::~CMsgChatListDlg() = default;

void CMsgChatListDlg::Open() {
  OnInitDialog();
  show();
}

void CMsgChatListDlg::ShowRestore() {
  RestoreAndRaise();
}

// The order counts: the elements get their images before Layout() places them, the names are read
// before the rows because showing the first row already looks names up, and m_initialised comes
// last so that earlier resize events don't trigger a layout.
bool CMsgChatListDlg::OnInitDialog() {
  CTenSileDialog::OnInitDialog();
  setWindowIcon(ExtractIconFromPack(QStringLiteral("kiv_msgbox.ico"), g_strIconIndexPath,
                                    g_strIconDataPath));
  setWindowTitle(QString::fromUtf16(TitleOf(m_mode)));
  if (m_mode == kFriendRequests) m_host.ResetVerifyCount();
  if (m_recipients) {
    m_recipients->setReadOnly(true);
    m_recipients->setFrame(false);
    m_recipients->setFont(TextFont());
    QPalette palette = m_recipients->palette();
    palette.setColor(QPalette::Base, ColorFromRef(kBand));
    palette.setColor(QPalette::Text, ColorFromRef(kRecipientText));
    m_recipients->setPalette(palette);
  }
  m_pane->setReadOnly(true);
  m_pane->m_readOnly = 1;
  m_pane->SetTextFont(QStringLiteral("宋体"), 200, Qt::black);
  m_pane->setVisible(m_mode != kSystemMessages);
  setMinimumSize(Layout::kMinimumSize);
  setGeometry(QRect(QPoint(200, 200), Layout::InitialSize(m_mode)));
  m_rcRestore = m_rcLast = geometry();

  m_list->m_background = kListBackground;
  m_list->SetMode(CMsgBoxListEx::kNoticeMode);
  m_list->m_notifyClick = true;
  // The map is searched when a name is asked for, so this can be set while m_names is still empty.
  // An id without a name shows as its number.
  m_list->m_senderName = [this](std::int32_t id) {
    const auto found = m_names.find(id);
    return found != m_names.end() ? found->second : QString::number(id);
  };
  m_list->m_onDoubleClick = [this] {
    const NoticeRow* row = SelectedRow();
    if (m_mode == kBroadcasts && row) m_host.OpenBroadcastWindow(*row);
  };
  QObject::connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
                   [this] { OnSelectionChanged(); });

  // Indexed by element id. Entry 0 belongs to no element, and the three caption buttons have no
  // text.
  const char16_t* captions[Layout::kElementCount] = {nullptr, nullptr, nullptr, nullptr,
                                                     u"同意并添加为好友", u"接收者：", u"删 除"};
  for (int id = Layout::kMinimise; id < Layout::kElementCount; ++id) {
    CExControl& element = Element(id);
    element.m_nKind = id == Layout::kRecipientsLabel ? CExControl::kLabel : CExControl::kPushButton;
    element.m_nID = id;
    if (captions[id]) {
      element.m_strText = QString::fromUtf16(captions[id]);
      element.SetFont(12, 400, false, QStringLiteral("宋体"));
      element.m_bAlignCenter = id != Layout::kRecipientsLabel;
    }
    AddControl(id, &element);
  }
  Element(Layout::kDelete).m_clrText = Element(Layout::kDelete).m_clrHover = kDeleteText;
  Element(Layout::kRecipientsLabel).m_clrText = kLabelText;
  Element(Layout::kAnswer).m_nLeftEdge = Element(Layout::kAnswer).m_nRightEdge = 30;
  // The caption starts 57 pixels left of the button's middle, clear of the drop arrow in its
  // right 15 pixels (centred, it ran into the arrow), white on the filled button as on every
  // primary button (black read 4.2:1 on the accent).
  Element(Layout::kAnswer).m_nTextDX = -57;
  Element(Layout::kAnswer).m_clrText = Element(Layout::kAnswer).m_clrHover = RGB(255, 255, 255);
  // The layout gives maximise and minimise the same rectangle, so only one of them may be visible.
  Element(Layout::kMaximise).SetVisible(false);
  Element(Layout::kAnswer).SetVisible(false);
  Element(Layout::kDelete).SetVisible(false);
  Element(Layout::kRecipientsLabel).SetVisible(m_mode == kBroadcasts);
  LoadSkin();
  Layout();
  m_names = m_host.NameMap();
  LoadRows();
  m_initialised = true;
  return true;
}

void CMsgChatListDlg::LoadSkin() {
  m_form = LoadSkinImage(QStringLiteral("kiv_msgbox_form.gif"), true);
  const QImage* caption = LoadSkinImage(QStringLiteral("V4_4_Btn_1.png"));
  // Indexed by element id: minimise takes its frames from y = 0 of the shared image, maximise from
  // 40 and close from 80.
  const int rows[] = {0, 0, 40, 80};
  for (int id : {Layout::kMinimise, Layout::kMaximise, Layout::kClose}) {
    CExControl& button = Element(id);
    button.m_pImage = caption;
    button.m_nFrameWidth = button.m_nFrameHeight = kCaptionSide;
    button.m_nFrameCount = 3;
    button.m_nSrcY = rows[id];
  }
  Element(Layout::kAnswer).SetImage(LoadSkinImage(QStringLiteral("btn_friend.png")), 3);
  Element(Layout::kDelete).SetImage(LoadSkinImage(QStringLiteral("head_btn2.png")), 4);
  m_list->m_selection = SelectedRowColour();
  const QImage* bar = LoadSkinImage(QStringLiteral("kiv_scrollbar.gif"));
  CSkinScrollWnd::SkinWindow(m_scrollFrames[0], m_list, bar);
  CSkinScrollWnd::SkinWindow(m_scrollFrames[1], m_pane, bar);
  update();
}

void CMsgChatListDlg::Layout() {
  // Before :: the compiler looks only for namespaces and types, so Layout:: means the namespace
  // even inside the method of that name.
  m_geometry = Layout::LayOut(size(), m_split, m_mode);
  // The corrected split is kept. A split of 300 in a window 510 wide becomes 240 and stays 240
  // when the window is widened again.
  m_split = m_geometry.split;
  for (int id = Layout::kMinimise; id < Layout::kElementCount; ++id)
    Element(id).MoveTo(m_geometry.elements[static_cast<std::size_t>(id)]);
  m_list->setGeometry(m_geometry.list);
  if (m_html) m_html->setGeometry(m_geometry.htmlView);
  if (m_mode != kSystemMessages) m_pane->setGeometry(m_geometry.readingPane);
  if (m_recipients) m_recipients->setGeometry(m_geometry.recipients);
}

void CMsgChatListDlg::LoadRows() {
  std::vector<MsgBoxListRow> rows;
  // The returned vector lives until the loop ends, so its rows can be moved out instead of copied.
  for (NoticeRow& row : m_host.Rows(m_mode))
    rows.emplace_back(std::move(row));
  m_list->Model().SetRows(std::move(rows));
  m_list->SetCurrentRow(m_list->Model().Count() > 0 ? 0 : -1);
  // Called directly because currentChanged doesn't fire when the current row stays the same, as in
  // an empty list. The handler may therefore run twice for one row and has to bear that.
  OnSelectionChanged();
}

// The pointer leads into the list's model and is good only until the rows are replaced. It is null
// without a selection or when the entry holds another kind of row.
const NoticeRow* CMsgChatListDlg::SelectedRow() const {
  const int row = m_list->CurrentRow();
  if (row < 0 || row >= m_list->Model().Count()) return nullptr;
  return std::get_if<NoticeRow>(&m_list->Model().Row(row));
}

void CMsgChatListDlg::OnSelectionChanged() {
  // Both buttons are hidden first, so a row shows just the one its type calls for and no row shows
  // none. Without a row the pane keeps its text; RemoveSelectedRow() clears it.
  Element(Layout::kAnswer).SetVisible(false);
  Element(Layout::kDelete).SetVisible(false);
  const NoticeRow* row = SelectedRow();
  if (!row) return;
  // A copy, so that what is shown doesn't depend on the model's row while the host is being
  // called.
  const NoticeRow shown = *row;
  switch (m_mode) {
    case kBroadcasts:
      ShowBroadcast(shown);
      break;
    case kSystemMessages:
      m_html->ShowMessage(shown.body);
      break;
    default:
      ShowRequest(shown);
      break;
  }
  update();
}

void CMsgChatListDlg::ShowBroadcast(const NoticeRow& row) {
  m_host.MarkBroadcastRead(row);
  const bool notice = row.partner == kRefusedNotice;
  // The previews' plain writer: the refusal notice as orange first line and grey rest (the
  // writer's "own" entry), any other row as RTF body or plain title.
  MsgBoxEntry entry;
  PreviewContext context;
  context.ownId = -1;
  context.faceName = QStringLiteral("宋体");
  // The two ids only steer the writer: a notice gets -1, equal to ownId, and counts as "own"; any
  // other row gets 0 and doesn't.
  entry.peerId = notice ? context.ownId : 0;
  entry.body = notice ? QString() : row.body;
  entry.subject = notice ? row.body : row.title;
  ShowPlainPreview(*m_pane, entry, context);
  IndentPane(*m_pane);
  // A refusal notice names the signed-in user as recipient, or nobody if the map lacks the name.
  // Other rows list their stored ids, with the number standing in for a missing name.
  const auto own = m_names.find(m_host.OwnUserId());
  m_recipients->setText(notice ? (own != m_names.end() ? own->second : QString())
                               : FormatRecipients(row.partner, m_names));
  // setText() leaves the cursor at the end, which would scroll a long list to its last names;
  // position 0 shows the first ones.
  m_recipients->setCursorPosition(0);
}

void CMsgChatListDlg::ShowRequest(const NoticeRow& row) {
  m_pane->SetRtf(QString());
  QTextCursor cursor(m_pane->document());
  // Only type 30 can be answered, so it shows the answer button and the remark, or "无" if that is
  // empty. Any other type shows its result text and can only be deleted.
  if (row.requestType == 30) {
    Element(Layout::kAnswer).SetVisible(true);
    cursor.insertText(QStringLiteral("备注：") + (row.body.isEmpty() ? QStringLiteral("无") : row.body));
  } else {
    Element(Layout::kDelete).SetVisible(true);
    cursor.insertText(row.title);
  }
}

bool CMsgChatListDlg::OnControlClick(int id) {
  switch (id) {
    case Layout::kMinimise:
      showMinimized();
      break;
    case Layout::kClose:
      CloseWindow();
      break;
    case Layout::kAnswer: {
      QRect button;
      Element(Layout::kAnswer).GetRect(button);
      // The click brings only the element's id, so the pointer's position decides which part was
      // hit. In a window 510 wide the button covers x 370 to 494: below 480 the request is agreed
      // to at once, from 480 on the menu opens.
      const QPoint pointer = mapFromGlobal(QCursor::pos());
      if (pointer.x() < button.right() + 1 - kMenuStrip) {
        OnCommand(kAgreeAndAdd);
        break;
      }
      // bottom() is the button's last pixel row, so + 2 leaves one row free: a button from 48 to
      // 72 puts the menu at 74.
      const QPoint at = mapToGlobal(QPoint(std::max(0, button.left() + 49), button.bottom() + 2));
      const int chosen = m_host.ChooseAnswer(this, at);
      // OnCommand() looks the selection up afresh, so no row pointer is held while the menu is
      // open. A menu left without a choice does nothing.
      if (chosen == kAgree || chosen == kRefuse) OnCommand(chosen);
      break;
    }
    case Layout::kDelete: {
      const NoticeRow* row = SelectedRow();
      if (row && m_host.DeleteRequest(*row)) RemoveSelectedRow();
      break;
    }
    default:
      break;
  }
  return true;
}

void CMsgChatListDlg::OnCommand(int command) {
  const NoticeRow* row = SelectedRow();
  if (m_mode != kFriendRequests || !row || row->sender == 0) return;
  // The commands become the host's answers by their distance from the first: 50000 gives 0, 50001
  // gives 1, 50002 gives 2. Other commands are dropped below.
  const int answer = command - kAgreeAndAdd;
  if (answer < 0 || answer > 2) return;
  if (m_host.AnswerRequest(*row, answer)) RemoveSelectedRow();
}

void CMsgChatListDlg::RemoveSelectedRow() {
  const int selected = m_list->CurrentRow();
  if (selected < 0) return;
  std::vector<MsgBoxListRow> rows;
  for (int i = 0; i < m_list->Model().Count(); ++i)
    if (i != selected) rows.push_back(m_list->Model().Row(i));
  m_list->Model().SetRows(std::move(rows));
  // The row that moves up into the gap is selected, or the new last one: removing index 2 of three
  // rows selects 1, and removing the only row gives -1, no selection.
  m_list->SetCurrentRow(std::min(selected, m_list->Model().Count() - 1));
  OnSelectionChanged();
  if (m_list->Model().Count() == 0) m_pane->SetRtf(QString());
  m_host.RepaintRecentPane();
}

void CMsgChatListDlg::CloseWindow() {
  // Reports to the host once per window. After the first report the host may already hold a new
  // window for this mode, and a second report would close that one.
  if (m_closing) return;
  m_closing = true;
  hide();
  m_host.Closed(m_mode);  // may delete this window
}

void CMsgChatListDlg::closeEvent(QCloseEvent* event) {
  // Qt's own closing is refused, so the close event takes the same path as the close button.
  event->ignore();
  CloseWindow();
}

void CMsgChatListDlg::DrawDialog(QPainter* dc) {
  const int W = width();
  const int H = height();
  dc->fillRect(rect(), Qt::white);
  DrawSkinStrip(this, dc, m_form, 490, 310, 55, 160, 10, 50);
  if (m_mode != kSystemMessages)
    dc->fillRect(QRect(QPoint(1, 40), QPoint(W - 2, 79)), ColorFromRef(kBand));
  // The list covers x 1 to m_split, so the line stands one free pixel to its right: with a split
  // of 300 it is at 302. It ends one pixel above the window's bottom edge.
  dc->fillRect(QRect(m_split + 2, 40, 1, H - 41), ColorFromRef(kSplitterLine));
  QFont title = TextFont();
  dc->setFont(title);
  dc->setPen(ColorFromRef(g_skinColors.qcolor[5]));
  const QRect titleRect(QPoint(20, 15), QPoint(W - 121, 29));
  dc->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               dc->fontMetrics().elidedText(windowTitle(), Qt::ElideRight, titleRect.width()));
  DrawControls(dc);
}

bool CMsgChatListDlg::InSplitterZone(QPoint at) const {
  const QRect list = m_geometry.list;
  // The first x past the list, which itself doesn't count: a list ending at 300 gives 301, and the
  // zone takes x 302 to 310.
  const int right = list.right() + 1;
  return at.x() > right && at.x() < right + Layout::kSplitterZone && at.y() > list.top() &&
         at.y() < list.bottom() + 1;
}

bool CMsgChatListDlg::PreTranslateMessage(const InputMessage& msg) {
  // The splitter comes before the elements, so a running drag isn't taken for a click on one.
  // Messages of the list and the other child views are not offered to it.
  if (msg.window == this && m_splitterDrag.Handle(msg.message, mapFromGlobal(msg.pt))) return true;
  if (RouteInputToControls(msg)) return true;
  return CTenSileDialog::PreTranslateMessage(msg);
}

int CMsgChatListDlg::OnNcHitTest(const QPoint& screenPt) {
  // HTCLIENT makes a press in the strip ordinary mouse input, which the splitter needs to start a
  // drag.
  if (InSplitterZone(mapFromGlobal(screenPt))) return HTCLIENT;
  return CTenSileDialog::OnNcHitTest(screenPt);
}

QRect CMsgChatListDlg::OnSizing(Qt::Edges edges, const QRect& rect) {
  return KeepMinimumSize(edges, rect, Layout::kMinimumSize);
}

void CMsgChatListDlg::resizeEvent(QResizeEvent* event) {
  CTenSileDialog::resizeEvent(event);
  if (!m_initialised) return;
  Layout();
  update();
  // An empty size is not remembered as a placement to return to.
  if (width() > 0 && height() > 0) RememberLastPlacement();
}
