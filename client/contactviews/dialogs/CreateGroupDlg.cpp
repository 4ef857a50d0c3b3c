/*
 * Builds the form from ten self-drawn elements and two child edits, and keeps its result in three
 * members that outlive the modal loop. OnInitDialog fills and places everything once; after that
 * clicks arrive in OnControlClick and keys in PreTranslateMessage, and both lead to CheckAndCreate
 * or straight to EndDialogEx. The name and synopsis members are rewritten only when the check
 * passes, while the validation type follows the radios at once. After a cancel, therefore, only
 * the type can differ from its starting value.
 */
#include "contactviews/dialogs/CreateGroupDlg.h"

#include <QPainter>

#include "Colorref.h"
#include "DialogForm.h"
#include "DialogKeys.h"
#include "ExEdit.h"
#include "FormFaces.h"
#include "SkinFiles.h"
#include "SkinGlobals.h"
#include "SkinScrollWnd.h"
#include "contactviews/dialogs/GroupDialogParts.h"
#include "contactviews/dialogs/PanePrompts.h"

namespace {
constexpr GroupDialogFace kFace = GroupDialogFace::CreateGroup;
}  // namespace

// The one text given becomes both the name and the synopsis, and OnInitDialog puts it into both
// edits.
CCreateGroupDlg::CCreateGroupDlg(QWidget* parent, const QString& text)
    : CExDialog(parent),
      m_strName(text),
      m_strSynopsis(text),
      m_nValidationType(kDefaultValidationType),
      m_pName(MakeGroupLineEdit(this, kGroupNameLimit)),
      m_pSynopsis(new GroupTextEdit(this, kGroupSynopsisLimit)) {}

CCreateGroupDlg::~CCreateGroupDlg() = default;

bool CCreateGroupDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  const GroupDialogForm& form = GroupDialogFormOf(kFace);
  setFixedSize(form.size);
  setWindowTitle(QString::fromUtf16(form.windowTitle));
  // Indexed by element id, so the entries must stay in the order of enum Element; entry 0 only
  // pads for the unused id. A new element needs an entry here, and the loops and the array size
  // end at kNobody.
  const int kinds[] = {0,
                       CExControl::kLabel,
                       CExControl::kLabel,
                       CExControl::kLabel,
                       CExControl::kLabel,
                       CExControl::kPushButton,
                       CExControl::kPushButton,
                       CExControl::kPushButton,
                       CExControl::kRadioButton,
                       CExControl::kRadioButton,
                       CExControl::kRadioButton};
  for (int id = kTitle; id <= kNobody; ++id) {
    CExControl& element = m_elements[id];
    element.m_nKind = kinds[id];
    element.m_nID = id;
    AddControl(id, &element);
  }
  ApplyFace(kFace, m_elements, kTitle, kNobody);
  m_elements[kTitle].SetText(QString::fromUtf16(form.heading));
  for (int i = 0; i < 3; ++i)
    m_elements[kAnyone + i].SetText(QString::fromUtf16(kValidationNames[i]));
  m_pSynopsis->setPlainText(m_strSynopsis);
  m_pName->setText(m_strName);

  LoadSkin();
  const int w = width();
  const int h = height();
  m_elements[kTitle].MoveTo(QRect(20, 15, w - 60, 15));
  m_elements[kNameLabel].MoveTo(QRect(20, 56 + 12, 66, 15));
  m_elements[kValidationLabel].MoveTo(QRect(20, 97 + 12, 66, 15));
  m_elements[kSynopsisLabel].MoveTo(QRect(20, 140 + 12, 66, 15));
  m_elements[kClose].MoveTo(QRect(w - 40, 0, 0, 0));
  m_elements[kCreate].MoveTo(QRect(w - 178, h - 42, 74, 27));
  m_elements[kCancel].MoveTo(QRect(w - 94, h - 42, 74, 27));
  // Radio i starts at x = 83 + 95 * i, so at 83, 178 and 273; with a width of 90 that leaves 5
  // pixels between neighbours.
  for (int i = 0; i < 3; ++i)
    m_elements[kAnyone + i].MoveTo(QRect(83 + 95 * i, 108, 90, 16));
  m_pName->setGeometry(87, 68, 320, 18);
  m_pSynopsis->setGeometry(87, 150, 320, 105);
  CheckValidationRadio(m_elements, kAnyone, m_nValidationType);

  // The stops are added from the top of the form to the bottom: name, radios, synopsis, buttons.
  // BuildTabOrder runs once all of them are in.
  AddTabStopWindow(m_pName);
  for (int id : {kAnyone, kVerify, kNobody})
    AddTabStopControl(&m_elements[id]);
  AddTabStopWindow(m_pSynopsis);
  for (int id : {kCreate, kCancel}) {
    m_elements[id].m_nFocusStyle = 2;
    AddTabStopControl(&m_elements[id]);
  }
  BuildTabOrder();
  m_pName->setFocus(Qt::OtherFocusReason);
  return false;
}

