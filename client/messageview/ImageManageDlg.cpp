/*
 * Hosts the two list pages in one window and turns its buttons, tabs and keys into Save,
 * CloseManager and ShowTab. g_emoticonManager holds the open instance: Open sets it, CloseManager
 * clears it and schedules the deletion, and the next Open then builds a fresh window whose pages
 * read the files again. Save goes through both pages before anything is reloaded from disk, and
 * ends in the same CloseManager as a cancel.
 */
#include "ImageManageDlg.h"

#include <QPainter>

#include "CustomEmoticonCopies.h"
#include "DialogForm.h"
#include "ImageDlg.h"
#include "ImageListDlg.h"
#include "SessionPaths.h"
#include "SharedPictures.h"
#include "ShowMsgBox.h"
#include "SkinFiles.h"

namespace {

CImageManageDlg* g_emoticonManager = nullptr;

// Below the tab strip, which ends at y 67, and above the buttons at 430 - 42 = 388; the page's
// lower edge is at 79 + 290 = 369.
const QRect kPagePlace(15, 79, 372, 290);

}  // namespace

CImageManageDlg::CImageManageDlg() : CExDialog(nullptr) {
  // Closing the window must not delete it, since CloseManager does that itself with deleteLater.
  setAttribute(Qt::WA_DeleteOnClose, false);
}

CImageManageDlg::~CImageManageDlg() {
  // The deletion is deferred, so a new manager may already be open when this one is destroyed; the
  // comparison keeps its pointer from being cleared.
  if (g_emoticonManager == this) g_emoticonManager = nullptr;
}

CImageManageDlg* CImageManageDlg::Open() {
  if (g_emoticonManager) {
    g_emoticonManager->show();
    g_emoticonManager->raise();
    g_emoticonManager->activateWindow();
    return g_emoticonManager;
  }
  g_emoticonManager = new CImageManageDlg;
  g_emoticonManager->Create();
  return g_emoticonManager;
}

CImageManageDlg* CImageManageDlg::Manager() {
  return g_emoticonManager;
}

// Looks at the rows of both pages as they stand, unsaved changes included, not at the files.
// excluded is a picture path. Without a manager the answer is false.
bool CImageManageDlg::IsShortcutInUse(const QString& shortcut, const QString& excluded) {
  const CImageManageDlg* manager = g_emoticonManager;
  if (!manager) return false;
  return manager->m_pSystemList->IsShortcutInUse(shortcut, excluded, false) ||
         manager->m_pCustomList->IsShortcutInUse(shortcut, excluded, false);
}

bool CImageManageDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  setFixedSize(kWidth, kHeight);
  setWindowTitle(QStringLiteral("表情管理"));
  const int w = kWidth;
  const int h = kHeight;
  const struct {
    Element id;
    int kind;
    QRect rect;
    const char* text;
  } elements[] = {
      {kOk, CExControl::kPushButton, QRect(w - 178, h - 42, 74, 27), "确定"},
      {kCancel, CExControl::kPushButton, QRect(w - 94, h - 42, 74, 27), "取消"},
      {kClose, CExControl::kPushButton, QRect(w - 40, 0, 40, 40), ""},
      {kSystemTab, CExControl::kPushButton, QRect(1, 40, 90, 28), "系统表情"},
      {kCustomTab, CExControl::kPushButton, QRect(91, 40, 90, 28), "自定义表情"},
      {kTitle, CExControl::kLabel, QRect(20, 15, 200, 15), "表情管理"},
  };
  for (const auto& e : elements) {
    CExControl& element = m_elements[e.id];
    element.m_nID = e.id;
    element.m_nKind = e.kind;
    element.m_strText = QString::fromUtf8(e.text);
    element.m_bAlignCenter = e.kind == CExControl::kPushButton;
    element.SetFont(12, 400, false, QStringLiteral("宋体"));
    element.MoveTo(e.rect);
    AddControl(e.id, &element);
  }
  m_pSystemList = new CImageListDlg(this, EmoticonSetKind::System, kPagePlace);
  m_pSystemList->Create();
  m_pCustomList = new CImageListDlg(this, EmoticonSetKind::Custom, kPagePlace);
  m_pCustomList->Create();
  // ShowTab returns at once for the tab already set, and m_tab starts at 1, so the first state of
  // pages and tabs is set by hand here.
  m_pCustomList->hide();
  m_elements[kSystemTab].SetCheck(true);
  m_elements[kCustomTab].SetCheck(false);
  LoadSkin();
  return true;
}

