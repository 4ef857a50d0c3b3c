/*
 * Edits the name, address and default mark of one bookmark in a dialog. The caller sets the public
 * fields, calls Fill to copy them into the controls and then runs the dialog. OK copies the
 * controls back only when Validate accepts them, and cancelling leaves the fields as the caller
 * set them.
 */
#include "EditBookMarkDlg.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include "SharedFonts.h"
#include "ShowMsgBox.h"

CEditBookMarkDlg::CEditBookMarkDlg(QWidget* parent, int mode) : CExDialog(parent), m_mode(mode) {
  resize(290, 200);
  const int w = width();
  const int h = height();
  auto* title =
      new QLabel(mode == 1 ? QStringLiteral("添加书签") : QStringLiteral("修改书签"), this);
  title->setFont(MakeSkinFont(12, 400, false, QStringLiteral("宋体")));
  title->setGeometry(20, 15, 200, 16);
  (new QLabel(QStringLiteral("书签名称："), this))->setGeometry(20, 60, 60, 16);
  (new QLabel(QStringLiteral("书签地址："), this))->setGeometry(20, 90, 60, 16);
  m_name = new QLineEdit(this);
  m_name->setMaxLength(60);
  m_name->setGeometry(82, 61, 173, 17);
  m_address = new QLineEdit(this);
  m_address->setGeometry(82, 91, 173, 17);
  m_default = new QCheckBox(QStringLiteral("设置为默认地址"), this);
  m_default->setGeometry(77, h - 84, 170, 15);
  m_ok = new QPushButton(QStringLiteral("确定"), this);
  m_ok->setGeometry(w - 178, h - 42, 74, 27);
  m_cancel = new QPushButton(QStringLiteral("取消"), this);
  m_cancel->setGeometry(w - 94, h - 42, 74, 27);
  QObject::connect(m_ok, &QPushButton::clicked, this, [this] {
    // A refused input keeps the dialog open, with the focus on the field to correct.
    if (Validate()) EndDialogEx(IDOK);
  });
  QObject::connect(m_cancel, &QPushButton::clicked, this, [this] { EndDialogEx(IDCANCEL); });
}

void CEditBookMarkDlg::Fill() {
  m_name->setText(name);
  m_address->setText(address);
  m_default->setChecked(isdefault == 1);
  m_name->setFocus();
  m_name->selectAll();
}

std::optional<CEditBookMarkDlg::Refusal> CEditBookMarkDlg::Check(const QString& name,
                                                                 const QString& address) {
  // The address comes first, so when both fields are empty the message is about the address. The
  // bool tells Validate which field to focus.
  if (address.trimmed().isEmpty()) return Refusal{QStringLiteral("书签地址不能为空！"), true};
  if (name.trimmed().isEmpty()) return Refusal{QStringLiteral("书签名称不能为空！"), false};
  for (const QChar c : name) {
    // One listed character anywhere is enough: a name such as A/B is refused for its slash.
    if (QStringLiteral("/\\:*?<>'\"|").contains(c))
      return Refusal{QStringLiteral("书签名称不能包含“/ \\ : * ? < >  '\" |”特殊字符！"), false};
  }
  return std::nullopt;
}

bool CEditBookMarkDlg::Validate() {
  const QString newName = m_name->text().trimmed();
  const QString newAddress = m_address->text().trimmed();
  if (const std::optional<Refusal> refusal = Check(newName, newAddress)) {
    // Of the three messages only the one about special characters contains “, so it passes 3 as
    // the last argument and the others pass 1.
    ShowMsgBox(this, refusal->message, 0, QStringLiteral("提示"), 1, 0,
               refusal->message.contains(u'“') ? 3 : 1);
    (refusal->address ? m_address : m_name)->setFocus();
    return false;
  }
  // The caller receives the trimmed texts that were checked, not the raw contents of the controls.
  name = newName;
  address = newAddress;
  isdefault = m_default->isChecked() ? 1 : 0;
  return true;
}

void CEditBookMarkDlg::DrawDialog(QPainter* dc) {
  dc->fillRect(rect(), Qt::white);
  dc->setPen(QColor(196, 201, 205));
  dc->drawRect(rect().adjusted(0, 0, -1, -1));
}
