/*
 * Runs a small modal form that asks for one line of text and ends with IDOK once the entry passes
 * its checks. OnInitDialog takes the wording, length limit and password echo from the mode, builds
 * the controls, loads their pictures and then places them. The OK button and Enter in the edit
 * both lead to CheckAndClose, which hands the entry to ConfirmNameEntry and either shows a
 * refusal, leaving the dialog open, or ends it. The sign-in and uniqueness tests are replaceable
 * functions held in m_checks.
 */
#include "contactviews/dialogs/NamedGroupDlg.h"

#include <QPainter>

#include "Colorref.h"
#include "ContactModelCalls.h"
#include "DialogForm.h"
#include "DialogKeys.h"
#include "ExEdit.h"
#include "FormFaces.h"
#include "SkinFiles.h"
#include "contactviews/dialogs/GroupNameCheck.h"
#include "contactviews/dialogs/PanePrompts.h"

namespace {
const QString kFace = QStringLiteral("宋体");
constexpr int kNoticeFace = 1;
}  // namespace

CNamedGroupDlg::CNamedGroupDlg(const QString& text, QWidget* parent, bool isNew, std::int32_t id,
                               int mode)
    : CExDialog(parent), m_text(text), m_isNew(isNew), m_id(id), m_mode(mode) {
  // A nonzero state in the user's own record counts as signed in.
  m_checks.signedIn = [] { return ContactModelCalls::Current().OwnRecord().m_nState != 0; };
  m_checks.isUnique = IsGroupNameUnique;
}

CNamedGroupDlg::~CNamedGroupDlg() = default;

bool CNamedGroupDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  setFixedSize(kWidth, kHeight);
  const NameEntryMode mode = NameEntryModeOf(m_mode, m_isNew);
  setWindowTitle(mode.title);

  const int w = kWidth;
  const int h = kHeight;
  struct Plan {
    int kind;
    QString text;
    QRect rect;  // width 0: from the image
  };
  // Indexed by element id, so the empty first row stands for the unused id 0 and the rows must
  // follow the order of the Element enum.
  const Plan plans[] = {
      {},
      {CExControl::kPushButton, QStringLiteral("确定"), QRect(w - 178, h - 42, 74, 27)},
      {CExControl::kPushButton, QStringLiteral("取消"), QRect(w - 94, h - 42, 74, 27)},
      {CExControl::kPushButton, QString(), QRect(w - 40, 0, 0, 0)},
      {CExControl::kLabel, mode.title, QRect(15, 15, w - 60, 16)},
      {CExControl::kLabel, mode.label, QRect(18, 55, 200, 16)},
  };
  for (int id = kOk; id <= kLabel; ++id) {
    CExControl& element = m_elements[id];
    element.m_nKind = plans[id].kind;
    element.m_nID = id;
    element.m_strText = plans[id].text;
    AddControl(id, &element);
  }
  m_elements[kTitle].SetFont(12, 400, false, kFace);
  m_elements[kLabel].SetFont(12, 400, false, kFace);

  m_edit = new CExEdit(this);
  m_edit->setFrame(false);
  m_edit->setGeometry(22, 81, w - 70, 20);
  if (mode.password) m_edit->setEchoMode(QLineEdit::Password);
  m_edit->setText(m_text);

  // The Tab order follows these calls: the edit, then the OK and cancel buttons. The close mark is
  // left out.
  AddTabStopWindow(m_edit);
  for (int id : {kOk, kCancel}) {
    m_elements[id].m_nFocusStyle = 2;
    AddTabStopControl(&m_elements[id]);
  }
  BuildTabOrder();

  LoadSkin();
  // Placed after LoadSkin because the close mark has width 0 in the plan and takes its size from
  // the picture set there.
  for (int id = kOk; id <= kLabel; ++id)
    m_elements[id].MoveTo(plans[id].rect);
  // The limit first: setting it re-sets the text, which clears the selection.
  m_edit->setMaxLength(mode.limit);
  m_edit->setFocus();
  m_edit->selectAll();
  return false;
}

