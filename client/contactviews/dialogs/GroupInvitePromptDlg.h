#pragma once
// The small modeless prompt "群 %s 创建成功！" the main window shows when the server confirmed a
// public group the user created. "添加成员" (and Enter) hides it and lets the user choose
// members to invite; "完成", the close button and Escape just close it. The prompt owns itself
// and is deleted on every close.

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

#include "ExControl.h"
#include "ExDialog.h"

class CGroupInvitePromptDlg : public CExDialog {
 public:
  enum Element { kTitle = 1, kClose = 3, kDone = 5, kAddMembers = 8 };

  // groupName is the name of the group of the local id as the public-group pane keeps it
  // (empty without the pane or the record); addMembers runs the pane's invitation of the
  // group (null without the pane).
  CGroupInvitePromptDlg(std::int32_t localId, const QString& groupName,
                        std::function<void(std::int32_t)> addMembers);
  ~CGroupInvitePromptDlg() override;

  const QString& Message() const { return m_strMessage; }
  const std::vector<QString>& Lines() const { return m_lines; }
  CExControl& ElementAt(int id) { return m_elements[id]; }

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  bool OnControlClick(int id) override;
  bool PreTranslateMessage(const InputMessage& msg) override;
  void OnCancel() override { CloseAndDelete(); }

 private:
  void AddMembers();
  void CloseAndDelete();

  std::int32_t m_nGroupId;
  QString m_strMessage;
  std::vector<QString> m_lines;
  std::function<void(std::int32_t)> m_addMembers;
  const QImage* m_pBackground = nullptr;
  CExControl m_elements[kAddMembers + 1];  // by element id
};
