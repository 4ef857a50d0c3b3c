/*
 * Shows one page of a conversation's stored messages and lets the user move between pages. The
 * Load methods set m_conversation and clear the view; ShowPage then reads the page through
 * ChatRecordPages, appends each entry at the end of the document and brings the page controls up
 * to date. The page buttons and the page box set m_currentPage and reload by the same path. A
 * conversation id of -1 means there is nothing to read. CreateHidden must run first, because it
 * creates the view and the page box.
 */
#include "ChatRecordDlg.h"

#include <QKeyEvent>
#include <algorithm>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include "ChatLocations.h"
#include "ChatLogStatements.h"
#include "ContactDirectory.h"
#include "ContactModelCalls.h"
#include "ContactSettings.h"
#include "DisplayNames.h"
#include "FileResultLine.h"
#include "HistoryCalls.h"
#include "HistoryKind.h"
#include "LocationPageLink.h"
#include "MessageViewMessages.h"
#include "RichEditCtrlEx.h"
#include "RoleColours.h"
#include "SharedFonts.h"
#include "SkinFiles.h"
#include "StoredBodyFormat.h"
#include "TextHelpers.h"
#include "UserSetup.h"

namespace {

// 200 twips are 10 points, which is 13.3 pixels at 96 dpi.
constexpr int kMessageIndentPixels = 13;  // 200 twips
constexpr COLORREF kEditFrame = RGB(127, 157, 185);
// Stands in a stored send result between the text to show and the row id of the members' results.
const QString kResultMarker = QStringLiteral("[fileResultId]");

QString UnixLines(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

QTextCharFormat LineFormat(COLORREF colour, int height, const QString& face) {
  QTextCharFormat format;
  format.setFontWeight(QFont::Normal);
  format.setFontItalic(false);
  format.setFontUnderline(false);
  format.setFontStrikeOut(false);
  format.setForeground(ColorFromRef(colour));
  // The height comes in twips, twenty to a point: 180 gives 9 points.
  format.setFontPointSize(height / 20.0);
  format.setFontFamilies({face});
  return format;
}

// Sets the margin of the last block only, so the blocks above keep theirs. Each insertion starts
// here, which lets flush header lines and indented messages alternate.
QTextCursor EndOf(CRichEditCtrlEx* view, int indent) {
  QTextCursor cursor(view->document());
  cursor.movePosition(QTextCursor::End);
  QTextBlockFormat block = cursor.blockFormat();
  block.setLeftMargin(indent);
  cursor.setBlockFormat(block);
  return cursor;
}

}  // namespace

BEGIN_MESSAGE_MAP(CChatRecordDlg, CExDialog)
ON_MESSAGE(kMsgDetailLinkClicked, OnDetailsLink)
END_MESSAGE_MAP()

CChatRecordDlg::CChatRecordDlg(QWidget* parent, std::int32_t ownId)
    : CExDialog(parent), m_ownId(ownId) {
  setWindowFlags(Qt::Widget);
  m_bCaptionDrag = false;
  m_conversation.group = true;
  // An explicit hide keeps Qt from showing the pane along with its parent.
  hide();
}

CChatRecordDlg::~CChatRecordDlg() = default;

// Runs the initialisation without showing the dialog. The Load methods return at once while m_view
// is null, so this has to come before them.
void CChatRecordDlg::CreateHidden() {
  OnInitDialog();
}

// The timer is touched only when the state changes, so showing a shown pane again does not restart
// it. The view is used without a null check, hence only after CreateHidden.
void CChatRecordDlg::ShowOnPage(bool shown) {
  if (shown && !m_refreshing) {
    m_view->SetTimer(kViewTimer, static_cast<UINT>(m_view->m_timerPeriod));
  } else if (!shown && m_refreshing) {
    m_view->KillTimer(kViewTimer);
  }
  m_refreshing = shown;
  setVisible(shown);
}

QWidget* CChatRecordDlg::ScrolledView() {
  return m_view;
}

void CChatRecordDlg::OnCancel() {
  CExDialog::OnCancel();
  // Posted, not sent, so the window handles it after this call has returned.
  if (const auto* window = dynamic_cast<const CWnd*>(parentWidget()))
    ::PostMessage(window->GetSafeHwnd(), kMsgHistoryPaneClosed);
}

bool CChatRecordDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  m_faceName = UserSetup::Instance().strFont;
  // The view and the page box are children of the pane, so Qt deletes them with it.
  m_view = new CRichEditCtrlEx(this);
  m_view->setObjectName(QStringLiteral("view%1").arg(kViewId));
  m_view->setReadOnly(true);
  m_view->m_viewRole = 1;
  m_view->m_owner = GetSafeHwnd();
  m_view->setFrameShape(QFrame::NoFrame);
  QPalette palette = m_view->palette();
  palette.setColor(QPalette::Base, Qt::white);
  m_view->setPalette(palette);
  m_pageBox = new QLineEdit(this);
  m_pageBox->setObjectName(QStringLiteral("edit%1").arg(kPageBoxId));
  m_pageBox->setMaxLength(6);
  m_pageBox->setFrame(false);
  m_pageBox->setAlignment(Qt::AlignCenter);
  m_pageBox->setFont(MakeSkinFont(12, 400, false, QStringLiteral("宋体")));
  // Lets eventFilter see each key before the page box does.
  m_pageBox->installEventFilter(this);
  QObject::connect(m_pageBox, &QLineEdit::textChanged, this, [this] { OnPageTextChange(); });

