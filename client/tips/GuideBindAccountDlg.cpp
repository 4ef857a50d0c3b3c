/*
 * Shows one picture as a window, with a close button and a bind button laid over it. Create sets
 * up the elements and loads the images but does not show the window, so that is left to the
 * caller. A click on either button ends in Close, which hides the guide and leaves its deletion to
 * the event loop.
 */
#include "GuideBindAccountDlg.h"

#include <QPainter>

#include "AppPaths.h"
#include "Log.h"

CGuideBindAccountDlg::CGuideBindAccountDlg(std::function<void()> bindNow)
    : CExDialog(nullptr), m_bindNow(std::move(bindNow)) {
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
}

CGuideBindAccountDlg::~CGuideBindAccountDlg() = default;

void CGuideBindAccountDlg::Create() {
  OnInitDialog();
}

bool CGuideBindAccountDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  setFixedSize(kWidth, kHeight);
  setWindowTitle(QStringLiteral("帐号绑定"));
  for (int id : {kClose, kBindNow}) {
    CExControl& element = m_elements[static_cast<std::size_t>(id)];
    element.m_nID = id;
    element.m_nKind = CExControl::kPushButton;
    element.m_bHandCursor = id == kBindNow;
    AddControl(id, &element);
  }
  LoadSkin();
  m_elements[kClose].MoveTo(QRect(kWidth - 30, 10, 20, 20));
  m_elements[kBindNow].MoveTo(kBindButton);
  return true;
}

void CGuideBindAccountDlg::LoadSkin() {
  m_elements[kClose].SetImage(LoadSkinImage(QStringLiteral("kiv_nfshow_close.png")), 4);
  const QString path = AppPaths::ProgramPath(QStringLiteral("skin/other/account_bind.jpg"));
  // A picture that fails to load is logged and the guide still works: DrawDialog leaves the white
  // background, and the bind button gets no image.
  m_picture = LoadSkinImage(path, false, true);
  if (!m_picture) LogError(__FILE__, __LINE__, u"file open: %s\r\n", path);
  // One frame, the picture's own button: it is drawn exactly where the picture shows it.
  m_buttonFrame = m_picture ? m_picture->copy(kBindButton) : QImage();
  // The control is given the address of m_buttonFrame, so the cut-out is a member and not a local
  // image.
  m_elements[kBindNow].SetImage(m_buttonFrame.isNull() ? nullptr : &m_buttonFrame, 1);
  update();
}

void CGuideBindAccountDlg::DrawDialog(QPainter* dc) {
  dc->fillRect(rect(), Qt::white);
  if (m_picture) dc->drawImage(rect(), *m_picture);
  DrawControls(dc);
}

bool CGuideBindAccountDlg::PreTranslateMessage(const InputMessage& msg) {
  return RouteInputToControls(msg) != 0 || CExDialog::PreTranslateMessage(msg);
}

bool CGuideBindAccountDlg::OnControlClick(int id) {
  // The callback runs before Close, while the guide is still visible. Without a callback the
  // button just closes the guide.
  if (id == kBindNow && m_bindNow) m_bindNow();
  if (id == kClose || id == kBindNow) Close();
  return true;
}

void CGuideBindAccountDlg::Close() {
  hide();
  deleteLater();
}
