/*
 * Lists the installed skins as preview buttons and posts the name of the chosen one to the owner
 * window. OnInitDialog does the whole setup in order: fixed controls, skin pictures, the list of
 * skins, one button for each preview, then showing the window. m_names, m_previews and
 * m_previewElements share one index, which is also the button's id less kFirstPreview. Every way
 * out, including loss of activation, goes through CloseChooser, which also deletes the window.
 */
#include "SelSkinDlg.h"

#include <QApplication>
#include <QPainter>

#include "AppPaths.h"
#include "DialogForm.h"
#include "MainWindowMessages.h"
#include "ProfileIni.h"
#include "SkinFiles.h"
#include "WndTimerHost.h"

// The reference m_timers binds to the caller's host or to the chooser's own, which has to exist by
// then.
CSelSkinDlg::CSelSkinDlg(QWidget* parent, HWND owner, QPoint topLeft, TimerHost* timers)
    : CExDialog(parent),
      m_owner(owner),
      m_topLeft(topLeft),
      m_ownTimers(timers ? nullptr : std::make_unique<WndTimerHost>(*this)),
      m_timers(timers ? *timers : *m_ownTimers) {
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  m_bCaptionDrag = false;
}

CSelSkinDlg::~CSelSkinDlg() {
  // Repeats the stop in CloseChooser for a chooser destroyed without it, for instance along with
  // its parent; the caller's host may live on.
  m_timers.KillTimer(kForegroundTimer);
}

void CSelSkinDlg::Create() {
  OnInitDialog();
}

bool CSelSkinDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  setFixedSize(kWidth, kHeight);
  move(m_topLeft);
  CExControl& close = m_elements[kClose];
  close.m_nID = kClose;
  close.m_nKind = CExControl::kPushButton;
  AddControl(kClose, &close);
  CExControl& title = m_elements[kTitle];
  title.m_nID = kTitle;
  title.m_nKind = CExControl::kLabel;
  title.m_strText = QStringLiteral("皮肤选择");
  title.SetFont(12, 400, false, QStringLiteral("宋体"));
  AddControl(kTitle, &title);
  LoadSkin();
  close.MoveTo(QRect(270, 0, 40, 40));
  title.MoveTo(QRect(20, 15, 160, 15));
  // This tick closes the chooser whenever it is not the active window, so the window is activated
  // at the end of the setup.
  m_timers.SetTimer(kForegroundTimer, 100);
  // Has to finish before the loop below, because the buttons keep the addresses of the pictures in
  // m_previews.
  ReadSkins();
  for (std::size_t i = 0; i < m_previews.size(); ++i) {
    auto element = std::make_unique<CExControl>();
    const int index = static_cast<int>(i);
    element->m_nID = kFirstPreview + index;
    element->m_nKind = CExControl::kPushButton;
    element->m_pImage = &m_previews[i];
    element->m_nFrameCount = 2;
    element->m_nFrameWidth = 64;
    element->m_nFrameHeight = 65;
    AddControl(element->m_nID, element.get());
    // The buttons are 64 wide and start 69 apart, which leaves gaps of 5 pixels: 18, 87, 156. The
    // remainder makes each page start again at 18.
    element->MoveTo(QRect((index % kPageSize) * 69 + 18, 57, 64, 65));
    // Page 0 only.
    element->SetVisible(index < kPageSize);
    element->m_bSelected = index == m_current;
    // Moving the pointer does not move the control, so the address given to AddControl stays
    // valid.
    m_previewElements.push_back(std::move(element));
  }
  show();
  raise();
  activateWindow();
  return true;
}

void CSelSkinDlg::ReadSkins() {
  const QString current = ProfileIni::GetString(
      AppPaths::ProgramPath(QStringLiteral("skin/skin.ini")), QStringLiteral("SKINSET"),
      QStringLiteral("vantorixq"), QStringLiteral("default"));
  const QString list = AppPaths::ProgramPath(QStringLiteral("skin/skindata.ini"));
  // A missing list counts as 0 skins, and the chooser opens without previews.
  const int count =
      ProfileIni::GetInt(list, QStringLiteral("COUNT"), QStringLiteral("tarnqcount"), 0);
  // The sections are numbered from 1, but skipped entries leave no hole: if the second of three
  // has no picture, the third gets index 1.
  for (int i = 1; i <= count; ++i) {
    const QString name =
        ProfileIni::GetString(list, QStringLiteral("qindex%1").arg(i), QStringLiteral("name"), {});
    // A name is a folder of the skin folder, never a path.
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name == u"..") continue;
    const QImage preview(AppPaths::ProgramPath(QStringLiteral("skin/%1/view.gif").arg(name)));
    if (preview.isNull()) continue;
    // Taken before the append, so the size is the index this skin is about to get.
    if (name == current) m_current = int(m_names.size());
    m_names.append(name);
    m_previews.push_back(preview);
  }
}

const CExControl* CSelSkinDlg::Preview(int index) const {
  if (index < 0 || index >= int(m_previewElements.size())) return nullptr;
  return m_previewElements[std::size_t(index)].get();
}

void CSelSkinDlg::LoadSkin() {
  m_form = LoadSkinImage(QStringLiteral("kiv_msgbox_form.gif"), true);
  SetCaptionCloseImage(m_elements[kClose], LoadSkinImage(QStringLiteral("V4_4_Btn_1.png")));
  m_elements[kTitle].m_clrText = m_elements[kTitle].m_clrHover = g_skinColors.qcolor[5];
  update();
}

void CSelSkinDlg::OnTimer(UINT_PTR id) {
  if (id == kForegroundTimer) {
    if (!isActiveWindow()) CloseChooser();
    return;
  }
  CExDialog::OnTimer(id);
}

bool CSelSkinDlg::OnControlClick(int id) {
  if (id == kClose) {
    CloseChooser();
    return true;
  }
  // Ids outside the previews, such as the title's, give an index out of range and do nothing.
  const int index = id - kFirstPreview;
  if (index < 0 || index >= int(m_names.size())) return true;
  // Clicking the skin already in use just closes the chooser; the owner gets no message.
  if (index != m_current) {
    m_current = index;
    ::PostMessage(m_owner, kMsgSkinChosen, 0, std::make_unique<QString>(m_names[index]));
  }
  CloseChooser();
  return true;
}

void CSelSkinDlg::CloseChooser() {
  // Closing may be asked for again before the window is deleted, for example by a key after a
  // click; the later calls do nothing.
  if (m_closing) return;
  m_closing = true;
  m_timers.KillTimer(kForegroundTimer);
  hide();
  // The callers are handlers of this same window, so it is deleted only after they have returned
  // to the event loop.
  deleteLater();
}

void CSelSkinDlg::OnCancel() {
  CloseChooser();
}

void CSelSkinDlg::OnOK() {
  CloseChooser();
}

void CSelSkinDlg::DrawDialog(QPainter* dc) {
  DrawSkinStrip(dc, m_form, 490, 310, 55, 160, 10, 50);
  DrawControls(dc);
}

bool CSelSkinDlg::PreTranslateMessage(const InputMessage& msg) {
  // The controls see the input first; Escape and Enter reach the test below only if no control
  // used them, and both close without choosing.
  if (RouteInputToControls(msg)) return true;
  if (msg.message == WM_KEYDOWN &&
      (msg.key == Qt::Key_Escape || msg.key == Qt::Key_Return || msg.key == Qt::Key_Enter)) {
    CloseChooser();
    return true;
  }
  return CExDialog::PreTranslateMessage(msg);
}