void CImageManageDlg::LoadSkin() {
  // The result is not kept; DrawDialog looks the form picture up by name when it paints.
  LoadSkinImage(QStringLiteral("kiv_msgbox_form.gif"));
  const QImage* wide = LoadSkinImage(QStringLiteral("V4_4_Btn_3.png"));
  SetPushButtonImage(m_elements[kOk], wide);
  SetPushButtonImage(m_elements[kCancel], wide);
  SetCaptionCloseImage(m_elements[kClose], LoadSkinImage(QStringLiteral("V4_4_Btn_1.png")));
  const QImage* tab = LoadSkinImage(QStringLiteral("kiv_btn_tab.png"));
  for (const Element id : {kSystemTab, kCustomTab}) {
    CExControl& element = m_elements[id];
    element.SetImage(tab, 3);
    element.m_nFrameCount = 3;
    element.m_clrText = g_skinColors.tab[3];
    element.m_clrHover = g_skinColors.tab[4];
  }
  m_elements[kTitle].m_clrText = m_elements[kTitle].m_clrHover = g_skinColors.qcolor[5];
  update();
}

// Tabs are numbered 1 (system) and 2 (custom), not by the element ids 4 and 5; another number
// would hide both pages.
void CImageManageDlg::ShowTab(int tab) {
  if (tab == m_tab) return;
  m_tab = tab;
  m_pSystemList->setVisible(tab == 1);
  m_pCustomList->setVisible(tab == 2);
  m_elements[kSystemTab].SetCheck(tab == 1);
  m_elements[kCustomTab].SetCheck(tab == 2);
  update();
}

bool CImageManageDlg::Save() {
  // Checked before either file is touched. On false the manager stays open with its changes, so
  // the user can free some space and press OK again.
  if (IsLowOnDisk(SessionPaths::UserFolder(), kSaveLeastFree)) {
    ShowMsgBox(this, QStringLiteral("磁盘空间不足，无法完成操作！"), 1, QStringLiteral("提示"));
    return false;
  }
  m_pSystemList->Save();
  m_pCustomList->Save();
  // The reloads read the files again, so they have to come after both saves.
  CImageDlg::ReloadAll();
  ReloadCustomEmoticonTable();
  CloseManager();
  return true;
}

void CImageManageDlg::CloseManager() {
  // Cleared first, so that Manager and Open no longer hand out a window about to go. deleteLater
  // is needed because this runs inside the window's own click and key handlers, which still have
  // to return.
  if (g_emoticonManager == this) g_emoticonManager = nullptr;
  hide();
  deleteLater();
}

void CImageManageDlg::OnCancel() {
  CloseManager();
}

bool CImageManageDlg::OnControlClick(int id) {
  switch (id) {
    case kOk:
      Save();
      break;
    case kCancel:
    case kClose:
      CloseManager();
      break;
    case kSystemTab:
      ShowTab(1);
      break;
    case kCustomTab:
      ShowTab(2);
      break;
    default:
      break;
  }
  return true;
}

bool CImageManageDlg::PreTranslateMessage(const InputMessage& msg) {
  // The controls get the input first; only what they leave reaches the Esc and Enter handling
  // below.
  if (RouteInputToControls(msg)) return true;
  if (msg.message == WM_KEYDOWN) {
    if (msg.key == Qt::Key_Escape) {
      CloseManager();
      return true;
    }
    if (msg.key == Qt::Key_Return || msg.key == Qt::Key_Enter) {
      Save();
      return true;
    }
  }
  return CExDialog::PreTranslateMessage(msg);
}

void CImageManageDlg::DrawDialog(QPainter* dc) {
  DrawDialogForm(*this, dc, FindSkinImage(QStringLiteral("kiv_msgbox_form.gif")), true);
  // The strip behind the tabs covers y 40 to 67, the 28 pixels of the tab buttons, and leaves one
  // pixel of the form's edge at each side. It has to come after the form and before the controls,
  // or it would be covered or hide the tabs.
  dc->fillRect(QRect(QPoint(1, 40), QPoint(width() - 2, 67)), ColorFromRef(g_skinColors.tabBack));
  DrawControls(dc);
}
