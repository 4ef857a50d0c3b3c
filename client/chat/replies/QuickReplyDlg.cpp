/*
 * Hosts the quick-reply tree in a conversation window and turns its notifications into actions.
 * Create keeps the lists and runs OnInitDialog, which sets up the tree and makes the first
 * LoadTree; later calls to LoadTree rebuild the rows from new lists. Button clicks open the editor
 * or the ordering window, and a double click posts the chosen reply or file to the conversation
 * window. A saved change does not touch the tree here: it is passed to the main window, and new
 * rows appear when LoadTree is called again.
 */
#include "QuickReplyDlg.h"

#include <QPainter>

#include "AppGlobals.h"
#include "ChatDlgMessages.h"
#include "ChatPromptDialogs.h"
#include "Colorref.h"
#include "PostQueue.h"
#include "PrivateReplyDlg.h"
#include "ProfileIni.h"
#include "QuickReplyMessages.h"
#include "ReplyOrderDlg.h"
#include "ReplyRoutines.h"
#include "SessionPaths.h"
#include "SkinFiles.h"
#include "contactviews/trees/ContactViewMessages.h"

namespace {

using namespace QuickReplyKind;

// Both arrays are indexed by Group, so their order must follow the enum; entry 0 stands for
// kNoGroup and is not shown.
const char16_t* const kGroupNames[] = {u"", u"我的回复", u"公共回复", u"常用资料"};
const char16_t* const kPlaceholders[] = {
    u"", u"暂无内容，请添加。", u"暂无内容，请联系管理员添加。", u"暂无资料，请联系管理员添加。"};

// A 16 x 16 picture of the icon pack.
QImage IconPackPicture(const QString& name) {
  return ExtractIconImageFromPack(name, g_strIconIndexPath, g_strIconDataPath, 16);
}

}  // namespace

BEGIN_MESSAGE_MAP(CQuickReplyDlg, CExDialog)
ON_MESSAGE(UM_TREE_CLICK, OnTreeClick)
ON_MESSAGE(UM_TREE_DBLCLICK, OnTreeDoubleClick)
ON_MESSAGE(kMsgQuickRepliesChanged, OnRepliesChanged)
ON_MESSAGE(kMsgQuickReplyAddFailed, OnAddRefused)
END_MESSAGE_MAP()

CQuickReplyDlg::CQuickReplyDlg(QWidget* parent, HWND chatWindow)
    : CExDialog(parent),
      m_chatWindow(chatWindow),
      m_tree(this),
      m_lists(std::make_shared<const QuickReplyLists>()) {
  setWindowFlags(Qt::Widget);
  m_bCaptionDrag = false;
  hide();
}

// The global handle is cleared only while it still names this panel, because another panel may
// have opened an editor since and taken it over.
CQuickReplyDlg::~CQuickReplyDlg() {
  if (GetQuickReplyWindowHandle() == GetSafeHwnd()) SetQuickReplyWindowHandle(HWND{});
  // The editor and the ordering window are top-level windows of their own.
  delete m_editor.data();
  delete m_order.data();
}

// A second call or null lists change nothing. The lists are stored before OnInitDialog runs, since
// that loads the tree from m_lists.
void CQuickReplyDlg::Create(std::shared_ptr<const QuickReplyLists> lists) {
  if (m_created || !lists) return;
  m_lists = std::move(lists);
  OnInitDialog();
}

bool CQuickReplyDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  m_tree.SetOwner(this);
  m_tree.m_bNotify = true;
  m_tree.m_bToolTips = true;
  m_tree.m_bAccordion = true;
  m_tree.m_clrBk = RGB(255, 255, 255);
  m_tree.SetGroupPictures(IconPackPicture(QStringLiteral("expanded2.ico")),
                          IconPackPicture(QStringLiteral("unexpanded2.ico")));
  LoadSkin();
  m_tree.setGeometry(rect());
  m_tree.show();
  // Must be set before LoadTree, which returns at once while it is false.
  m_created = true;
  LoadTree(m_lists);
  return true;
}