  // The loop relies on the element ids running from 1 to 5 without a gap.
  for (int id = kMore; id <= kPreviousPage; ++id) {
    CExControl& element = m_elements[static_cast<std::size_t>(id)];
    element.m_nID = id;
    element.m_nKind = id == kMore ? CExControl::kLink : CExControl::kPushButton;
    AddControl(id, &element);
  }
  CExControl& more = m_elements[kMore];
  more.SetText(QStringLiteral("更多>>"));
  more.SetFont(12, 400, false, QStringLiteral("宋体"));
  m_elements[kFirstPage].SetTipText(QStringLiteral("第一页"));
  m_elements[kPreviousPage].SetTipText(QStringLiteral("上一页"));
  m_elements[kNextPage].SetTipText(QStringLiteral("下一页"));
  m_elements[kLastPage].SetTipText(QStringLiteral("最后一页"));
  LoadSkin();
  // setText emits textChanged; the flag keeps OnPageTextChange from checking a text that the pane
  // sets itself.
  m_fixingPageText = true;
  m_pageBox->setText(QStringLiteral("1"));
  m_fixingPageText = false;
  // Ids 2 to 5 are the page buttons. They stay disabled until UpdatePageControls knows the page
  // and the page count.
  for (int id = kFirstPage; id <= kPreviousPage; ++id)
    m_elements[static_cast<std::size_t>(id)].m_bEnabled = false;
  ReloadNames();
  // Set before Layout, which places the widgets only once this is true.
  m_initialised = true;
  Layout();
  return true;
}

void CChatRecordDlg::LoadSkin() {
  m_background = GetSkinColorValue(QStringLiteral("q-chatrecorddlg"), QStringLiteral("clr1"),
                                   QStringLiteral("222,235,243"));
  const QImage* buttons = LoadSkinImage(QStringLiteral("kiv_chatrd_btnset.png"));
  // The picture's rows: first, previous, next, last page.
  const std::pair<Element, int> rows[] = {
      {kFirstPage, 0}, {kPreviousPage, 21}, {kNextPage, 42}, {kLastPage, 63}};
  // The picture's order differs from the enum's, so the row cannot be computed from the id:
  // kPreviousPage is 5 but takes the second row, at 21.
  for (const auto& [id, row] : rows) {
    CExControl& button = m_elements[id];
    button.m_pImage = buttons;
    button.m_nFrameWidth = button.m_nFrameHeight = 21;
    button.m_nFrameCount = 4;
    button.m_nSrcY = row;
  }
  CExControl& more = m_elements[kMore];
  more.m_clrText = more.m_clrHover = more.m_clrPressed = LinkColour();
  update();
}

// Only stores the values; nothing is reloaded. The category matters for a visitor's conversation
// alone, when OpenMessageManager passes it as the kind.
void CChatRecordDlg::SetConversation(bool visitor, std::int32_t category) {
  m_conversation.visitor = visitor;
  m_category = category;
}

// Runs once, from OnInitDialog, so names that change later are not picked up here.
void CChatRecordDlg::ReloadNames() {
  m_names.clear();
  LoadDisplayNameMap(1, m_names);
  LoadDisplayNameMap(2, m_names);
}

QString CChatRecordDlg::GetDisplayName(std::int32_t id) const {
  const auto found = m_names.find(id);
  if (found != m_names.end() && !found->second.isEmpty()) return found->second;
  // Someone the tables do not hold (the signed-in user, a contact learnt from the server
  // meanwhile): the own record's or the contact cache's name.
  ContactInfo info = ContactModelCalls::Current().OwnRecord();
  // info still holds the own record if the lookup leaves it unfilled; comparing the id again below
  // keeps the user's own name off somebody else's message. With no name found, the number itself
  // is shown.
  if (info.m_nId != id) ContactDirectory::Current().GetContactInfo(id, info, false);
  return info.m_nId == id && !info.m_strName.isEmpty() ? info.m_strName : QString::number(id);
}

