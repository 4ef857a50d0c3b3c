/*
 * Runs a dialog of two pages on data that the host hands out. The constructor only creates the
 * child views; OnInitDialog sets them up, selects the first row and starts the tick, which from
 * then on carries new data into tabs, rows and previews. Clicks change the store or the host's
 * requests, then refresh the page or end in CloseWindow. Each page compares the data with what it
 * last showed, and switching pages forgets that state, so the next tick builds the page again. No
 * member may be used after CloseWindow, since the host may delete the dialog there.
 */
#include "MessageBoxExDlg.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "AppGlobals.h"
#include "Colorref.h"
#include "MessageBoxStore.h"
#include "MessageBoxWindowHost.h"
#include "MsgBoxListEx.h"
#include "MsgBoxRowBuilder.h"
#include "RichEditCtrlEx.h"
#include "RichEditEx.h"
#include "RoleColours.h"
#include "SkinDraw.h"
#include "SkinFiles.h"
#include "SkinScrollWnd.h"
#include "TextColours.h"

namespace Layout = MessageBoxExLayout;

namespace {

// Both colours are greys, the same byte three times, so the blue-green-red order of a COLORREF
// makes no difference to them.
constexpr COLORREF kListBackground = 0xF4F4F4;
constexpr COLORREF kTabText = 0x333333;
constexpr int kCaptionSide = 40;

QString Counted(const char16_t* word, std::size_t count) {
  // The bare word stands for 0: three entries give 最近(3), none give 最近.
  const QString text = QString::fromUtf16(word);
  return count == 0 ? text : QStringLiteral("%1(%2)").arg(text).arg(count);
}

// The number a tab's text shows (its digits), 0 without one.
std::size_t ShownNumber(const QString& text) {
  QString digits;
  for (const QChar c : text)
    if (c.isDigit()) digits += c;
  // An empty string converts to 0, which agrees with Counted leaving the number out at 0. The tab
  // words themselves must hold no digits, or those would be read as part of the number.
  return digits.toULongLong();
}

QFont TextFont() {
  QFont font;
  font.setFamilies({QStringLiteral("宋体")});
  font.setPixelSize(12);
  font.setWeight(QFont::Normal);
  return font;
}

}  // namespace

CMessageBoxExDlg::CMessageBoxExDlg(MessageBoxWindowHost& host, int splitter,
                                   std::unique_ptr<RepeatingTick> tick)
    : CTenSileDialog(nullptr), m_host(host), m_tick(std::move(tick)),
      m_requestedSplitter(splitter),
      m_splitterDrag(*this, {[this](QPoint at) { return Layout::InSplitterZone(m_geometry, at); },
                             [this](int x) {
                               return Layout::LimitDrag(x, m_geometry.listFrame,
                                                        m_geometry.previewFrame);
                             },
                             [this] { return m_geometry.listFrame; },
                             [this](int x) {
                               // x is in the dialog's coordinates, while the splitter is a
                               // distance from the list's left edge: with the list at 10, an x of
                               // 260 stores 250. Layout then uses this value in place of the
                               // requested one.
                               m_geometry.splitter = x - m_geometry.listFrame.left();
                               Layout();
                               update();
                             }}) {
  // A close must not delete the window by itself: CloseWindow hides it and leaves its lifetime to
  // the host.
  setAttribute(Qt::WA_DeleteOnClose, false);
  // The views are children of the dialog, so Qt deletes them with it; the raw pointers own
  // nothing.
  m_recent = new CMsgBoxListEx(this);
  m_requests = new CMsgBoxListEx(this);
  m_chatPreview = new CRichEditCtrlEx(this);
  m_plainPreview = new CRichEditEx(this);
  m_requestPreview = new CRichEditCtrlEx(this);
}

CMessageBoxExDlg::~CMessageBoxExDlg() {
  // The tick's callback captures this, so it is stopped before the members go.
  if (m_tick) m_tick->Stop();
}

void CMessageBoxExDlg::Open() {
  OnInitDialog();
  show();
}