void CCreateGroupDlg::LoadSkin() {
  m_pBackground = LoadSkinImage(QStringLiteral("kiv_msgbox_form.gif"), true);
  SetCaptionCloseImage(m_elements[kClose], LoadSkinImage(QStringLiteral("V4_4_Btn_1.png")));
  const QImage* buttons = LoadSkinImage(QStringLiteral("V4_4_Btn_3.png"));
  SetPrimaryButtonImage(m_elements[kCreate], buttons);
  SetPushButtonImage(m_elements[kCancel], buttons);
  const QImage* radio = LoadSkinImage(QStringLiteral("kiv_btn_radio.png"));
  for (int id : {kAnyone, kVerify, kNobody})
    SetRadioImage(m_elements[id], radio);
  m_elements[kTitle].m_clrText = m_elements[kTitle].m_clrHover = g_skinColors.qcolor[5];
  for (int id : {kNameLabel, kValidationLabel, kSynopsisLabel})
    m_elements[id].m_clrText = m_elements[id].m_clrHover = g_skinColors.qcolor[10];
  CSkinScrollWnd::SkinWindow(m_pScrollFrame, m_pSynopsis,
                             LoadSkinImage(QStringLiteral("kiv_scrollbar.gif")));
  update();
}

void CCreateGroupDlg::DrawDialog(QPainter* dc) {
  dc->fillRect(rect(), ColorFromRef(m_clrBackground));
  DrawGroupDialogBackground(*this, dc, m_pBackground);
  DrawControls(dc);
  // The edits are child widgets and paint their own contents, so only their frames are drawn here,
  // from the hover state each edit keeps.
  DrawEditFrame(*this, dc, m_pName, m_pName->m_bHover);
  DrawEditFrame(*this, dc, m_pSynopsis, m_pSynopsis->m_bHover);
}

bool CCreateGroupDlg::OnControlClick(int id) {
  switch (id) {
    case kClose:
    case kCancel:
      EndDialogEx(IDCANCEL);
      break;
    case kCreate:
      CheckAndCreate();
      break;
    case kAnyone:
    case kVerify:
    case kNobody:
      // The subtraction works only while the three radio ids stay consecutive and in type order:
      // kVerify gives 9 - 8 = 1.
      SelectValidation(static_cast<std::uint16_t>(id - kAnyone));
      break;
    default:
      break;
  }
  return true;
}

void CCreateGroupDlg::SelectValidation(std::uint16_t type) {
  m_nValidationType = type;
  CheckValidationRadio(m_elements, kAnyone, type);
  update();
}

void CCreateGroupDlg::CheckAndCreate() {
  const std::optional<GroupTexts> texts =
      CheckGroupTexts(m_pName->text(), m_pSynopsis->toPlainText());
  if (!texts) {
    PanePrompts::Current().Ask(this, QString::fromUtf16(kEmptyGroupName), 0);
    return;
  }
  // Stored before the dialog ends, because the opener reads Name() and Synopsis() after the modal
  // call returns IDOK.
  m_strName = texts->name;
  m_strSynopsis = texts->synopsis;
  EndDialogEx(IDOK);
}

bool CCreateGroupDlg::PreTranslateMessage(const InputMessage& msg) {
  // The controls see the input first, so a key that one of them takes triggers neither Escape nor
  // Enter below.
  if (RouteInputToControls(msg)) return true;
  // Enter in the synopsis is a line of it.
  DialogKeyActions keys{[this] { EndDialogEx(IDCANCEL); }, nullptr};
  // The focus is read again for each message, so Enter changes its meaning as soon as the user
  // moves into or out of the synopsis.
  if (!m_pSynopsis->hasFocus()) keys.enter = [this] { CheckAndCreate(); };
  if (TakeDialogKey(msg, keys)) return true;
  return CExDialog::PreTranslateMessage(msg);
}
