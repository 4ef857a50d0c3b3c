/*
 * Shows the close choice and holds it in the controls' check marks until it is confirmed.
 * OnInitDialog builds the controls from a table, loads the skin, places them and then marks the
 * current settings. Clicks reach OnControlClick by element id, which moves the radio marks, ends
 * the dialog or lets SaveAndClose copy the marks into the setup.
 */
#include "ExitTipDlg.h"

#include <QPainter>

#include "AppPaths.h"
#include "Colorref.h"
#include "DialogForm.h"
#include "DialogKeys.h"
#include "FormFaces.h"
#include "SkinFiles.h"
#include "UserSetup.h"

namespace {

constexpr int kWidth = 292;
constexpr int kHeight = 195;

// The message box's icon strip (44 x 44 icons side by side), shared with it.
const QImage& MsgBoxIcons() {
  // Read on the first call and kept for the process; when the file is missing the image stays null
  // and DrawDialog leaves the icon out.
  static const QImage icons(AppPaths::ProgramPath(QStringLiteral("skin/kiv_msgbox.png")));
  return icons;
}

}  // namespace

CExitTipDlg::CExitTipDlg(UserSetup& setup) : CExDialog(nullptr), m_setup(setup) {
  // Loads the icons now, so that the first paint does not have to read the file.
  MsgBoxIcons();
}

CExitTipDlg::~CExitTipDlg() = default;

bool CExitTipDlg::OnInitDialog() {
  m_bDisableOthers = true;
  CExDialog::OnInitDialog();
  setFixedSize(kWidth, kHeight);
  setWindowTitle(QStringLiteral("关闭设置"));

  struct Plan {
    int kind;
    const char* text;
    QRect rect;  // width 0: from the image
  };
  // Read after setFixedSize, so these are 292 and 195, which puts the OK button at x 114 and y
  // 153.
  const int w = width();
  const int h = height();
  // Indexed by element id, so the rows must keep the order of Element; the empty first row stands
  // for the unused id 0.
  const Plan plans[] = {
      {},
      {CExControl::kPushButton, "", QRect(w - 40, 0, 0, 0)},
      {CExControl::kPushButton, "确定", QRect(w - 178, h - 42, 74, 27)},
      {CExControl::kPushButton, "取消", QRect(w - 94, h - 42, 74, 27)},
      {CExControl::kRadioButton, "退出程序", QRect(82, 71, w - 80, 15)},
      {CExControl::kRadioButton, "最小化到托盘，不退出应用程序", QRect(82, 90, w - 80, 15)},
      {CExControl::kCheckBox, "以后不再提示", QRect(82, 109, w - 80, 15)},
      {CExControl::kLabel, "关闭设置", QRect(20, 15, w - 60, 15)},
      {CExControl::kLabel, "您点击了关闭按钮，您是想：", QRect(80, 52, w - 80, 16)},
  };
  for (int id = kClose; id <= kQuestion; ++id) {
    CExControl& element = m_elements[id];
    element.m_nKind = plans[id].kind;
    element.m_nID = id;
    element.m_strText = QString::fromUtf8(plans[id].text);
    AddControl(id, &element);
  }
  m_elements[kTitle].SetFont(12, 400, false, QStringLiteral("宋体"));
  // Ids 2 to 6 join the tab order; the close button and the labels stay out of it.
  for (int id = kOk; id <= kNoTip; ++id) {
    m_elements[id].m_nFocusStyle = 2;
    AddTabStopControl(&m_elements[id]);
  }
  BuildTabOrder();

  LoadSkin();
  // Comes after LoadSkin because the close button has no size in the table and takes it from its
  // image.
  for (int id = kClose; id <= kQuestion; ++id)
    m_elements[id].MoveTo(plans[id].rect);
  // 0 checks quit and any other value checks hide, so exactly one of the two starts checked.
  m_elements[kQuit].SetCheckState(m_setup.isHide == 0 ? 1 : 0);
  m_elements[kHide].SetCheckState(m_setup.isHide != 0 ? 1 : 0);
  m_elements[kNoTip].SetCheckState(m_setup.nShowTip);
  m_elements[kOk].SetFocusMark();

  raise();
  activateWindow();
  RestoreFocus();
  return false;
}