// The order of the steps matters: the elements are set up before LoadSkin gives them images, the
// rows are read before the first one is selected, and that row is current before ShowRecentPage
// derives the button states from it.
bool CMessageBoxExDlg::OnInitDialog() {
  CTenSileDialog::OnInitDialog();
  setWindowIcon(ExtractIconFromPack(QStringLiteral("kiv_msgbox.ico"), g_strIconIndexPath,
                                    g_strIconDataPath));
  const QString title = m_host.OwnName() + QStringLiteral(" - 消息盒子");
  setWindowTitle(title);
  setMinimumSize(Layout::kMinimumSize);
  setGeometry(QRect(QPoint(200, 200), Layout::kInitialSize));
  m_rcRestore = m_rcLast = geometry();

  for (CMsgBoxListEx* list : {m_recent, m_requests}) {
    list->m_background = kListBackground;
    list->m_selection = SelectedRowColour();
    list->SetMode(CMsgBoxListEx::kEntryMode);
    // A double click on a recent row goes the way of OpenSelected, one on a request row that of
    // DismissSelectedRequest(true). The page is checked too, so a list that is not on show does
    // nothing.
    list->m_onDoubleClick = [this, list] {
      if (list == m_recent && m_page == kRecentPage) {
        const int before = m_recent->Model().Count();
        const MsgBoxEntry* entry = CurrentEntry();
        if (!entry) return;
        // Copied because the pointer leads into the list model, whose rows a refresh replaces.
        const MsgBoxEntry record = *entry;
        const Opening opening = OpenEntry(record, true);
        // DismissSelected refreshes or closes by itself, so the refused case only has to return
        // after it.
        if (opening == Opening::kRefused) DismissSelected();
        if (opening != Opening::kOpened) return;
        ClearPreviews();
        CloseWhenLast(before);
      } else if (list == m_requests && m_page == kRequestPage) {
        DismissSelectedRequest(true);
      }
    };
  }
  m_requests->m_highlightRule = 1;
  m_recent->m_onlyOnPhone = [this](std::int32_t id) { return m_host.OnlyOnPhone(id); };
  m_recent->m_shownOffline = [this](std::int32_t id) { return m_host.ShownOffline(id); };
  // Notes the id of the current entry, by which RefreshRecentPage finds the row again once the
  // model has new rows. An invalid index leaves the old id in place, so losing the current row
  // does not lose the note.
  QObject::connect(m_recent->selectionModel(), &QItemSelectionModel::currentChanged, this,
                   [this](const QModelIndex& current) {
                     if (!current.isValid()) return;
                     if (const auto* entry =
                             std::get_if<MsgBoxEntry>(&m_recent->Model().Row(current.row())))
                       m_recent->m_rememberedId = entry->id;
                     m_recent->viewport()->update();
                   });
  for (CRichEditCtrlEx* view : {m_chatPreview, m_requestPreview})
    view->setReadOnly(true);
  m_plainPreview->setReadOnly(true);
  m_plainPreview->m_readOnly = 1;

  const char16_t* actions[] = {u"打开全部", u"忽略全部", u"打开", u"忽略"};
  // The ids run from 1 to 9 and index m_elements directly, so slot 0 of its ten stays unused.
  for (int id = Layout::kMinimise; id <= Layout::kRequestTab; ++id) {
    CExControl& element = Element(id);
    element.m_nKind = CExControl::kPushButton;
    element.m_nID = id;
    if (id >= Layout::kFirstAction && id <= Layout::kFourthAction) {
      element.m_strText = QString::fromUtf16(actions[id - Layout::kFirstAction]);
      element.SetFont(12, 400, false, QStringLiteral("宋体"));
      element.m_bAlignCenter = true;
      element.m_clrText = element.m_clrHover = kTabText;
    }
    if (id == Layout::kRecentTab || id == Layout::kRequestTab) {
      element.SetFont(12, 400, false, QStringLiteral("宋体"));
      element.m_bAlignCenter = true;
      element.m_clrText = element.m_clrHover = element.m_clrPressed = kTabText;
      // The tab image has two frames: 0 for rest, hover and disabled, 1 for pressed.
      element.m_nFrameCount = 2;
      element.m_nNormalFrame = 0;
      element.m_nHoverFrame = 0;
      element.m_nPressedFrame = 1;
      element.m_nDisabledFrame = 0;
    }
    AddControl(id, &element);
  }
  for (int id : {Layout::kFirstAction, Layout::kSecondAction, Layout::kThirdAction,
                 Layout::kFourthAction})
    AddTabStopControl(&Element(id));
  BuildTabOrder();
  LoadSkin();
  SetMaximiseLook();
  UpdateTabTexts();
  Layout();
  m_plainPreview->hide();
  m_requests->hide();
  m_requestPreview->hide();
  RefreshRecentPage();
  m_recent->SetCurrentRow(m_recent->Model().Count() > 0 ? 0 : -1);
  ShowRecentPage();
  m_tick->Start(kTickMs, [this] { OnRefreshTick(); });
  // Set only after the first fill: until then RefreshRecentPage restores no remembered row and
  // resizeEvent does no layout. The direct call of the tick that follows builds the first preview
  // without a wait of 300 ms.
  m_initialised = true;
  OnRefreshTick();
  return true;
}