void CQuickReplyDlg::LoadSkin() {
  m_tree.SetSkinScrollBar(LoadSkinImage(QStringLiteral("kiv_scrollbar.gif")));
  m_tree.viewport()->update();
}

void CQuickReplyDlg::DrawDialog(QPainter* dc) {
  dc->fillRect(rect(), QColor(240, 244, 247));
  dc->fillRect(QRect(0, 178, width(), 1), QColor(230, 233, 236));
}

void CQuickReplyDlg::resizeEvent(QResizeEvent* event) {
  CExDialog::resizeEvent(event);
  // A resize can arrive before OnInitDialog has run; that one sizes the tree itself.
  if (m_created) m_tree.setGeometry(rect());
}

// An empty result means there is no user folder; LoadTree then falls back to the own replies and
// SaveTreeState writes nothing.
QString CQuickReplyDlg::SetupFile() const {
  const QString folder = SessionPaths::UserFolder();
  return folder.isEmpty() ? QString() : folder + QStringLiteral("/setup.ini");
}

// Normally the accordion leaves one group open at most. If several are open, the first in this
// order wins, and with none open the result is kNoGroup.
CQuickReplyDlg::Group CQuickReplyDlg::OpenGroup() const {
  for (Group group : {kPublicReplies, kPublicFiles, kMyReplies})
    if (m_groups[group] != HTREEITEM{} && m_tree.IsExpanded(m_groups[group])) return group;
  return kNoGroup;
}

HTREEITEM CQuickReplyDlg::GroupItem(Group group) const {
  return m_groups[group];
}

void CQuickReplyDlg::LoadTree(std::shared_ptr<const QuickReplyLists> lists) {
  if (!m_created || !lists) return;
  m_lists = std::move(lists);
  // Read before the rows are deleted, as it asks the old group items whether they are expanded.
  int open = OpenGroup();
  if (m_rememberedGroup < 0)
    open = SetupFile().isEmpty() ? kMyReplies
                                 : ProfileIni::GetInt(SetupFile(), QStringLiteral("QuickReplyTree"),
                                                      QStringLiteral("value"), kMyReplies);
  // From now on the value is 0 or more in normal use, so setup.ini is read for the first load
  // only. A user who closed all groups gives 0 here, and the next reload leaves them closed.
  m_rememberedGroup = open;
  // Painting stays off until the rows are complete, so the emptied tree is not shown in between.
  m_tree.setUpdatesEnabled(false);
  m_tree.DeleteAllItems();
  m_tree.SelectItem(HTREEITEM{});
  for (Group group : {kMyReplies, kPublicReplies, kPublicFiles})
    m_groups[group] =
        m_tree.InsertGroupItem(HTREEITEM{}, QString::fromUtf16(kGroupNames[group]), kGroup);
  const QuickReplyLists& shown = *m_lists;
  m_tree.InsertPhrases(m_groups[kMyReplies], shown.mine, kMine);
  m_tree.InsertPhrases(m_groups[kPublicReplies], shown.shared, kShared);
  m_tree.InsertFileItems(m_groups[kPublicFiles], shown.files);
  // Indexed by Group like the names. An empty group gets a placeholder row, so it still has a
  // child and can be opened.
  const bool empty[] = {false, shown.mine.empty(), shown.shared.empty(), shown.files.empty()};
  for (Group group : {kMyReplies, kPublicReplies, kPublicFiles})
    if (empty[group])
      m_tree.InsertGroupItem(m_groups[group], QString::fromUtf16(kPlaceholders[group]),
                             kPlaceholder);
  // Added after the replies or the placeholder, so the links stay at the bottom of the group. The
  // tree paints its own two link texts for this kind, not this name.
  m_tree.InsertGroupItem(m_groups[kMyReplies], QStringLiteral("添加,删除按钮"), kButtons);
  if (m_order) m_order->SetReplies(shown.mine);
  // Guards the array index against a stored number outside 1 to 3: with 0 or 7 no group is opened.
  if (open >= kMyReplies && open <= kPublicFiles) m_tree.Expand(m_groups[open], true);
  m_tree.setUpdatesEnabled(true);
  m_tree.viewport()->update();
}

