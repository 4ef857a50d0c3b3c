#pragma once
// The install folder page: the path box, the browse button, and the space the product needs
// and the free space where the path lies. The free space it finds is what the wizard's space
// check reads.

#include <QString>

#include <cstdint>
#include <functional>

#include "InstallPage.h"

class QLineEdit;

class CPathDlg : public CInstallPage {
 public:
  CPathDlg(CVantorixInstallDlg* wizard, QString defaultFolder);

  QString PathText() const;
  void SetPathText(const QString& path);
  QLineEdit* PathBox() const { return m_pEdit; }
  // The browse procedure: the chosen folder, with the product folder rule, becomes the path.
  void OnBrowse();
  // Puts the keyboard focus into the path box (wparam 1; other values do nothing).
  void OnFocusPath(int wparam);

  // The free bytes where the path lies, from the last query; 0 when that query failed.
  std::uint64_t m_nFreeSpace = 0;
  // Answers the folder browser (tests put their own answer here); an empty text cancels.
  std::function<QString()> m_chooseFolder;
  // The free bytes of the file system holding the path (its nearest existing folder), or
  // nothing when it cannot be queried.
  static std::optional<std::uint64_t> FreeSpaceOf(const QString& path, QString* mountPoint);

 protected:
  void BuildPage() override;
  bool OnControlClick(int id) override;
  // Typing in the path box is left alone: only Enter and Escape go to the wizard, or any key
  // while the browse button holds the focus mark (Enter then browses).
  bool PreTranslateMessage(const InputMessage& msg) override;
  void DrawDialog(QPainter* dc) override;

 private:
  void OnPathChanged();
  void ShowSpace(const QString& path, int spaces);

  QString m_strDefault;
  QLineEdit* m_pEdit = nullptr;  // a child of the page
};
