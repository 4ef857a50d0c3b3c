/*
 * Shows the quick search's matches in a tree without becoming the active window. FillResults
 * flattens the matches into captions and contacts and fits the tree's rows to them; ShowAt starts
 * the timer whose check hides the list again. Keys reach HandleKey through the event filter on the
 * tree, whether pressed there or forwarded by message, while a click comes as a message from the
 * tree. Both ways of picking read the selected row's id, where 0 marks a caption and reports
 * nobody.
 */
#include "contactviews/dialogs/QSUserListDlg.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

#include "Colorref.h"
#include "InputMessage.h"
#include "SkinFiles.h"
#include "SkinScrollWnd.h"
#include "contactviews/trees/ContactViewMessages.h"

namespace {

constexpr int kRowHeight = 24;
constexpr int kNoIcon = 1000;
// Text of a row that has not been given its entry yet.
const QString kNewRowText = QStringLiteral("asd");

struct Entry {
  std::int32_t id;
  QString text;
};

// Visitors (their caption first), then colleagues (their caption first).
std::vector<Entry> WantedEntries(const QuickSearchResults& results) {
  std::vector<Entry> entries;
  const auto addGroup = [&](const QString& caption, const std::vector<std::int32_t>& ids,
                            const std::vector<QString>& texts) {
    // A group without matches gets no caption either.
    if (ids.empty()) return;
    entries.push_back({0, caption});
    // The ids lead: with ids {7, 9} and the single text "A", the rows are the caption, 7 with "A"
    // and 9 with an empty text.
    for (std::size_t i = 0; i < ids.size(); ++i)
      entries.push_back({ids[i], i < texts.size() ? texts[i] : QString()});
  };
  addGroup(QStringLiteral("访客"), results.visitorIds, results.visitorTexts);
  addGroup(QStringLiteral("客服"), results.staffIds, results.staffTexts);
  return entries;
}

QImage ScrollPicture() {
  return LoadImageFromPack(QStringLiteral("kiv_scrollbar.gif"), g_strSkinIndexPath,
                           g_strSkinDataPath);
}

}  // namespace

BEGIN_MESSAGE_MAP(CQSUserListDlg, CDialog)
ON_MESSAGE(UM_TREE_CLICK, OnClickTree)
ON_MESSAGE(WM_KEYDOWN, OnForwardedKey)
END_MESSAGE_MAP()

CQSUserListDlg::CQSUserListDlg(QWidget* owner, Picks picks, ForegroundProbe probe)
    : CDialog(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      m_picks(std::move(picks)),
      m_probe(probe ? std::move(probe)
                    : ForegroundProbe([] { return QApplication::activeWindow(); })),
      m_tree(this) {
  // The list appears without activation, so typing can go on in the search box.
  setAttribute(Qt::WA_ShowWithoutActivating);
  m_scrollImage = ScrollPicture();
  m_pScrollWnd = CSkinScrollWnd::CreateSkinScrollFrame(
      &m_tree, m_scrollImage.isNull() ? nullptr : &m_scrollImage, true);
  m_tree.m_clrBk = RGB(255, 255, 255);
  m_tree.m_clrSelect = g_skinColors.qcolor[1];
  m_tree.m_bArrowAndIcon = false;
  m_tree.SetFont(QStringLiteral("宋体"), 12);
  m_tree.SetItemHeight(kRowHeight);
  m_tree.m_nRowStyle = 2;
  m_tree.m_bOwnTexts = true;
  m_tree.SetOwner(this);
  m_tree.m_bNotify = true;
  m_tree.m_bClickNotify = true;
  // The filter sees the tree's keys first, so HandleKey can take Enter, Space and Escape before
  // the tree does.
  m_tree.installEventFilter(this);
}

CQSUserListDlg::~CQSUserListDlg() {
  // Withdraws only its own registration; a list registered since then stays.
  if (&QuickSearchListCalls::Current() == this) QuickSearchListCalls::Register(nullptr);
}

std::int32_t CQSUserListDlg::RowId(HTREEITEM item) const {
  return ItemDataAs<std::int32_t>(m_tree.GetItemData(item));
}

void CQSUserListDlg::FillResults(const QuickSearchResults& results) {
  const std::vector<Entry> entries = WantedEntries(results);
  std::vector<HTREEITEM> rows = m_tree.Items().Children(HTREEITEM{});
  // Only the difference in length is added or taken off at the end, and the loop below then
  // rewrites the rows that remain, so old ids and texts do not linger.
  while (rows.size() < entries.size())
    rows.push_back(m_tree.InsertItem(HTREEITEM{}, CTreeItems::kLast, kNoIcon, kNewRowText));
  while (rows.size() > entries.size()) {
    m_tree.RemoveItemData(rows.back());
    rows.pop_back();
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    m_tree.SetItemData(rows[i], entries[i].id);
    m_tree.SetItemText(rows[i], entries[i].text);
  }
  // Row 0 is a caption, so row 1 is the first match. A caption comes only with ids, so a filled
  // list has at least two rows.
  if (rows.size() > 1) m_tree.SelectItem(rows[1]);
  m_tree.viewport()->update();
  update();
}

void CQSUserListDlg::ShowAt(const QRect& screenRect) {
  setGeometry(screenRect);
  show();
  raise();
  m_bHidden = false;
  // The timer runs on after a plain HideList; its ticks then return at once, until CheckForeground
  // finds a shown list out of the foreground and kills it.
  SetTimer(kForegroundTimer, kForegroundPeriodMs);
}

void CQSUserListDlg::HideList() {
  if (isVisible()) hide();
  m_bHidden = true;
}

void CQSUserListDlg::ReloadSkinColours() {
  m_scrollImage = ScrollPicture();
  if (!m_scrollImage.isNull()) m_pScrollWnd->SetBarBitmap(&m_scrollImage);
  m_tree.m_clrSelect = g_skinColors.qcolor[1];
  m_tree.viewport()->update();
  update();
}

bool CQSUserListDlg::HandleKey(int key) {
  const HTREEITEM selected = m_tree.GetSelectedItem();
  // No selection counts like a caption: id 0, nothing to report.
  const std::int32_t id = selected == HTREEITEM{} ? 0 : RowId(selected);
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // While the list is hidden its selection is stale for the user, so Enter goes to the search
      // box's action and the id is not looked at.
      if (m_bHidden) {
        if (m_picks.startChatFromSearch) m_picks.startChatFromSearch();
      } else if (id != 0 && m_picks.openChatForContact) {
        m_picks.openChatForContact(id, true);
      }
      // The key counts as used even when nothing was reported, so the tree does not get it as
      // well.
      return true;
    case Qt::Key_Space:
      if (!m_bHidden && id != 0 && m_picks.openChatForContact)
        m_picks.openChatForContact(id, false);
      return true;
    case Qt::Key_Escape:
      HideList();
      return true;
    default:
      // Up and Down end here and go on to the tree, which moves the selection.
      return false;
  }
}

