/*
 * Shows a message with an icon, up to three answer buttons and special forms for the offline
 * notice, relogin and block list. OnInitDialog does the work in order: LayoutText breaks the text
 * and finds the box size, then LayoutMsgBoxButtons places the eight controls inside that size. The
 * mode fields are read there, so they must be set before it runs. Button clicks go through
 * OnControlClick, which turns a control id into the dialog's result.
 */
#include "MsgBoxDlg.h"

#include <QPainter>

#include "AppPaths.h"
#include "Colorref.h"
#include "DialogForm.h"
#include "DialogKeys.h"
#include "FormFaces.h"
#include "MsgBoxLayout.h"
#include "MsgBoxMainWindowCalls.h"
#include "SharedFonts.h"
#include "SkinFiles.h"

namespace {

// The icon strip: icons of 44 x 44 side by side, loaded by the first box for the process.
const QImage& MsgBoxIcons() {
  static const QImage icons(AppPaths::ProgramPath(QStringLiteral("skin/kiv_msgbox.png")));
  return icons;
}

// Used both for measuring in LayoutText and for painting in DrawDialog, so the line breaks and the
// link's gap match what is drawn.
QFont NormalFont() {
  const QFont& shared = SharedFont(2);
  return shared.pixelSize() == 12 ? shared : MakeSkinFont(12, 400, false, QStringLiteral("宋体"));
}

void DrawLine(QPainter* dc, const QRect& rect, const QString& text) {
  const QString shown = dc->fontMetrics().elidedText(text, Qt::ElideRight, rect.width());
  dc->drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shown);
}

}  // namespace

CMsgBoxDlg::CMsgBoxDlg(QWidget* parent, const QString& text, const QString& caption, int buttons,
                       bool firstDefault)
    : CExDialog(parent),
      m_strCaption(caption),
      m_strText(text),
      m_nButtons(buttons),
      m_bFirstDefault(firstDefault) {
  MsgBoxIcons();
}

CMsgBoxDlg::~CMsgBoxDlg() = default;

// Ids start at 1, with a null in slot 0. The order must match the kinds table and the bar's
// elements in OnInitDialog, which use the same ids as indexes.
CExControl* CMsgBoxDlg::Element(int id) {
  CExControl* elements[] = {nullptr,        &m_btnFirst,   &m_btnSecond,
                            &m_btnThird,    &m_btnClose,   &m_lblCaption,
                            &m_lnkPassword, &m_btnRelogin, &m_btnBlockList};
  return id >= 1 && id <= 8 ? elements[id] : nullptr;
}

void CMsgBoxDlg::LayoutText() {
  const QFontMetrics metrics(NormalFont());
  // The two widths leave room for the password link inside the notice's last line; both the button
  // layout and DrawDialog use them.
  if (m_nOfflineNotice == 1) {
    m_nNoticeWidth = metrics.horizontalAdvance(QStringLiteral("可能已经泄露，建议您"));
    m_nLinkWidth = metrics.horizontalAdvance(QStringLiteral("修改密码"));
  }
  const MsgBoxTextLayout layout =
      LayoutMsgBoxText(m_strText, m_nLayout, m_bBlockList, m_nOfflineNotice == 1, metrics);
  // The layout asked for may be replaced by the one returned, and painting has to follow the
  // latter.
  m_nLayout = layout.layout;
  m_lines = layout.lines;
  m_nBoxWidth = layout.width;
  m_nBoxHeight = layout.height;
}

bool CMsgBoxDlg::OnInitDialog() {
  if (!m_bBlockList) m_bDisableOthers = true;
  CExDialog::OnInitDialog();
  LayoutText();
  setFixedSize(m_nBoxWidth, m_nBoxHeight);
  setWindowTitle(m_strCaption.isEmpty() ? QStringLiteral("提示") : m_strCaption);

  const int kinds[] = {0,
                       CExControl::kPushButton,
                       CExControl::kPushButton,
                       CExControl::kPushButton,
                       CExControl::kPushButton,
                       CExControl::kLabel,
                       CExControl::kLink,
                       CExControl::kPushButton,
                       CExControl::kPushButton};
  for (int id = 1; id <= 8; ++id) {
    CExControl* element = Element(id);
    element->m_nKind = kinds[id];
    element->m_nID = id;
    AddControl(id, element);
  }
  std::vector<CExControl*> ring;
  // Relogin is tested first and wins if both flags are set. The close button and the password link
  // are in none of the rings.
  if (m_bRelogin) {
    ring = {&m_btnFirst, &m_btnRelogin};
  } else if (m_bBlockList) {
    ring = {&m_btnBlockList, &m_btnFirst, &m_btnThird};
  } else {
    ring = {&m_btnFirst, &m_btnSecond, &m_btnThird};
  }
  for (CExControl* stop : ring) {
    stop->m_nFocusStyle = 2;
    AddTabStopControl(stop);
  }
  BuildTabOrder();

  LoadSkin();
  const MsgBoxButtonBar bar =
      LayoutMsgBoxButtons(m_nButtons, m_bYesNo, m_bFirstDefault, m_bRelogin, m_bBlockList,
                          m_nOfflineNotice == 1, m_nNoticeWidth, m_nLinkWidth, width(), height());
  // The bar above is laid out from the value as given; from here on OnControlClick looks up
  // results with the normalised one.
  m_nButtons = NormalizeMsgBoxButtons(m_nButtons);
  for (int id = 1; id <= 8; ++id) {
    CExControl* element = Element(id);
    const MsgBoxButton& plan = bar.elements[size_t(id)];
    element->m_bVisible = plan.visible;
    element->m_nX = plan.rect.x();
    element->m_nY = plan.rect.y();
    element->m_nWidth = plan.rect.width();
    element->m_nHeight = plan.rect.height();
    if (!plan.text.isEmpty()) element->m_strText = plan.text;
  }
  m_lblCaption.SetFont(12, 400, false, QStringLiteral("宋体"));
  m_lblCaption.m_strText = m_strCaption;
  // The result is used without a check, so focusId must be from 1 to 8.
  Element(bar.focusId)->SetFocusMark();

  raise();
  activateWindow();
  RestoreFocus();
  return false;
}