void CMessageBoxExDlg::LoadSkin() {
  m_form = LoadSkinImage(QStringLiteral("kiv_msgboxex_form.png"));
  const QImage* caption = LoadSkinImage(QStringLiteral("V4_4_Btn_1.png"));
  // Indexed by element id, so the first value is only a filler: ids 1, 2 and 3 take the strips at
  // y 0, 40 and 80, each 40 pixels high.
  const int rows[] = {0, 0, 40, 80};
  for (int id : {Layout::kMinimise, Layout::kMaximise, Layout::kClose}) {
    CExControl& button = Element(id);
    button.m_pImage = caption;
    button.m_nFrameWidth = button.m_nFrameHeight = kCaptionSide;
    button.m_nFrameCount = 3;
    button.m_nSrcY = rows[id];
  }
  const QImage* action = LoadSkinImage(QStringLiteral("msgbox_btn2.png"));
  for (int id = Layout::kFirstAction; id <= Layout::kFourthAction; ++id)
    Element(id).SetImage(action, 4);
  const QImage* tab = LoadSkinImage(QStringLiteral("msgbox_btn1.gif"));
  for (int id : {Layout::kRecentTab, Layout::kRequestTab})
    Element(id).SetImage(tab, 2);
  for (CMsgBoxListEx* list : {m_recent, m_requests})
    list->m_selection = SelectedRowColour();
  const QImage* bar = LoadSkinImage(QStringLiteral("kiv_scrollbar.gif"));
  // The position in this array ties a view to its slot in m_scrollFrames. It has to stay the same
  // from call to call, so that loading the skin again meets each view's own frame.
  const std::array<QAbstractScrollArea*, 5> views = {m_recent, m_chatPreview, m_plainPreview,
                                                     m_requests, m_requestPreview};
  for (std::size_t i = 0; i < views.size(); ++i)
    CSkinScrollWnd::SkinWindow(m_scrollFrames[i], views[i], bar);
  update();
}

void CMessageBoxExDlg::SetMaximiseLook() {
  // The button's strip holds two looks of three 40-pixel frames: the offset is 0 while maximised
  // and otherwise 3 * 40 = 120, just past the first three.
  Element(Layout::kMaximise).m_nFrameOffset = m_bMaximized ? 0 : 3 * kCaptionSide;
  Element(Layout::kMaximise).Invalidate();
}

void CMessageBoxExDlg::Layout() {
  // The current splitter wins once it is positive; before that the constructor's value is used.
  // Name lookup before :: ignores functions, so Layout:: means the namespace alias here and not
  // this method.
  m_geometry = Layout::LayOut(size(), m_geometry.splitter > 0 ? m_geometry.splitter
                                                              : m_requestedSplitter);
  for (int id = Layout::kMinimise; id <= Layout::kRequestTab; ++id)
    Element(id).MoveTo(m_geometry.elements[static_cast<std::size_t>(id)]);
  // Both lists share one rectangle and the three previews another, so pages and previews are
  // switched by hiding one view and showing the next, not by moving them.
  for (QWidget* list : {static_cast<QWidget*>(m_recent), static_cast<QWidget*>(m_requests)})
    list->setGeometry(m_geometry.listFrame);
  for (QWidget* preview : {static_cast<QWidget*>(m_chatPreview),
                           static_cast<QWidget*>(m_plainPreview),
                           static_cast<QWidget*>(m_requestPreview)})
    preview->setGeometry(m_geometry.previewFrame);
}

