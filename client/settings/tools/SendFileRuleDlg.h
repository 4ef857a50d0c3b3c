#pragma once
// The file-receive rules manager "文件传输规则管理": the account's rules, one row each with
// its senders and folder, in the order in which they are tried. "新建" and "修改" open the
// rule editor, "删除" removes the selected rules, "上移" and "下移" move the selected row;
// additions, changes and deletions are written at once, the order by "确定" (or Enter).
// Result 1 after "确定", 2 otherwise.

#include <functional>
#include <memory>
#include <vector>

#include "FileRuleList.h"
#include "FileRuleSet.h"
#include "SetRulesDlg.h"
#include "ToolDialog.h"

class QTreeWidget;

class CSendFileRuleDlg : public CToolDialog {
 public:
  enum Element : int {
    kClose = 1,
    kOk = 2,
    kCancel = 3,
    kNew = 4,
    kModify = 5,
    kDelete = 6,
    kUp = 7,
    kDown = 8,
    kTitle = 9
  };

  explicit CSendFileRuleDlg(QWidget* parent);
  ~CSendFileRuleDlg() override;

  QTreeWidget& List() { return *m_list; }
  std::vector<int> SelectedRows() const;
  // How the editor runs (tests answer it); by default modally.
  void SetRunEditor(std::function<int(CSetRulesDlg&)> run) { m_runEditor = std::move(run); }

 protected:
  void CreateElements() override;
  bool OnControlClick(int id) override;
  bool PreTranslateMessage(const InputMessage& msg) override;
  void DrawExtras(QPainter* dc) override;

 private:
  void Fill();
  void Select(int row);
  void UpdateButtons();
  void Edit(int row);
  void Move(bool up);
  void SaveOrderAndClose();

  FileRuleSet m_set;
  std::unique_ptr<FileRuleList> m_rows;
  QTreeWidget* m_list = nullptr;
  std::function<int(CSetRulesDlg&)> m_runEditor;
};