void CMsgBoxDlg::LoadSkin() {
  m_hForm = LoadSkinImage(QStringLiteral("kiv_msgbox_form.gif"), true);
  const QImage* buttons = LoadSkinImage(QStringLiteral("V4_4_Btn_3.png"));
  // The first button is the box's answer; the others are outlined.
  SetPrimaryButtonImage(m_btnFirst, buttons);
  for (CExControl* button : {&m_btnSecond, &m_btnThird, &m_btnRelogin, &m_btnBlockList})
    SetPushButtonImage(*button, buttons);
  SetCaptionCloseImage(m_btnClose, LoadSkinImage(QStringLiteral("V4_4_Btn_1.png")));
  m_lblCaption.m_clrText = g_skinColors.qcolor[5];
  m_lnkPassword.m_clrText = m_lnkPassword.m_clrHover = g_skinColors.qcolor[10];
  update();
}

void CMsgBoxDlg::DrawDialog(QPainter* dc) {
  const int w = width();
  DrawDialogForm(*this, dc, m_hForm, true);
  DrawControls(dc);

  dc->setFont(NormalFont());
  dc->setPen(ColorFromRef(g_skinColors.qcolor[10]));
  const QImage& icons = MsgBoxIcons();
  // Icon 3 is read from x 132 of the strip. A number outside 0 to 4 or a strip that failed to load
  // draws nothing.
  auto drawIcon = [&] {
    if (m_nIcon >= 0 && m_nIcon <= 4 && !icons.isNull()) {
      dc->drawImage(QRect(30, 58, 44, 44), icons, QRect(44 * m_nIcon, 0, 44, 44));
    }
  };
  if (m_nOfflineNotice == 1) {
    drawIcon();
    DrawLine(dc, QRect(QPoint(82, 57), QPoint(w - 16, 72)),
             QStringLiteral("您的帐号在另一地点登录，您被迫下线。"));
    dc->setPen(QColor(43, 43, 43));
    DrawLine(dc, QRect(QPoint(82, 80), QPoint(w - 16, 95)),
             QStringLiteral("如果这不是您本人的操作，那么您的密码很有 "));
    DrawLine(dc, QRect(QPoint(82, 96), QPoint(w - 16, 111)),
             QStringLiteral("可能已经泄露，建议您"));
    // The full stop goes after the link: with a notice of 120 pixels and a link of 48 it starts at
    // x 250.
    DrawLine(dc, QRect(QPoint(82 + m_nNoticeWidth + m_nLinkWidth, 96), QPoint(w - 16, 111)),
             QStringLiteral("。"));
    return;
  }
  if (m_nLayout == kMsgBoxIconLayout) drawIcon();
  // The loop below runs over the rectangles and indexes m_lines with them, so there must not be
  // more rectangles than lines.
  const std::vector<QRect> rects = MsgBoxTextRects(m_nLayout, int(m_lines.size()), m_nBoxWidth, w);
  for (size_t i = 0; i < rects.size(); ++i) {
    // A single line in the icon layout is the text itself.
    const bool whole = m_nLayout == kMsgBoxIconLayout && m_lines.size() == 1;
    DrawLine(dc, rects[i], whole ? m_strText : m_lines[qsizetype(i)]);
  }
}

// The block list button opens its page and leaves the box open. The password link and relogin do
// their own step first and then go on to the common lookup, where a negative result keeps the box
// open.
bool CMsgBoxDlg::OnControlClick(int id) {
  if (id == kMsgBoxBlockList) {
    MsgBoxMainWindowCalls::Current().OpenSystemSetupPage(2);
    return true;
  }
  if (id == kMsgBoxPassword) MsgBoxMainWindowCalls::Current().OpenPersonalSetupPage(4);
  if (id == kMsgBoxRelogin) m_bReloginChosen = true;
  const int result = MsgBoxResultOf(m_nButtons, id);
  if (result >= 0) EndDialogEx(result);
  return true;
}

bool CMsgBoxDlg::PreTranslateMessage(const InputMessage& msg) {
  if (RouteInputToControls(msg)) return true;
  // The first callback ends the box with 2 without a lookup; the second acts as a click on the
  // first button, so its result comes from MsgBoxResultOf. Controls get the input before either.
  if (TakeDialogKey(msg, {[this] { EndDialogEx(2); }, [this] { OnControlClick(kMsgBoxFirst); }}))
    return true;
  return CExDialog::PreTranslateMessage(msg);
}