void CMessageBoxExDlg::UpdateTabTexts() {
  const std::size_t entries = m_host.Store().Entries().size();
  const std::size_t requests = m_host.Requests().size();
  CExControl& recent = Element(Layout::kRecentTab);
  // The text itself is the record of the last number, so an unchanged count costs no SetText. The
  // test for an empty text is needed at the start: a count of 0 would match it, and the tab would
  // never get its word.
  if (recent.m_strText.isEmpty() || ShownNumber(recent.m_strText) != entries)
    recent.SetText(Counted(u"最近", entries));
  CExControl& request = Element(Layout::kRequestTab);
  if (request.m_strText.isEmpty() || ShownNumber(request.m_strText) != requests)
    request.SetText(Counted(u"请求", requests));
}

// Both tabs are counted on either page, but only the page on show has its rows and preview brought
// up to date.
void CMessageBoxExDlg::OnRefreshTick() {
  UpdateTabTexts();
  if (m_page == kRecentPage) {
    if (!m_rowsRead || m_host.Store().ChangeCount() != m_seenChanges) RefreshRecentPage();
    // A lone row is made current so that its preview appears without a click.
    if (m_recent->Model().Count() == 1) m_recent->SetCurrentRow(0);
    UpdateRecentPreview();
  } else {
    RefreshRequestPage();
  }
}

void CMessageBoxExDlg::RefreshRecentPage() {
  // Read before the rows change, because making another row current overwrites m_rememberedId.
  const std::int32_t noted = m_recent->m_rememberedId;
  m_seenChanges = m_host.Store().ChangeCount();
  m_rowsRead = true;
  ++m_rowRefreshes;
  m_recent->Model().SetRows(RecentRows(m_host.Store().Entries(), m_host.Naming()));
  // The first call restores nothing, as OnInitDialog picks the first row itself. Later the entry
  // is looked up by id, since new entries shift the row numbers; when the id is gone, no row is
  // chosen here.
  if (m_initialised) {
    const int row = m_recent->Model().FindEntryRow(noted);
    if (row >= 0) m_recent->SetCurrentRow(row);
  }
  const bool any = m_recent->Model().Count() > 0;
  if (m_page == kRecentPage) m_recent->setVisible(any);
  if (!any) {
    m_chatPreview->hide();
    m_plainPreview->hide();
    // With the key emptied, the next entry counts as a new one, so its preview is built and shown
    // again even for the same conversation.
    m_previewed = {};
  }
  UpdateActionStates();
  update();
}

const MsgBoxEntry* CMessageBoxExDlg::CurrentEntry() const {
  const int row = m_recent->CurrentRow();
  if (row < 0) return nullptr;
  // A row of another kind gives null as well, so callers treat it like having no current row.
  return std::get_if<MsgBoxEntry>(&m_recent->Model().Row(row));
}

PreviewContext CMessageBoxExDlg::Context() const {
  PreviewContext context;
  const MsgBoxNaming naming = m_host.Naming();
  context.ownId = naming.ownId;
  context.displayName = naming.displayName;
  context.faceName = QGuiApplication::font().family();
  context.userFolder = m_host.UserFolder();
  return context;
}

void CMessageBoxExDlg::UpdateRecentPreview() {
  const MsgBoxEntry* entry = CurrentEntry();
  if (!entry) return;
  const int row = m_recent->CurrentRow();
  // What makes two previews the same depends on the type: the peer for 1, creator and chat
  // together for 2. Type 3 takes the time together with the row, so two entries of equal time are
  // still told apart.
  const bool sameKey =
      entry->type == m_previewed.type &&
      (entry->type == 1   ? entry->peerId == m_previewed.peerId
       : entry->type == 2 ? entry->creatorId == m_previewed.creatorId &&
                                entry->chatId == m_previewed.chatId
       : entry->type == 3 ? entry->lastTime == m_previewed.lastTime && row == m_previewed.row
                          : true);
  // The key tells one entry from another, the time whether it has grown: a message that moves
  // lastTime from 100 to 160 leaves a type 1 key as it was but still rebuilds the preview.
  if (!sameKey || entry->lastTime != m_previewTime) {
    ++m_previewBuilds;
    const PreviewContext context = Context();
    if (entry->type == 3) {
      m_chatPreview->hide();
      ShowPlainPreview(*m_plainPreview, *entry, context);
      m_plainPreview->show();
    } else {
      m_plainPreview->hide();
      std::vector<const MsgBoxItem*> items;
      // The items are matched by entry id and keep the store's order. The vector holds pointers
      // into the store, so it must not be used past a change of the store.
      for (const MsgBoxItem& item : m_host.Store().Items())
        if (item.entryId == entry->id) items.push_back(&item);
      ShowChatPreview(*m_chatPreview, items, context);
      m_chatPreview->show();
    }
    m_previewTime = entry->lastTime;
  }
  m_previewed = {entry->type, entry->peerId, entry->creatorId, entry->chatId, entry->lastTime, row};
}

