/*
 * Edits a private copy of a rule and hands it to the FileRuleList only on saving. The two choosers
 * write into that copy, m_rule, and then show the new value in the boxes, so data flows from the
 * rule to the boxes and is not read back from them. Save checks the copy, adds or changes the rule
 * by the row number, and closes the dialog only after success.
 */
#include "SetRulesDlg.h"

#include <QLineEdit>

#include "FileRuleList.h"
#include "InputMessage.h"
#include "SetupPrompts.h"
#include "SkinFiles.h"

CSetRulesDlg::CSetRulesDlg(QWidget* parent, FileRuleList& list, int row)
    : CToolDialog(parent, QSize(340, 200),
                  row < 0 ? QStringLiteral("新建文件传输规则") : QStringLiteral("修改文件传输规则"),
                  true),
      m_list(list),
      m_row(row) {
  // This copies the rule, so cancelling needs no undo. For a new rule m_rule keeps its default
  // values.
  if (row >= 0) m_rule = list.Row(row);
}

void CSetRulesDlg::CreateElements() {
  const int w = m_size.width(), h = m_size.height();
  AddCloseBox(kClose);
  AddTitle(kTitle);
  AddElement(kSenderLabel, CExControl::kLabel, QStringLiteral("发送者："), QRect(25, 62, 60, 15),
             g_skinColors.qcolor[10]);
  AddElement(kPathLabel, CExControl::kLabel, QStringLiteral("存储路径："), QRect(25, 104, 60, 15),
             g_skinColors.qcolor[10]);
  const QString side = QStringLiteral("V4_4_Btn_2.png");
  AddButton(kAdd, QStringLiteral("添加"), QRect(w - 85, 55, 65, 25), side);
  AddButton(kBrowse, QStringLiteral("浏览"), QRect(w - 85, 97, 65, 25), side);
  AddButton(kSave, QStringLiteral("保存"), QRect(w - 178, h - 42, 74, 27),
            QStringLiteral("V4_4_Btn_3.png"));
  AddButton(kCancel, QStringLiteral("取消"), QRect(w - 94, h - 42, 74, 27),
            QStringLiteral("V4_4_Btn_3.png"));
  m_senders = new QLineEdit(m_rule.sender, this);
  m_senders->setGeometry(85, 60, 165, 19);
  m_path = new QLineEdit(m_rule.path, this);
  m_path->setGeometry(85, 102, 165, 19);
  // The boxes are disabled because typed text would not reach m_rule.
  m_senders->setEnabled(false);
  m_path->setEnabled(false);
  BuildTabOrder();
}

bool CSetRulesDlg::OnControlClick(int id) {
  switch (id) {
    case kClose:
    case kCancel:
      EndDialogEx(2);
      break;
    case kAdd:
      // The current ids are passed to the picker. Without a result nothing changes; with one, ids
      // and names are replaced together so that they keep describing the same senders.
      if (const auto senders = SetupPrompts::Program().ChooseSenders(this, m_rule.id)) {
        m_rule.id = senders->ids;
        m_rule.sender = senders->names;
        m_senders->setText(m_rule.sender);
      }
      break;
    case kBrowse:
      if (const auto folder =
              SetupPrompts::Program().ChooseFolder(this, QStringLiteral("请选择文件存放路径:"))) {
        // The stored path ends in exactly the slash it needs: "D:/recv" becomes "D:/recv/", while
        // "D:/" stays as it is.
        m_rule.path = folder->endsWith(u'/') ? *folder : *folder + u'/';
        m_path->setText(m_rule.path);
      }
      break;
    case kSave:
      Save();
      break;
    default:
      break;
  }
  return true;
}

// The checks stop at the first empty value, so with both missing only the senders are reported.
void CSetRulesDlg::Save() {
  SetupPrompts& prompts = SetupPrompts::Program();
  if (m_rule.sender.isEmpty()) {
    prompts.Tell(this, QStringLiteral("发送者不能为空！"), 0, 1);
    return;
  }
  if (m_rule.path.isEmpty()) {
    prompts.Tell(this, QStringLiteral("存储路径不能为空！"), 0, 1);
    return;
  }
  // Add receives its own copy of the rule, so m_rule is still complete if writing fails and the
  // user saves again.
  const bool saved =
      m_row < 0 ? m_list.Add(std::make_unique<FileRule>(m_rule)) : m_list.Change(m_row, m_rule);
  if (!saved) {
    prompts.Tell(this, QStringLiteral("保存失败！"), 0, 1);
    return;
  }
  EndDialogEx(1);
}

bool CSetRulesDlg::PreTranslateMessage(const InputMessage& msg) {
  if (RouteInputToControls(msg)) return true;
  if (msg.message == WM_KEYDOWN) {
    if (msg.key == Qt::Key_Escape) {
      EndDialogEx(2);
      return true;
    }
    if (msg.key == Qt::Key_Return || msg.key == Qt::Key_Enter) {
      // Enter goes through Save, so the same checks apply as for the button.
      Save();
      return true;
    }
  }
  return CToolDialog::PreTranslateMessage(msg);
}
