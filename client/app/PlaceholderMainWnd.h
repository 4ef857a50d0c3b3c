#pragma once
// PLACEHOLDER for the main window, which a later part of the program replaces: a small skinned
// window titled with the program title that names the signed-in account, answers "show
// yourself" from another start for the account, and ends the program through its "退出" link.

#include <memory>

#include "ExControl.h"
#include "ExDialog.h"

class InstanceChannel;

class CPlaceholderMainWnd : public CExDialog {
 public:
  CPlaceholderMainWnd();
  ~CPlaceholderMainWnd() override;

  // Runs the window modally for the signed-in account.
  static void Run();

  static constexpr int kQuitId = 1;

 protected:
  bool OnInitDialog() override;
  bool OnControlClick(int id) override;
  void DrawDialog(QPainter* dc) override;
  void showEvent(QShowEvent* event) override;

 private:
  CExControl m_quit;
  std::unique_ptr<InstanceChannel> m_channel;
};