void CMessageBoxExDlg::RefreshRequestPage() {
  const std::vector<VerifyMessage>& requests = m_host.Requests();
  // The sizes are compared first because std::equal reads as many elements from the seen list as
  // the new one has.
  const bool changed = !m_rowsRead || requests.size() != m_seenRequests.size() ||
                       !std::equal(requests.begin(), requests.end(), m_seenRequests.begin(),
                                   [](const VerifyMessage& a, const VerifyMessage& b) {
                                     return SameRow(a, b);
                                   });
  if (changed) {
    m_seenRequests = requests;
    const int before = m_requests->Model().Count();
    m_requests->Model().SetRows(RequestRows(requests, m_host.Naming()));
    if (before != m_requests->Model().Count()) {
      // When the number of rows has changed, the previewed request is found again by peer and
      // time: with one row added above it, index 1 becomes 2. If it is gone, row 0 becomes
      // current.
      int keep = 0;
      for (int i = 0; i < m_requests->Model().Count(); ++i) {
        const auto& row = std::get<MsgBoxEntry>(m_requests->Model().Row(i));
        if (row.peerId == m_previewedRequestPeer && row.lastTime == m_previewedRequestTime) keep = i;
      }
      m_requests->SetCurrentRow(m_requests->Model().Count() > 0 ? keep : -1);
    }
    UpdateActionStates();
    update();
  }
  const bool any = m_requests->Model().Count() > 0;
  m_requests->setVisible(any);
  m_requestPreview->setVisible(any);
  if (any) UpdateRequestPreview();
}

void CMessageBoxExDlg::UpdateRequestPreview() {
  int row = m_requests->CurrentRow();
  if (row < 0) {
    row = 0;
    m_requests->SetCurrentRow(0);
  }
  // std::get throws on a row of another kind, so the request list must hold entries only.
  const auto& request = std::get<MsgBoxEntry>(m_requests->Model().Row(row));
  if (request.peerId == m_previewedRequestPeer && request.lastTime == m_previewedRequestTime)
    return;
  ++m_previewBuilds;
  ShowRequestPreview(*m_requestPreview, request, m_host.RequestText(request), Context());
  // Besides sparing the next tick a rebuild, these two are what RefreshRequestPage uses to find
  // the selected row again.
  m_previewedRequestPeer = request.peerId;
  m_previewedRequestTime = request.lastTime;
}

// Reads the list of the page on show, so a page switch has to call it as well as a refresh. An
// element is repainted only when its state turns, which keeps repeated calls from redrawing the
// buttons.
void CMessageBoxExDlg::UpdateActionStates() {
  const CMsgBoxListEx* list = m_page == kRecentPage ? m_recent : m_requests;
  const bool rows = list->Model().Count() > 0;
  const bool current = list->CurrentRow() >= 0;
  const bool wanted[] = {rows, rows, current, current};
  for (int id = Layout::kFirstAction; id <= Layout::kFourthAction; ++id) {
    CExControl& element = Element(id);
    const bool enable = wanted[id - Layout::kFirstAction];
    if (element.m_bEnabled != enable) {
      element.m_bEnabled = enable;
      element.Invalidate();
    }
  }
}

void CMessageBoxExDlg::ShowRecentPage() {
  m_page = kRecentPage;
  m_requests->hide();
  m_requestPreview->hide();
  const bool any = m_recent->Model().Count() > 0;
  m_recent->setVisible(any);
  Element(Layout::kRecentTab).SetCheck(true);
  Element(Layout::kRequestTab).SetCheck(false);
  Element(Layout::kFirstAction).SetText(QStringLiteral("打开全部"));
  Element(Layout::kSecondAction).SetText(QStringLiteral("忽略全部"));
  Element(Layout::kFourthAction).SetVisible(true);
  // With the noted request forgotten, the request page writes its preview anew when it is opened
  // again.
  m_previewedRequestPeer = 0;
  m_previewedRequestTime = 0;
  // The other page hid these previews, and UpdateRecentPreview calls show() only when it builds
  // one. The emptied key forces that build on the next tick.
  m_previewed = {};
  m_previewTime = 0;
  UpdateActionStates();
  update();
}

