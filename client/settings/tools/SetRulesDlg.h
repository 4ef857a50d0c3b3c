#pragma once
// The editor of one file-receive rule ("新建文件传输规则" / "修改文件传输规则"): its senders,
// chosen with the contact picker, and its folder, chosen with the folder chooser; both boxes
// only show the values. "保存" refuses empty senders and an empty folder and writes the rule
// (a new one through the list, a changed one rewritten); a rule that cannot be written keeps
// its old texts and the editor stays open. Result 1 after a save, 2 otherwise.

#include "FileRule.h"
#include "ToolDialog.h"

class FileRuleList;
class QLineEdit;

class CSetRulesDlg : public CToolDialog {
 public:
  enum Element : int {
    kClose = 1,
    kAdd = 2,
    kBrowse = 3,
    kSave = 4,
    kCancel = 5,
    kTitle = 6,
    kSenderLabel = 7,
    kPathLabel = 8
  };

  // row -1 adds a new rule, else edits the rule of that row.
  CSetRulesDlg(QWidget* parent, FileRuleList& list, int row);

  QLineEdit& SenderBox() { return *m_senders; }
  QLineEdit& PathBox() { return *m_path; }

 protected:
  void CreateElements() override;
  bool OnControlClick(int id) override;
  bool PreTranslateMessage(const InputMessage& msg) override;

 private:
  void Save();

  FileRuleList& m_list;
  int m_row;
  FileRule m_rule;  // the values being edited
  QLineEdit* m_senders = nullptr;
  QLineEdit* m_path = nullptr;
};