void CChatRecordDlg::LoadGroupLogId(std::int32_t creatorId, std::int32_t chatId) {
  if (!m_view) return;
  m_view->ClearContent();
  const std::int32_t id = FindMultiLogId(creatorId, chatId);
  // Any id not above 0 becomes -1, for which nothing is read and the message manager is not
  // opened.
  m_conversation.id = id > 0 ? id : -1;
  LoadGroupPage(m_conversation.id, -1);
  QTextCursor start(m_view->document());
  m_view->setTextCursor(start);
}

void CChatRecordDlg::LoadGroupPage(std::int32_t multiLogId, std::int32_t page) {
  if (!m_view) return;
  m_view->ClearContent();
  m_conversation.group = true;
  m_conversation.id = multiLogId;
  // Checked after clearing, so the previous conversation's text does not stay in the view.
  if (multiLogId == -1) return;
  ShowPage(page);
}

void CChatRecordDlg::LoadSinglePage(std::int32_t peerId, std::int32_t page) {
  if (!m_view) return;
  m_conversation.id = peerId;
  m_conversation.group = false;
  m_view->ClearContent();
  if (peerId == -1) return;
  ShowPage(page);
}

// Appends to the view, so the caller must have cleared it. The names are resolved through
// GetDisplayName while the page is read.
void CChatRecordDlg::ShowPage(int page) {
  const ChatRecordPages::Page read = ChatRecordPages::ReadPage(
      m_conversation, page, m_ownId, [this](std::int32_t id) { return GetDisplayName(id); });
  if (read.count) {
    m_pageCount = ChatRecordPages::PageCount(*read.count);
    // With 3 pages, -1 and 9 both give page 3 and 0 gives page 1. std::clamp needs an upper bound
    // not below the lower, so PageCount has to return at least 1.
    m_currentPage = page == -1 ? m_pageCount : std::clamp(page, 1, m_pageCount);
  } else {
    // Without a count the pane falls back to page 1 and m_pageCount keeps its earlier value.
    m_currentPage = 1;
  }
  for (const ChatRecordPages::Entry& entry : read.entries) {
    switch (entry.kind) {
      case ChatRecordPages::Entry::kLine:
        InsertHeaderLine(entry.text, entry.colour, entry.height);
        break;
      case ChatRecordPages::Entry::kSendResult:
        AppendSendResult(entry.text);
        break;
      case ChatRecordPages::Entry::kMessage:
        // A message of type 2 carries a location as text and is shown as a sentence with a link.
        if (entry.messageType == 2)
          FormatLocation(UnixLines(entry.text).trimmed(), entry.style);
        else
          InsertMessage(entry.text, entry.style);
        break;
    }
  }
  ScrollToEnd();
  UpdatePageControls();
}

void CChatRecordDlg::ReloadCurrentPage() {
  if (!m_view) return;
  m_view->ClearContent();
  if (m_conversation.id == -1) return;
  // The messages are counted again, so m_currentPage may move if the number of pages has changed.
  ShowPage(m_currentPage);
  m_view->setFocus();
}

void CChatRecordDlg::InsertHeaderLine(const QString& text, COLORREF colour, int height) {
  QTextCursor cursor = EndOf(m_view, 0);
  cursor.insertText(UnixLines(StripEmoji(text)), LineFormat(colour, height, m_faceName));
}

void CChatRecordDlg::InsertMessage(const QString& content, const QString& style) {
  QString text = UnixLines(content);
  // The block inserted below ends the message, so its own trailing breaks would show as blank
  // lines: "Hi\r\n\r\n" becomes "Hi". The loop looks for \n alone and therefore needs the
  // conversion done first.
  while (text.endsWith(u'\n'))
    text.chop(1);
  QTextCursor cursor = EndOf(m_view, kMessageIndentPixels);
  m_view->InsertMessageBody(cursor, text, StoredBodyCodes(true), StyleFormat(style));
  // The new block takes over the message's format, indent included, so its margin is put back to
  // 0.
  cursor.insertBlock();
  QTextBlockFormat plain = cursor.blockFormat();
  plain.setLeftMargin(0);
  cursor.setBlockFormat(plain);
}

