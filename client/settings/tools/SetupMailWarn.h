#pragma once
// The choice of the mail folders whose new mail raises the new-mail tip ("来信提醒设置"):
// inbox, sent mail, trash, fax folder, review box, monitor box and the custom folders. It
// rereads setup.ini when it opens and writes its seven flags ([BaseSetup] popsetmail...) at
// once on "确定" or Enter; Cancel, close and Esc write nothing. Modal.

#include <array>

#include "ToolDialog.h"

class UserSetup;

class CSetupMailWarn : public CToolDialog {
 public:
  enum Element : int {
    kHeading = 1,
    kPrompt = 2,
    kFirstFolder = 3,
    kClose = 10,
    kOk = 11,
    kCancel = 12,
    kNote = 13
  };
  static constexpr int kFolderCount = 7;

  CSetupMailWarn(QWidget* parent, UserSetup& setup);

 protected:
  void CreateElements() override;
  bool OnControlClick(int id) override;
  bool PreTranslateMessage(const InputMessage& msg) override;

 private:
  void LoadSettings();
  void SaveSettings();

  UserSetup& m_setup;
};