void CExitTipDlg::LoadSkin() {
  m_pBkBitmap = LoadSkinImage(QStringLiteral("kiv_msgbox_form.gif"), true);
  SetCaptionCloseImage(m_elements[kClose], LoadSkinImage(QStringLiteral("V4_4_Btn_1.png")));
  const QImage* buttons = LoadSkinImage(QStringLiteral("V4_4_Btn_3.png"));
  SetPrimaryButtonImage(m_elements[kOk], buttons);
  SetPushButtonImage(m_elements[kCancel], buttons);
  const QImage* radio = LoadSkinImage(QStringLiteral("kiv_btn_radio.png"));
  const QImage* check = LoadSkinImage(QStringLiteral("kiv_btn_check.png"));
  // The radio and check strips share one layout, four frames of 16 x 16 from the top left corner.
  for (int id : {kQuit, kHide, kNoTip}) {
    CExControl& mark = m_elements[id];
    mark.m_pImage = id == kNoTip ? check : radio;
    mark.m_nFrameCount = 4;
    mark.m_nFrameWidth = mark.m_nFrameHeight = 16;
    mark.m_nSrcX = mark.m_nSrcY = 0;
    mark.m_clrText = mark.m_clrHover = RGB(0, 0, 0);
  }
  m_elements[kTitle].m_clrText = m_elements[kTitle].m_clrHover = g_skinColors.qcolor[5];
  m_elements[kQuestion].m_clrText = m_elements[kQuestion].m_clrHover = g_skinColors.qcolor[10];
  update();
}

void CExitTipDlg::DrawDialog(QPainter* dc) {
  const int w = width();
  const int h = height();
  DrawSkinStrip(dc, m_pBkBitmap, 490, 310, 55, 160, 10, 50);
  // A QRect made from two points includes both corners: the band covers x 1 to 290 and y 140 to
  // 193, which leaves one pixel free at the left, right and bottom.
  dc->fillRect(QRect(QPoint(1, h - 55), QPoint(w - 2, h - 2)),
               ColorFromRef(g_skinColors.qcolor[20]));
  // Drawn after the band, which would otherwise cover the OK and cancel buttons.
  DrawControls(dc);
  const QImage& icons = MsgBoxIcons();
  if (!icons.isNull()) dc->drawImage(QRect(30, 58, 44, 44), icons, QRect(0, 0, 44, 44));
}

bool CExitTipDlg::OnControlClick(int id) {
  switch (id) {
    case kClose:
    case kCancel:
      EndDialogEx(2);
      break;
    case kOk:
      SaveAndClose();
      break;
    case kQuit:
    case kHide:
      // Both marks are set from the id rather than toggled, so a click on the chosen button leaves
      // it chosen.
      m_elements[kQuit].SetCheckState(id == kQuit ? 1 : 0);
      m_elements[kHide].SetCheckState(id == kHide ? 1 : 0);
      break;
    default:
      break;
  }
  return true;
}

void CExitTipDlg::SaveAndClose() {
  // Looking at quit alone is enough, since the two radio marks are kept opposite: quit checked
  // gives 0, hide checked gives 1.
  m_setup.isHide = m_elements[kQuit].m_nCheck != 0 ? 0 : 1;
  m_setup.nShowTip = m_elements[kNoTip].m_nCheck != 0 ? 0 : 1;
  m_setup.WriteString(QStringLiteral("BaseSetup"), QStringLiteral("ishide"),
                      QString::number(m_setup.isHide));
  m_setup.WriteString(QStringLiteral("BaseSetup"), QStringLiteral("nshowtip"),
                      QString::number(m_setup.nShowTip));
  EndDialogEx(1);
}

bool CExitTipDlg::PreTranslateMessage(const InputMessage& msg) {
  // The controls get the input first; only what they leave goes on to the dialog's keys and then
  // to the base class.
  if (RouteInputToControls(msg)) return true;
  if (TakeDialogKey(msg, {[this] { EndDialogEx(2); }, nullptr})) return true;
  // A space press that no control took ends here and does not reach the base class.
  if (msg.message == WM_KEYDOWN && msg.key == Qt::Key_Space) return true;
  return CExDialog::PreTranslateMessage(msg);
}
