/*
 * Lets the user reorder groups in a flat tree and saves the result through m_model. PrepareList
 * sets the tree up and loads the model, FillList rebuilds the rows from it, and MoveEntry changes
 * the model alone. The rows point to ContactInfo records owned by m_records, so wherever both are
 * emptied the tree goes first.
 */
#include "contactviews/dialogs/GroupOrderDlg.h"

#include "ContactStore.h"
#include "SkinFiles.h"
#include "SkinScrollWnd.h"
#include "contactviews/dialogs/PanePrompts.h"
#include "contactviews/panes/PanePictures.h"

namespace {

constexpr int kRowHeight = 24;

}  // namespace

// The base is constructed before m_tree, so its constructor may keep the reference it gets but
// must not use the tree yet.
CGroupOrderDlg::CGroupOrderDlg(GroupOrderKind kind, const CContactStore& store, QWidget* parent)
    : COrderListDlg(parent, QStringLiteral("分组排序"), m_tree),
      m_model(kind),
      m_store(store),
      m_tree(this) {
  m_bDisableOthers = true;
}

CGroupOrderDlg::~CGroupOrderDlg() {
  // Drops the rows while the records they point to still exist, whatever the order in which the
  // members are destroyed.
  m_tree.DeleteAllItems();
}

void CGroupOrderDlg::PrepareList() {
  m_pScrollWnd = CSkinScrollWnd::CreateSkinScrollFrame(
      &m_tree, LoadSkinImage(QStringLiteral("kiv_scrollbar.gif")), true);
  // The groups show the collapsed arrow whatever their mark.
  LoadPanePictures(m_pictures, false);
  m_pictures.treeImages[0] = m_pictures.treeImages[1];
  m_tree.SetPictures(&m_pictures);
  m_tree.SetItemHeight(kRowHeight);
  m_tree.SetUniformHeights(true);
  m_tree.m_bNotify = true;
  m_tree.m_bOwnTexts = true;
  m_tree.SetFileDrops(false);
  m_tree.m_pDragTarget = this;
  m_tree.m_onCaretChanged = [this] { UpdateMoveButtons(); };
  // Must come before FillList, which takes its rows from the model's entries.
  m_model.Load();
}

void CGroupOrderDlg::LoadSkin() {
  COrderListDlg::LoadSkin();
  // The scroll frame is made in PrepareList, so it is touched only once the dialog is inited; the
  // colours below can be set at any time.
  if (IsInited()) {
    if (const QImage* bar = LoadSkinImage(QStringLiteral("kiv_scrollbar.gif"))) {
      m_pScrollWnd->SetBarBitmap(bar);
    }
    LoadPaneSkinPictures(m_pictures);
    // Repeated after the reload, so that groups keep the collapsed arrow in the new skin as well.
    m_pictures.treeImages[0] = m_pictures.treeImages[1];
  }
  m_tree.m_strSkinFolder = g_strSkinFolder;
  m_tree.m_clrSelect = g_skinColors.qcolor[1];
  m_tree.m_clrHover = g_skinColors.qcolor[2];
  m_tree.viewport()->update();
}

void CGroupOrderDlg::FillList() {
  m_tree.DeleteAllItems();
  m_records.clear();
  for (const GroupOrderEntry& entry : m_model.Entries()) {
    // Appending at the end keeps the rows in the order of the model's entries.
    const HTREEITEM item = m_tree.InsertItem(HTREEITEM{}, CTreeItems::kLast, entry.name, false);
    if (item == HTREEITEM{}) continue;
    auto record = std::make_unique<ContactInfo>();
    record->m_nId = entry.id;
    record->m_strName = entry.name;
    record->m_nType = 1;  // drawn as a group row
    // The tree gets a plain pointer and m_records the ownership. Moving the unique_ptr leaves the
    // record at its address, so the pointer stays good when the vector grows.
    m_tree.SetItemContact(record.get(), item);
    m_records.push_back(std::move(record));
  }
}

int CGroupOrderDlg::MoveEntry(int index, int target, bool after) {
  // The rows are not moved here; they show the new order when FillList runs again.
  return after ? m_model.MoveAfter(index, target) : m_model.MoveBefore(index, target);
}

void CGroupOrderDlg::ShowDropLine(const QPoint& start, const QPoint& end) {
  m_tree.SetDropMarker(start, end);
}

bool CGroupOrderDlg::SaveOrder() {
  // With the own state at 0 nothing is saved. This refusal and a failed save both leave the window
  // open with the order as arranged.
  if (m_store.OwnRecord().m_nState == 0) {
    PanePrompts::Current().Notify(this, QStringLiteral("您还未登录！"), 0);
    return false;
  }
  if (!m_model.Save()) {
    // Nothing was written or sent: the user can try again or abandon the order.
    PanePrompts::Current().Notify(this, QStringLiteral("分组排序保存失败！"), 0);
    return false;
  }
  m_bSaved = true;
  CloseWindow();
  return true;
}

// SaveOrder closes through here too and ends with the same code 2, so m_bSaved, not the result,
// tells whether the order was saved.
void CGroupOrderDlg::CloseWindow() {
  m_tree.hide();
  m_tree.DeleteAllItems();
  m_records.clear();
  EndDialogEx(2);
}
