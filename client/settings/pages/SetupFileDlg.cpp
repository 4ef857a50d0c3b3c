/*
 * Lets the user choose where received files go and when to be reminded to clean up. The edits and
 * check boxes hold the pending input; ReadControls copies them into the model before both the
 * check and the save. ValidateInput may also ask the user and create the folder, so by the time
 * SaveSettings runs after it, the folder exists. The rules and cleaner buttons open windows of
 * their own and do not touch the model.
 */
#include "SetupFileDlg.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

#include "CleanFolderDlg.h"
#include "SendFileRuleDlg.h"
#include "SetupPrompts.h"
#include "UserSetup.h"

namespace {
constexpr COLORREF kTitleColour = RGB(169, 169, 169);
constexpr COLORREF kText = RGB(68, 68, 68);
}  // namespace

CSetupFileDlg::CSetupFileDlg(QWidget* frame, UserSetup& setup)
    : CSetupPageDlg(frame, kNumber), m_setup(setup) {}

void CSetupFileDlg::CreateElements() {
  const int w = kPageWidth;
  AddElements({
      {kTitle, CExControl::kLabel, u"文件传输设置", QRect(5, 8, 80, 15), kTitleColour},
      {kFolderLabel, CExControl::kLabel, u"将收到来自他人的文件保存在此文件夹：",
       QRect(5, 44, w - 10, 15), kText},
      {kBrowse, CExControl::kPushButton, u"浏览", QRect(w - 86, 74, 70, 25), kText},
      {kAutoReceive, CExControl::kCheckBox, u"自动接收所有文件和图片等附件", QRect(5, 116, 220, 15),
       kText},
      {kRules, CExControl::kPushButton, u"高级设置", QRect(26, 152, 70, 25), kText},
      {kCleaner, CExControl::kPushButton, u"清理个人文件夹", QRect(111, 152, 110, 25), kText},
      {kAutoClean, CExControl::kCheckBox, u"当个人文件夹大小超过", QRect(5, 193, 140, 15), kText},
      {kSizeLabel, CExControl::kLabel, u"MB，提醒我清理", QRect(200, 195, w - 205, 15), kText},
  });
  m_rules = {QLine(85, 14, 0, 14)};
  m_folder = AddEdit(QRect(7, 79, w - 100, 19), FileSetupModel::kFolderLength);
  m_size = AddEdit(QRect(150, 194, 44, 19), FileSetupModel::kSizeLength);
  // Cleans the text while it is typed. Setting the text fires this signal again, but the second
  // time it already equals the cleaned text, so it stops there: "12a" becomes "12" and the cursor
  // goes to the end.
  connect(m_size, &QLineEdit::textChanged, this, [this](const QString& typed) {
    m_model.SetSizeText(typed);
    if (m_model.sizeText != typed) {
      m_size->setText(m_model.sizeText);
      m_size->setCursorPosition(static_cast<int>(m_model.sizeText.size()));
    }
  });
}

bool CSetupFileDlg::LoadSettings() {
  // Comes before Load, so that the model copies the folder as this call leaves it.
  m_setup.EnsureReceiveFolder();
  m_model.Load(m_setup);
  m_folder->setText(m_model.folder);
  SetChecked(kAutoReceive, m_model.autoReceive);
  SetChecked(kAutoClean, m_model.autoClean);
  m_size->setText(m_model.sizeText);
  // The size can be edited only while the reminder is on; the click on kAutoClean keeps this in
  // step.
  m_size->setEnabled(m_model.autoClean);
  return true;
}

void CSetupFileDlg::ReadControls() {
  m_model.folder = m_folder->text();
  m_model.autoReceive = Checked(kAutoReceive);
  m_model.autoClean = Checked(kAutoClean);
  m_model.SetSizeText(m_size->text());
}

void CSetupFileDlg::OnElementClick(int id) {
  switch (id) {
    case kAutoClean:
      m_size->setEnabled(Checked(kAutoClean));
      InvalidateAroundWindow(m_size);
      break;
    case kBrowse:
      // No value means that no folder was chosen, and the box keeps its text.
      if (const std::optional<QString> folder =
              SetupPrompts::Program().ChooseFolder(this, QStringLiteral("请选择文件存放路径:"))) {
        m_model.folder = *folder;
        // The choice goes only into the box and the model; the settings change at the
        // confirmation. "/home/files" is shown as "/home/files/".
        m_folder->setText(m_model.NormalisedFolder());
      }
      break;
    case kRules: {
      CSendFileRuleDlg rules(this);
      rules.DoModal();
      break;
    }
    case kCleaner:
      CCleanFolderDlg::OpenOrRaise();
      break;
    default:
      break;
  }
}

// Checks the size first, then the folder, and stops at the first problem, so the user sees one
// message at a time. Refuse gets the edit concerned along with the message.
bool CSetupFileDlg::ValidateInput() {
  ReadControls();
  const QString size = m_model.SizeRefusal();
  if (!size.isEmpty()) return Refuse(size, 2, m_size);
  const QString folder = m_model.NormalisedFolder();
  if (folder.isEmpty()) return Refuse(QStringLiteral("请选择保存文件的路径！"), 2, m_folder);
  // An existing directory needs no question. A file of that name is not a directory and goes on to
  // the question below.
  if (QFileInfo(folder).isDir()) return true;
  BringForward();
  const QString question = QStringLiteral("路径 %1 不存在！是否创建该目录？").arg(folder);
  // Only the answer 1 creates the folder; any other answer keeps the frame open without a further
  // message.
  if (SetupPrompts::Program().Tell(this, question, 0, 2) != 1) return false;
  // Checked again on disk after mkpath, so the input passes only if the directory is really there.
  if (QDir().mkpath(folder) && QFileInfo(folder).isDir()) return true;
  return Refuse(QStringLiteral("请检查文件路径是否填写正确！"), 2, m_folder);
}

bool CSetupFileDlg::SaveSettings() {
  // Reads the controls again, so saving does not depend on the model still matching them.
  ReadControls();
  m_model.Save(m_setup);
  return true;
}