// "Sent[fileResultId]17" gives the prefix "Sent" and row 17, whose members are then looked up.
// Without the marker, or when no number follows it, both member lists stay empty and the line is
// written with the prefix alone.
void CChatRecordDlg::AppendSendResult(const QString& text) {
  const qsizetype marker = text.indexOf(kResultMarker);
  const QString prefix = UnixLines(marker < 0 ? text : text.left(marker)).trimmed();
  bool ok = false;
  const std::int32_t rowId =
      marker < 0 ? 0 : text.mid(marker + kResultMarker.size()).trimmed().toInt(&ok);
  std::vector<std::int32_t> received;
  std::vector<std::int32_t> failed;
  if (ok) GetFileResultMembers(rowId, received, failed);
  const auto names = [this](const std::vector<std::int32_t>& ids) {
    QStringList list;
    for (std::int32_t id : ids)
      list << GetDisplayName(id);
    return list;
  };
  QTextCursor cursor = EndOf(m_view, 0);
  WriteFileResultLine(*m_view, cursor, prefix, {names(received), names(failed)},
                      LineFormat(ChatRecordPages::kNotice, kNoticeHeight, m_faceName));
  m_view->setTextCursor(cursor);
}

void CChatRecordDlg::FormatLocation(const QString& content, const QString& style) {
  const std::optional<LocationText> location = ParseLocationText(content);
  // A text that cannot be parsed adds nothing; a header line already inserted for it stays.
  if (!location) return;
  QString line = QStringLiteral("我在这里(%1)，点击查看：").arg(location->address);
  line += LocationPageLink(location->coord2, location->coord1);
  InsertMessage(line + QStringLiteral("\r\n"), style);
}

void CChatRecordDlg::ScrollToEnd() {
  QTextCursor end(m_view->document());
  end.movePosition(QTextCursor::End);
  m_view->setTextCursor(end);
  // Moving the cursor only makes its line visible; the scroll bar is set as well to reach the very
  // bottom.
  m_view->verticalScrollBar()->setValue(m_view->verticalScrollBar()->maximum());
}

LRESULT CChatRecordDlg::OnDetailsLink(WPARAM wParam, LPARAM) {
  if (m_view) m_view->ToggleClickedDetailLink(wParam == 1);
  return 0;
}

// The page methods change m_currentPage, then update the controls, then reload. ShowPage updates
// the controls again after counting, but it is not reached while the conversation id is -1, so the
// first update is the one that counts then.
void CChatRecordDlg::FirstPage() {
  m_currentPage = 1;
  UpdatePageControls();
  ReloadCurrentPage();
}

void CChatRecordDlg::PreviousPage() {
  if (m_currentPage > 1) --m_currentPage;
  UpdatePageControls();
  ReloadCurrentPage();
}

void CChatRecordDlg::NextPage() {
  // At the last page the number stays, but the page is still read again.
  if (m_currentPage < m_pageCount) ++m_currentPage;
  UpdatePageControls();
  ReloadCurrentPage();
}

void CChatRecordDlg::LastPage() {
  m_currentPage = m_pageCount;
  UpdatePageControls();
  ReloadCurrentPage();
}

void CChatRecordDlg::GoToTypedPage() {
  const std::optional<int> page =
      ChatRecordPages::RequestedPage(m_pageBox->text(), m_currentPage, m_pageCount);
  // Without a valid request the view and the typed text are left as they are.
  if (!page) return;
  m_currentPage = *page;
  UpdatePageControls();
  ReloadCurrentPage();
}

// A group opens by its multi-person log id, a single conversation by the peer's id, so the kind
// passed along must match the id.
void CChatRecordDlg::OpenMessageManager() {
  if (m_conversation.id == -1) return;
  if (m_conversation.group)
    HistoryCalls::Current().OpenHistoryFor(HistoryKind::kMultiPerson, m_conversation.id, true);
  else
    HistoryCalls::Current().OpenHistoryFor(m_conversation.visitor ? m_category : HistoryKind::kSingle,
                                           m_conversation.id, false);
}

void CChatRecordDlg::UpdatePageControls() {
  if (!m_pageBox) return;
  const QString current = QString::number(m_currentPage);
  // An equal text is left alone, which keeps the user's cursor and selection in the box.
  if (m_pageBox->text() != current) {
    m_fixingPageText = true;
    m_pageBox->setText(current);
    m_pageBox->setCursorPosition(int(current.size()));
    m_fixingPageText = false;
  }
  // Needed before Layout, which sizes the page box by this width.
  m_digitWidth = ChatRecordPages::DigitWidth(m_pageCount);
  // On page 2 of 3 all four buttons are enabled; on page 1 of 1 none is.
  m_elements[kFirstPage].m_bEnabled = m_currentPage > 1;
  m_elements[kPreviousPage].m_bEnabled = m_currentPage > 1;
  m_elements[kNextPage].m_bEnabled = m_currentPage < m_pageCount;
  m_elements[kLastPage].m_bEnabled = m_currentPage < m_pageCount;
  Layout();
}