// Only hides the recent views and switches the state; the next tick fills the request list and
// makes it and its preview visible.
void CMessageBoxExDlg::ShowRequestPage() {
  m_page = kRequestPage;
  m_recent->hide();
  m_chatPreview->hide();
  m_plainPreview->hide();
  Element(Layout::kRequestTab).SetCheck(true);
  Element(Layout::kRecentTab).SetCheck(false);
  m_seenRequests.clear();
  // This also makes the recent page read the store again when it comes back, even if the change
  // count has not moved.
  m_rowsRead = false;
  UpdateActionStates();
  update();
}

void CMessageBoxExDlg::ClearPreviews() {
  m_chatPreview->ClearContent();
  m_plainPreview->SetRtf(QString());
}

// Type 3 goes to a broadcast window, other types to a chat. An entry with peer 0 opens nothing yet
// reports kOpened. With warn false no message appears for a single entry, so OpenAll can tell the
// user once for all of them.
CMessageBoxExDlg::Opening CMessageBoxExDlg::OpenEntry(const MsgBoxEntry& entry, bool warn) {
  CMessageBoxStore& store = m_host.Store();
  if (entry.type == 3) {
    // A broadcast leaves the box only once a window has shown it.
    if (!m_host.OpenBroadcast(entry)) {
      if (warn) TellBroadcastsKept();
      return Opening::kKept;
    }
    store.RemoveMessageBoxEntry(3, entry.peerId, 0, 0, entry.lastTime, true);
    return Opening::kOpened;
  }
  if (entry.peerId == 0) return Opening::kOpened;
  // A type 2 entry with creator 0 and a chat id is looked up as a public group. This comes before
  // OpenChat, so no window opens for a group that can no longer be used.
  if (entry.type == 2 && entry.creatorId == 0 && entry.chatId != 0 &&
      !m_host.PublicGroupUsable(entry.chatId)) {
    if (warn) m_host.Ask(this, QStringLiteral("该群已解散或您已退出！"), QStringLiteral("提示"), 0);
    return Opening::kRefused;
  }
  m_host.OpenChat(entry);
  // The opened conversation's messages are in its window now: nothing of it waits any more.
  store.RemoveMessageBoxEntry(entry.type, entry.peerId, entry.creatorId, entry.chatId,
                              entry.lastTime, true);
  return Opening::kOpened;
}

void CMessageBoxExDlg::TellBroadcastsKept() {
  m_host.Ask(this, QStringLiteral("广播窗口暂不可用，广播仍保留在消息盒子中。"),
             QStringLiteral("提示"), 0);
}

// rowsBefore is the count from before the action, so 1 means the handled row was the only one;
// pending requests keep the window open even then. It has to be the caller's last step, because
// the dialog may be gone afterwards.
void CMessageBoxExDlg::CloseWhenLast(int rowsBefore) {
  if (rowsBefore == 1 && m_host.Requests().empty()) {
    CloseWindow();
    return;
  }
  RefreshRecentPage();
}

void CMessageBoxExDlg::OpenSelected() {
  const MsgBoxEntry* current = CurrentEntry();
  if (!current) return;
  const MsgBoxEntry entry = *current;
  const int before = m_recent->Model().Count();
  const Opening opening = OpenEntry(entry, true);
  if (opening == Opening::kRefused) DismissSelected();
  if (opening != Opening::kOpened) return;
  ClearPreviews();
  CloseWhenLast(before);
}

void CMessageBoxExDlg::OpenAll() {
  // The rows are copied out first, so the loop works on a fixed list while opening entries changes
  // the store.
  std::vector<MsgBoxEntry> rows;
  for (int i = 0; i < m_recent->Model().Count(); ++i)
    rows.push_back(std::get<MsgBoxEntry>(m_recent->Model().Row(i)));
  std::vector<MsgBoxEntry> others;
  bool kept = false;
  for (const MsgBoxEntry& entry : rows) {
    // Refused entries join the opened ones in others: OpenEntry leaves them in the store, so they
    // still have to be removed when some broadcast is kept.
    if (OpenEntry(entry, false) == Opening::kKept)
      kept = true;
    else
      others.push_back(entry);
  }
  if (kept) {
    // Only the broadcasts no window could show stay; what was opened or refused goes.
    for (const MsgBoxEntry& entry : others)
      m_host.Store().RemoveMessageBoxEntry(entry.type, entry.peerId, entry.creatorId, entry.chatId,
                                           entry.lastTime, true);
    TellBroadcastsKept();
    RefreshRecentPage();
    return;
  }
  m_host.Store().ClearAllTables();
  if (m_host.Requests().empty()) {
    CloseWindow();
    return;
  }
  RefreshRecentPage();
}

