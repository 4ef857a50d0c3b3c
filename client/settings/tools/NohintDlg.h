#pragma once
// The muted conversations "屏蔽会话管理" (mode 0, people) or "屏蔽群会话管理" (mode 1, public
// groups): the conversations whose prompts are muted; "解除屏蔽" (or Enter) lifts the mute of
// the selected rows. Ids no longer known are not shown but stay muted. Modal, result 2.

#include <cstdint>
#include <functional>
#include <vector>

#include "ToolDialog.h"

class QTreeWidget;

class CNohintDlg : public CToolDialog {
 public:
  enum Element : int { kClose = 1, kUnmute = 2, kTitle = 3, kNote = 4 };

  CNohintDlg(QWidget* parent, int mode);

  QTreeWidget& List() { return *m_list; }
  // The ids of the rows, in row order.
  const std::vector<std::uint32_t>& RowIds() const { return m_rowIds; }
  // Whether the user is signed in; by default the own record's presence.
  void SetSignedIn(std::function<bool()> signedIn) { m_signedIn = std::move(signedIn); }

 protected:
  void CreateElements() override;
  bool OnControlClick(int id) override;
  bool PreTranslateMessage(const InputMessage& msg) override;
  void DrawExtras(QPainter* dc) override;

 private:
  void Fill();
  void Unmute();

  int m_mode;
  QTreeWidget* m_list = nullptr;
  std::vector<std::uint32_t> m_rowIds;
  std::function<bool()> m_signedIn;
};