// Runs for every change of the text, so it also catches pasted text, which the key filter does not
// check. No fix means the text may stay.
void CChatRecordDlg::OnPageTextChange() {
  if (m_fixingPageText) return;
  const std::optional<ChatRecordPages::PageTextFix> fix =
      ChatRecordPages::FixPageText(m_pageBox->text(), m_pageCount);
  if (!fix) return;
  // Setting the corrected text emits textChanged again; without the flag this method would call
  // itself.
  m_fixingPageText = true;
  m_pageBox->setText(fix->text);
  if (fix->selectAll)
    m_pageBox->selectAll();
  else
    m_pageBox->setCursorPosition(int(fix->text.size()));
  m_fixingPageText = false;
}

// Returning true keeps the key from the page box, false lets it through.
bool CChatRecordDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched != m_pageBox || event->type() != QEvent::KeyPress)
    return CExDialog::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      GoToTypedPage();
      return true;
    // Backspace and Delete can carry a control character as their text, which the digit test below
    // would swallow, so they are let through by key.
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
      return false;
    default:
      break;
  }
  // Digits of the main keys and the keypad pass; other keys with a text are swallowed, bare
  // modifiers pass.
  const QString text = key->text();
  // "5" passes and "a" is swallowed; Home and End pass because they have no text.
  return !text.isEmpty() && !std::all_of(text.begin(), text.end(), [](QChar c) {
    return c >= u'0' && c <= u'9';
  });
}

bool CChatRecordDlg::PreTranslateMessage(const InputMessage& msg) {
  if (msg.message == WM_KEYDOWN && (msg.key == Qt::Key_Escape || msg.key == Qt::Key_Space))
    return true;
  return CExDialog::PreTranslateMessage(msg);
}

bool CChatRecordDlg::OnControlClick(int id) {
  // Ids outside 1 to 5 are turned away before the id is used as an index into m_elements.
  if (id < kMore || id > kPreviousPage) return true;
  if (!m_elements[static_cast<std::size_t>(id)].m_bEnabled) return true;
  switch (id) {
    case kMore:
      OpenMessageManager();
      break;
    case kFirstPage:
      FirstPage();
      break;
    case kLastPage:
      LastPage();
      break;
    case kNextPage:
      NextPage();
      break;
    case kPreviousPage:
      PreviousPage();
      break;
    default:
      break;
  }
  return true;
}

void CChatRecordDlg::Layout() {
  // The geometry is computed even before initialisation because DrawDialog paints from it. The
  // view and the page box do not exist until then, so moving them has to wait.
  m_geometry = PlaceChatRecord(size(), m_digitWidth);
  if (!m_initialised) return;
  m_view->setGeometry(m_geometry.view);
  // The edit lies one pixel inside its rectangle, leaving room for the frame that DrawDialog
  // paints around it.
  m_pageBox->setGeometry(m_geometry.pageBox.adjusted(1, 1, -1, -1));
  const std::pair<Element, QRect> places[] = {{kFirstPage, m_geometry.firstPage},
                                              {kPreviousPage, m_geometry.previousPage},
                                              {kNextPage, m_geometry.nextPage},
                                              {kLastPage, m_geometry.lastPage},
                                              {kMore, m_geometry.more}};
  for (const auto& [id, rect] : places)
    m_elements[id].MoveTo(rect);
  update();
}

void CChatRecordDlg::resizeEvent(QResizeEvent* event) {
  CExDialog::resizeEvent(event);
  if (m_initialised) Layout();
}

QRect CChatRecordDlg::OnSizing(Qt::Edges edges, const QRect& rect) {
  return KeepMinimumSize(edges, rect, QSize(200, 150));
}

void CChatRecordDlg::DrawDialog(QPainter* dc) {
  dc->fillRect(rect(), ColorFromRef(m_background));
  dc->setFont(MakeSkinFont(12, 400, false, QStringLiteral("宋体")));
  dc->setPen(Qt::black);
  dc->drawText(m_geometry.pageWord, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("第"));
  dc->drawText(m_geometry.pageCount, Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("页/%1页").arg(m_pageCount));
  dc->fillRect(m_geometry.pageBox, Qt::white);
  dc->setPen(ColorFromRef(kEditFrame));
  // drawRect with a one-pixel pen reaches one pixel beyond the given width and height, so the
  // rectangle is made smaller to keep the frame on the edge.
  dc->drawRect(m_geometry.pageBox.adjusted(0, 0, -1, -1));
  DrawControls(dc);
}