void CMessageBoxExDlg::DismissSelected() {
  const MsgBoxEntry* current = CurrentEntry();
  if (!current) return;
  const MsgBoxEntry entry = *current;
  const int before = m_recent->Model().Count();
  m_host.RefuseConversation(entry);
  m_host.Store().RemoveMessageBoxEntry(entry.type, entry.peerId, entry.creatorId, entry.chatId,
                                       entry.lastTime, true);
  m_host.DropConversationKey(entry);
  ClearPreviews();
  CloseWhenLast(before);
}

void CMessageBoxExDlg::DismissAll() {
  // The host is told row by row, while the store is emptied in one step after the loop instead of
  // entry by entry.
  for (int i = 0; i < m_recent->Model().Count(); ++i) {
    const MsgBoxEntry& entry = std::get<MsgBoxEntry>(m_recent->Model().Row(i));
    m_host.RefuseConversation(entry);
    m_host.DropConversationKey(entry);
  }
  m_host.Store().ClearAllTables();
  if (m_host.Requests().empty()) {
    CloseWindow();
    return;
  }
  RefreshRecentPage();
}

void CMessageBoxExDlg::DismissSelectedRequest(bool reopen) {
  const int row = m_requests->CurrentRow();
  if (row < 0) return;
  const std::vector<VerifyMessage> sorted = SortedRequests(m_host.Requests());
  const auto& shown = std::get<MsgBoxEntry>(m_requests->Model().Row(row));
  // A request row's id serves as an index into the sorted requests, not as a row number or a peer.
  // An id outside the list ends the call with nothing dismissed.
  if (shown.id < 0 || static_cast<std::size_t>(shown.id) >= sorted.size()) return;
  const VerifyMessage request = sorted[static_cast<std::size_t>(shown.id)];
  m_host.DismissRequest(request);
  if (reopen) m_host.OpenRequest(request);
  // Entries on the recent page keep the window open after the last request, just as requests do in
  // CloseWhenLast.
  if (m_host.Requests().empty() && m_host.Store().Entries().empty()) {
    CloseWindow();
    return;
  }
  RefreshRequestPage();
}

void CMessageBoxExDlg::DeleteAllRequests() {
  const int answer = m_host.Ask(this, QStringLiteral("您确定删除所有未处理的好友验证请求消息吗？"),
                                QStringLiteral("提示"), 1);
  // An answer of 2 leaves the requests as they are.
  if (answer == 2) return;
  m_host.DeleteAllRequests();
  if (m_host.Store().Entries().empty()) {
    CloseWindow();
    return;
  }
  RefreshRequestPage();
}

// The page is read once up front and nothing after the switch touches a member: several of these
// calls can end in CloseWindow.
bool CMessageBoxExDlg::OnControlClick(int id) {
  const bool recent = m_page == kRecentPage;
  switch (id) {
    case Layout::kMinimise:
      showMinimized();
      break;
    case Layout::kMaximise:
      ToggleMaximize();
      break;
    case Layout::kClose:
      CloseWindow();
      break;
    case Layout::kFirstAction:
      recent ? OpenAll() : DismissSelectedRequest(false);
      break;
    case Layout::kSecondAction:
      recent ? DismissAll() : DeleteAllRequests();
      break;
    case Layout::kThirdAction:
      recent ? OpenSelected() : DismissSelectedRequest(true);
      break;
    case Layout::kFourthAction:
      recent ? DismissSelected() : DismissSelectedRequest(false);
      break;
    case Layout::kRecentTab:
      // A click on the tab already on show is ignored, so its preview is not thrown away and built
      // again.
      if (!recent) ShowRecentPage();
      break;
    case Layout::kRequestTab:
      if (recent) ShowRequestPage();
      break;
    default:
      break;
  }
  return true;
}

