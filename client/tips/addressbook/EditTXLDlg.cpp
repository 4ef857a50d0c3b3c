/*
 * Runs the modal form for one contact on its own copy of the entry, which Entry() gives back.
 * OnInitDialog places the drawn elements and the real edit widgets, then loads the skin. Buttons
 * and keys lead to the same two ends: Save() followed by EndDialog(1), or EndDialog(2) with the
 * entry left as it came. A refused Save() keeps the dialog open so that the name can be corrected.
 */
#include "EditTXLDlg.h"

#include <QPainter>

#include "SkinDraw.h"
#include "SkinFiles.h"

CEditTXLDlg::CEditTXLDlg(QWidget* parent, bool isNew, AddressBookEntry entry,
                         std::function<void(QWidget*, const QString&)> tell)
    : CExDialog(parent), m_isNew(isNew), m_entry(std::move(entry)), m_tell(std::move(tell)) {
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
}

CEditTXLDlg::~CEditTXLDlg() = default;

bool CEditTXLDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  setFixedSize(kWidth, kHeight);
  const int w = kWidth, h = kHeight;
  struct Plan {
    int id;
    int kind;
    QRect rect;
    const char* text;
  };
  const Plan plans[] = {
      {kClose, CExControl::kPushButton, QRect(w - 40, 0, 40, 40), ""},
      {kSave, CExControl::kPushButton, QRect(w - 178, h - 42, 74, 27), "保存"},
      {kCancel, CExControl::kPushButton, QRect(w - 94, h - 42, 74, 27), "取消"},
      {kTitle, CExControl::kLabel, QRect(20, 15, w - 60, 15),
       m_isNew ? "新建联系人" : "修改联系人"},
      {kNameLabel, CExControl::kLabel, QRect(10, 65, 70, 20), "姓名："},
      {kPhoneLabel, CExControl::kLabel, QRect(10, 105, 70, 20), "固定电话："},
      {kMobileLabel, CExControl::kLabel, QRect(10, 145, 70, 20), "移动电话："},
      {kRemarkLabel, CExControl::kLabel, QRect(10, 185, 70, 20), "备注："},
  };
  for (const Plan& plan : plans) {
    CExControl& element = ElementAt(plan.id);
    element.m_nID = plan.id;
    element.m_nKind = plan.kind;
    element.m_strText = QString::fromUtf8(plan.text);
    element.m_bAlignCenter = plan.id == kSave || plan.id == kCancel;
    element.SetFont(12, 400, false, QStringLiteral("宋体"));
    element.MoveTo(plan.rect);
    AddControl(plan.id, &element);
  }
  setWindowTitle(ElementAt(kTitle).m_strText);
  const QString texts[] = {m_entry.name, m_entry.telephone, m_entry.mobilephone};
  // The order name, telephone, mobilephone must match the indices behind NameEdit(), PhoneEdit()
  // and MobileEdit(). Rows are 40 pixels apart: i = 2 gives y = 148, beside the mobile label at
  // 145.
  for (std::size_t i = 0; i < m_fields.size(); ++i) {
    m_fields[i] = new QLineEdit(this);
    m_fields[i]->setMaxLength(kFieldLimit);
    m_fields[i]->setGeometry(82, 68 + 40 * static_cast<int>(i), 257, 20);
    if (!m_isNew) m_fields[i]->setText(texts[i]);
  }
  m_remark = new QPlainTextEdit(this);
  m_remark->setGeometry(82, 184, 256, 90);
  if (!m_isNew) m_remark->setPlainText(m_entry.remark);
  // QPlainTextEdit has no length limit of its own, so longer text is cut here. setPlainText()
  // fires textChanged again, but the text then has 60 characters, the test fails and the recursion
  // ends.
  QObject::connect(m_remark, &QPlainTextEdit::textChanged, this, [this] {
    const QString text = m_remark->toPlainText();
    if (text.size() > kRemarkLimit) m_remark->setPlainText(text.left(kRemarkLimit));
  });
  LoadSkin();
  NameEdit()->setFocus();
  NameEdit()->selectAll();
  return true;
}

void CEditTXLDlg::LoadSkin() {
  m_form = LoadSkinImage(QStringLiteral("kiv_msgbox_form.gif"));
  CExControl& close = ElementAt(kClose);
  close.m_pImage = LoadSkinImage(QStringLiteral("V4_4_Btn_1.png"));
  close.m_nFrameWidth = close.m_nFrameHeight = 40;
  close.m_nFrameCount = 3;
  close.m_nSrcY = 80;
  const QImage* button = LoadSkinImage(QStringLiteral("V4_4_Btn_3.png"));
  for (int id : {kSave, kCancel}) {
    ElementAt(id).SetImage(button, 4);
    ElementAt(id).m_clrText = ElementAt(id).m_clrHover = g_skinColors.qcolor[9];
  }
  ElementAt(kTitle).m_clrText = ElementAt(kTitle).m_clrHover = g_skinColors.qcolor[5];
  for (int id : {kNameLabel, kPhoneLabel, kMobileLabel, kRemarkLabel})
    ElementAt(id).m_clrText = ElementAt(id).m_clrHover = g_skinColors.qcolor[10];
  update();
}

void CEditTXLDlg::DrawDialog(QPainter* dc) {
  dc->fillRect(rect(), Qt::white);
  if (m_form) ::DrawSkinStrip(this, dc, m_form, 490, 310, 55, 160, 10, 50);
  // The band covers y 295 to 348 and leaves the outermost pixels to the form's border. It must be
  // painted before DrawControls(), because the two buttons at y 308 lie on it.
  dc->fillRect(QRect(1, kHeight - 55, kWidth - 2, 54), ColorFromRef(g_skinColors.qcolor[20]));
  DrawControls(dc);
}

bool CEditTXLDlg::Save() {
  if (NameEdit()->text().trimmed().isEmpty()) {
    m_tell(this, QStringLiteral("姓名不能为空！"));
    NameEdit()->setFocus();
    return false;
  }
  // m_entry stays untouched until the name has passed. Trimming serves the test alone, so a name
  // typed as " Li " keeps its spaces.
  m_entry.name = NameEdit()->text();
  m_entry.telephone = PhoneEdit()->text();
  m_entry.mobilephone = MobileEdit()->text();
  m_entry.remark = m_remark->toPlainText();
  return true;
}

bool CEditTXLDlg::OnControlClick(int id) {
  if (id == kSave && Save()) EndDialog(1);
  if (id == kCancel || id == kClose) EndDialog(2);
  return true;
}

bool CEditTXLDlg::PreTranslateMessage(const InputMessage& msg) {
  if (RouteInputToControls(msg) != 0) return true;
  if (msg.message == WM_KEYDOWN && msg.key == Qt::Key_Escape) {
    EndDialog(2);
    return true;
  }
  // In the remark Enter belongs to the editor as a line break, so the key goes on to the base
  // class there.
  if (msg.message == WM_KEYDOWN && (msg.key == Qt::Key_Return || msg.key == Qt::Key_Enter) &&
      !m_remark->hasFocus()) {
    if (Save()) EndDialog(1);
    return true;
  }
  return CExDialog::PreTranslateMessage(msg);
}