void CQSUserListDlg::CheckForeground() {
  if (m_bHidden) return;
  QWidget* foreground = m_probe();
  // The null test matters for a list without an owner: there a null foreground would otherwise
  // equal the null parent and keep the list open.
  if (foreground == this || (foreground && foreground == parentWidget())) return;
  KillTimer(kForegroundTimer);
  HideList();
}

void CQSUserListDlg::OnTimer(UINT_PTR id) {
  if (id == kForegroundTimer) CheckForeground();
  CDialog::OnTimer(id);
}

LRESULT CQSUserListDlg::OnClickTree(WPARAM /*wParam*/, LPARAM /*lParam*/) {
  const HTREEITEM selected = m_tree.GetSelectedItem();
  if (selected == HTREEITEM{}) return 0;
  const std::int32_t id = RowId(selected);
  // A caption names nobody.
  if (id != 0 && m_picks.openChatForContact) m_picks.openChatForContact(id, false);
  return 0;
}

LRESULT CQSUserListDlg::OnForwardedKey(WPARAM wParam, LPARAM /*lParam*/) {
  QKeyEvent key(QEvent::KeyPress, int(wParam), Qt::NoModifier);
  // Sent to the tree rather than to HandleKey, so a forwarded key takes the same way through
  // eventFilter as one pressed on the list. The call is synchronous, so the key can live on the
  // stack.
  QCoreApplication::sendEvent(&m_tree, &key);
  return 0;
}

bool CQSUserListDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &m_tree && event->type() == QEvent::KeyPress &&
      HandleKey(static_cast<QKeyEvent*>(event)->key())) {
    return true;
  }
  return CDialog::eventFilter(watched, event);
}

QString CQSUserListDlg::HeaderText() const {
  return m_tree.GetCount() > 0 ? QStringLiteral("查找结果：") : QStringLiteral("无搜索结果！");
}

void CQSUserListDlg::paintEvent(QPaintEvent* /*event*/) {
  QPainter dc(this);
  dc.fillRect(rect(), ColorFromRef(g_skinColors.qcolor[8]));
  QFont font(QStringLiteral("宋体"));
  font.setPixelSize(12);
  dc.setFont(font);
  dc.setPen(ColorFromRef(g_skinColors.qcolor[10]));
  dc.drawText(QRect(QPoint(kTextLeft, 5), QPoint(120, 20)),
              Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, HeaderText());
}

void CQSUserListDlg::resizeEvent(QResizeEvent* event) {
  CDialog::resizeEvent(event);
  // One pixel stays free at the left, right and bottom: a list of 200 by 300 gets a tree of 198 by
  // 277 at (1, 22).
  m_tree.setGeometry(1, kTreeTop, width() - 2, height() - kTreeTop - 1);
}