void CMessageBoxExDlg::ToggleMaximize() {
  if (m_bMaximized)
    RestorePlacement();
  else
    MaximizeKeepingPlacement();
  // Comes after the change of size, because it picks the image from m_bMaximized.
  SetMaximiseLook();
  update();
}

void CMessageBoxExDlg::ShowRestore() {
  RestoreAndRaise();
}

void CMessageBoxExDlg::CloseWindow() {
  // m_closing is never cleared, so the host hears of the close once per window, however many paths
  // lead here.
  if (m_closing) return;
  m_closing = true;
  m_tick->Stop();
  hide();
  m_host.Closed(m_geometry.splitter);  // may delete this window
}

void CMessageBoxExDlg::closeEvent(QCloseEvent* event) {
  // The event is refused so that Qt does not carry out its own close; hiding the window and
  // telling the host are left to CloseWindow.
  event->ignore();
  CloseWindow();
}

void CMessageBoxExDlg::DrawDialog(QPainter* dc) {
  dc->fillRect(rect(), QColor(0xF4, 0xF4, 0xF4));
  if (m_form && !m_form->isNull())
    DrawSlicePieces(dc, *m_form, Layout::BackgroundPieces(size(), m_geometry.splitter), false);
  DrawControls(dc);
  dc->setFont(TextFont());
  dc->setPen(ColorFromRef(g_skinColors.qcolor[5]));
  dc->drawText(m_geometry.titleText, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               dc->fontMetrics().elidedText(windowTitle(), Qt::ElideRight,
                                            m_geometry.titleText.width()));
  dc->setPen(ColorFromRef(kSecondaryTextColor));
  const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
  if (m_page == kRecentPage) {
    // Drawn with or without rows: visible child views paint over the dialog, so the texts come
    // through only where no view covers them.
    dc->drawText(m_geometry.emptyListText, flags, QStringLiteral("您目前没有未读消息"));
    dc->drawText(m_geometry.emptyPreviewText, flags, QStringLiteral("没有消息可预览"));
  } else if (m_requests->Model().Count() == 0) {
    dc->drawText(m_geometry.emptyRequestText, flags, QStringLiteral("您目前没有收到请求信息"));
  }
}

// ----- Splitter, size and caption -----

bool CMessageBoxExDlg::DragLineShown() const {
  return m_splitterDrag.LineShown();
}

bool CMessageBoxExDlg::PreTranslateMessage(const InputMessage& msg) {
  // The splitter sees the input before the elements do, and the base class gets what neither took.
  // The point is converted from screen to dialog coordinates, in which the splitter's zone and
  // limits are kept.
  if (msg.window == this && m_splitterDrag.Handle(msg.message, mapFromGlobal(msg.pt))) return true;
  if (RouteInputToControls(msg)) return true;
  return CTenSileDialog::PreTranslateMessage(msg);
}

int CMessageBoxExDlg::OnNcHitTest(const QPoint& screenPt) {
  // The splitter's strip takes the mouse; elsewhere the caption drags and the borders size.
  if (m_splitterDrag.InZone(mapFromGlobal(screenPt))) return HTCLIENT;
  return CTenSileDialog::OnNcHitTest(screenPt);
}

QRect CMessageBoxExDlg::OnSizing(Qt::Edges edges, const QRect& rect) {
  return KeepMinimumSize(edges, rect, Layout::kMinimumSize);
}

void CMessageBoxExDlg::resizeEvent(QResizeEvent* event) {
  CTenSileDialog::resizeEvent(event);
  // OnInitDialog sets the geometry before the elements are ready and calls Layout itself later, so
  // earlier resizes are passed over.
  if (!m_initialised) return;
  Layout();
  update();
  // An empty size is not noted, so it cannot replace the last usable placement.
  if (width() > 0 && height() > 0) RememberLastPlacement();
}

void CMessageBoxExDlg::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  // Only the caption left of the minimise button toggles; a double click on the caption buttons
  // goes to the base class.
  if (event->button() == Qt::LeftButton && at.y() < Layout::kCaptionHeight &&
      at.x() < m_geometry.elements[Layout::kMinimise].left()) {
    ToggleMaximize();
    return;
  }
  CTenSileDialog::mouseDoubleClickEvent(event);
}