// With all groups closed this writes 0, which the next first load reads as "open none".
void CQuickReplyDlg::SaveTreeState() const {
  if (!m_created || SetupFile().isEmpty()) return;
  ProfileIni::WriteString(SetupFile(), QStringLiteral("QuickReplyTree"), QStringLiteral("value"),
                          QString::number(OpenGroup()));
}

// The tree selects the pressed row before it posts the message, so the selection tells which reply
// to edit. An lParam of 0, a plain click, does nothing here.
LRESULT CQuickReplyDlg::OnTreeClick(WPARAM, LPARAM lParam) {
  const HTREEITEM selected = m_tree.GetSelectedItem();
  if (lParam == 1) {
    // The message was posted, so the selection is checked again before its record is used.
    if (m_tree.Kind(selected) != kMine) return 0;
    const QuickReplyPhraseRecord phrase = m_tree.ItemData(selected);
    OpenEditor(&phrase);
  } else if (lParam == 2) {
    // Counts the replies of the last loaded lists: with 99 the editor opens, with 100 the prompt
    // appears instead.
    if (m_lists->mine.size() >= kMaxOwnReplies) {
      ChatPromptDialogs(this).Tell(QStringLiteral("我的回复消息已达100条，请先删除再添加。"),
                                   QStringLiteral("提示"));
      return 0;
    }
    OpenEditor(nullptr);
  } else if (lParam == 3) {
    OpenOrderWindow();
  }
  return 0;
}

void CQuickReplyDlg::OpenEditor(const QuickReplyPhraseRecord* change) {
  // Only one editor exists per panel: opening another discards the old one with its unsaved text.
  // The QPointer is null if that window is already gone, and deleting null is harmless.
  delete m_editor.data();
  m_editor = new CPrivateReplyDlg(GetSafeHwnd(), change);
  m_editor->Open();
  // A refused add comes back to the panel whose editor opened last.
  SetQuickReplyWindowHandle(GetSafeHwnd());
}

void CQuickReplyDlg::OpenOrderWindow() {
  delete m_order.data();
  m_order = new CReplyOrderDlg(GetSafeHwnd(), m_lists->mine);
  m_order->Open();
}

// The row's data is copied into a new object whose ownership moves into the posted message.
// Groups, links and placeholders post nothing.
LRESULT CQuickReplyDlg::OnTreeDoubleClick(WPARAM, LPARAM) {
  const HTREEITEM item = m_tree.GetSelectedItem();
  const int kind = m_tree.Kind(item);
  auto choice = std::make_unique<QuickReplyChoice>();
  WPARAM what = 0;
  if (kind == kMine || kind == kShared) {
    choice->phrase = m_tree.ItemData(item).content;
    what = kQuickReplyPhrase;
  } else if (kind == kFile) {
    choice->file = m_tree.FileItemData(item);
    what = kQuickReplyFile;
  } else {
    return 0;
  }
  ::PostMessage(m_chatWindow, kMsgQuickReplyItem, what, std::move(choice));
  return 0;
}

// Taking the record out of lParam ends its journey here; only the fact of a change goes on, with
// wParam 0.
LRESULT CQuickReplyDlg::OnRepliesChanged(WPARAM, LPARAM lParam) {
  kMsgQuickReplySaved.Take(lParam);  // the saved record is not needed: the tables have it
  ::PostMessage(GetMainWindowHandle(), kMsgQuickRepliesChanged, 0, 0);
  return 0;
}

// Other combinations are ignored; lParam 1 is a plain failure and 2 means the limit was exceeded.
LRESULT CQuickReplyDlg::OnAddRefused(WPARAM wParam, LPARAM lParam) {
  if (wParam != 2 || (lParam != 1 && lParam != 2)) return 0;
  ChatPromptDialogs(this).Tell(
      lParam == 1 ? QStringLiteral("添加失败！") : QStringLiteral("添加失败，数量超过限制！"),
      QStringLiteral("提示"));
  return 0;
}
