#pragma once
// The avatar chooser "头像设置": a modal dialog with a grid of the built-in avatars and a tab
// for a custom picture from a file, shown at 207 x 207 with previews of 100, 60 and 20 pixels.
// A file is taken only when it decodes within the size limit; otherwise the user is told why
// and the previous picture stays. Confirming a custom picture writes it as two PNG files (60 x
// 60 and 100 x 100) to the user folder's screenpicture folder, which the profile frame uploads
// when it saves. UI thread.

#include <QImage>

#include <functional>
#include <map>
#include <optional>

#include "AvatarPicture.h"
#include "ExDialog.h"

class QListWidget;

struct AvatarChoice {
  int avatar = 0;  // 10000: the custom picture of the two paths
  QString smallPath;
  QString bigPath;
};

class CHeaderSetupDlg : public CExDialog {
 public:
  enum Element : int {
    kClose = 1,
    kSystemTab,
    kCustomTab,
    kOk,
    kCancel,
    kBrowse,
    kTitle,
  };
  static constexpr int kOwnPicture = 10000;
  static constexpr int kWidth = 380;
  static constexpr int kHeight = 400;

  CHeaderSetupDlg(QWidget* parent, int contactId, int avatar);

  // Runs the dialog: the choice, or nothing when it was cancelled or its files not written.
  static std::optional<AvatarChoice> Choose(QWidget* parent, int contactId, int avatar);
  const AvatarChoice& Choice() const { return m_choice; }

  // How a file is picked (tests give their own); empty: cancelled.
  void SetPickFile(std::function<QString(QWidget*)> pick) { m_pickFile = std::move(pick); }
  int Mode() const { return m_mode; }
  QListWidget* Grid() const { return m_grid; }
  bool HasCustomPicture() const { return m_picture.has_value(); }
  void ShowTab(int mode);
  void Browse();
  void Confirm();

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  bool OnControlClick(int id) override;
  bool PreTranslateMessage(const InputMessage& msg) override;

 private:
  void CreateElements();
  CExControl& ElementAt(int id) { return *m_elements.at(id); }
  void LoadSystemAvatars();
  void LoadOwnPicture();

  int m_contactId;
  AvatarChoice m_choice;
  int m_mode = 1;                 // 1 system avatars, 2 custom picture
  QListWidget* m_grid = nullptr;  // a child
  std::optional<AvatarPicture> m_picture;
  std::function<QString(QWidget*)> m_pickFile;
  const QImage* m_form = nullptr;
  std::map<int, CExControl*> m_elements;  // owned by the element map of the base
};
