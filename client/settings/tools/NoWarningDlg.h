#pragma once
// The notice "提示" that the global hot keys could not be registered: kind 1 the main
// window's key, 2 the capture key, any other both. "更改热键" (result 1) is to open the hot-key
// settings, "关闭", the close box and Esc give 2; with "以后不再提示" ticked either way writes
// startset.ini [HotKey] warn = 1, after which the notice is not shown again.

#include "ToolDialog.h"

class CNoWarningDlg : public CToolDialog {
 public:
  enum Element : int {
    kClose = 1,
    kChange = 2,
    kCloseButton = 3,
    kNeverAgain = 4,
    kTitle = 5,
    kMessage = 6
  };
  CNoWarningDlg(QWidget* parent, int kind);

  // The message of a kind.
  static QString MessageOf(int kind);
  // startset.ini [HotKey] warn is 0 (or missing): the notice may be shown.
  static bool WarningWanted();

 protected:
  void CreateElements() override;
  bool OnControlClick(int id) override;
  bool PreTranslateMessage(const InputMessage& msg) override;

 private:
  void End(int result);
  int m_kind;
};