void CNamedGroupDlg::LoadSkin() {
  m_pBkBitmap = LoadSkinImage(QStringLiteral("kiv_msgbox_form.gif"), true);
  SetCaptionCloseImage(m_elements[kClose], LoadSkinImage(QStringLiteral("V4_4_Btn_1.png")));
  const QImage* buttons = LoadSkinImage(QStringLiteral("V4_4_Btn_3.png"));
  SetPrimaryButtonImage(m_elements[kOk], buttons);
  SetPushButtonImage(m_elements[kCancel], buttons);
  // The same colour for both states keeps the label from changing under the mouse.
  m_elements[kTitle].m_clrText = m_elements[kTitle].m_clrHover = g_skinColors.qcolor[5];
  m_elements[kLabel].m_clrText = m_elements[kLabel].m_clrHover = g_skinColors.qcolor[10];
  update();
}

void CNamedGroupDlg::DrawDialog(QPainter* dc) {
  DrawDialogForm(*this, dc, m_pBkBitmap, true);
  if (m_edit) {
    // The frame around the edit is painted by the dialog, since the edit's own frame is turned
    // off; its colour follows the edit's hover flag.
    const COLORREF border = m_edit->m_bHover ? g_skinColors.qcolor[21] : g_skinColors.qcolor[8];
    DrawWindowBorder(m_edit, dc, 4, 4, 4, 4, border, RGB(255, 255, 255));
  }
  DrawControls(dc);
}

bool CNamedGroupDlg::OnControlClick(int id) {
  switch (id) {
    case kOk:
      CheckAndClose();
      break;
    case kCancel:
    case kClose:
      EndDialogEx(IDCANCEL);
      break;
    default:
      break;
  }
  return true;
}

void CNamedGroupDlg::CheckAndClose() {
  // An empty function in m_checks counts as passed, here and for the sign-in test below, so
  // SetChecks may leave either one out.
  const auto isUnique = [this](const QString& name) {
    return !m_checks.isUnique || m_checks.isUnique(name, m_isNew, m_id, m_mode);
  };
  const bool signedIn = !m_checks.signedIn || m_checks.signedIn();
  // m_text is passed in to receive the accepted entry, which the opener reads through Text() after
  // IDOK.
  switch (ConfirmNameEntry(m_mode, m_isNew, signedIn, m_edit->text(), isUnique, m_text)) {
    case NameEntryOutcome::NotSignedIn:
      PanePrompts::Current().Ask(this, QStringLiteral("您还未登录！"), kNoticeFace);
      return;
    case NameEntryOutcome::NameTaken:
      PanePrompts::Current().Ask(this, QStringLiteral("该组名已经存在！"), kNoticeFace);
      // Puts the cursor back in the edit so that another name can be typed at once.
      m_edit->setFocus();
      return;
    case NameEntryOutcome::Done:
      EndDialogEx(IDOK);
      return;
  }
}

bool CNamedGroupDlg::PreTranslateMessage(const InputMessage& msg) {
  // The controls get the message first; the dialog's own keys are tried on what they leave.
  if (RouteInputToControls(msg)) return true;
  const bool inEdit = m_edit && m_edit->hasFocus();
  DialogKeyActions keys{[this] { EndDialogEx(IDCANCEL); }, nullptr};
  // Enter confirms only from the edit. With the focus on a button this action stays unset, so
  // Enter on the cancel button does not submit the text.
  if (inEdit) keys.enter = [this] { CheckAndClose(); };
  if (TakeDialogKey(msg, keys)) return true;
  // Swallows a space that no control took while the focus is outside the edit, so it does not
  // reach the base class.
  if (msg.message == WM_KEYDOWN && msg.key == Qt::Key_Space && !inEdit) return true;
  return CExDialog::PreTranslateMessage(msg);
}
