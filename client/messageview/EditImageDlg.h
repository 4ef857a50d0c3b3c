#pragma once
// The modal dialog that chooses pictures for new custom emoticons (add mode: several at once,
// stepped through with arrows, each with its own shortcut and name) or changes one custom
// emoticon (modify mode: its picture, shortcut and name). It only collects and checks; the
// caller copies the pictures and writes the lists or files.
//
// Shortcuts are at most 6 characters and names at most 20; pictures must be smaller than
// 1,048,576 bytes. A shortcut already used by another emoticon (in the open manager's lists,
// else in the two emoticon files) or given twice among the new pictures is refused. Every
// refusal is a message box titled "提示"; the dialog then stays open. UI thread.

#include <QStringList>

#include "ExControl.h"
#include "ExDialog.h"
#include "ExEdit.h"
#include "MyPicture.h"

class CEditImageDlg : public CExDialog {
 public:
  enum Element {
    kOk = 1,
    kCancel = 2,
    kBrowse = 3,
    kClose = 4,
    kTitle = 5,
    kPictureLabel = 6,
    kShortcutLabel = 7,
    kNameLabel = 8,
    kPrevious = 9,
    kNext = 10,
  };
  enum Mode { kModify = 0, kAdd = 1 };
  static constexpr int kWidth = 310, kHeight = 260;
  static const QString kShortcutHint;  // "最多六个字符"

  CEditImageDlg(QWidget* parent, int mode);
  ~CEditImageDlg() override;

  // Add mode with one picture chosen already: it is shown and Browse is disabled.
  void PresetPicture(const QString& path);
  // What the file chooser returned (Browse); the same checks as after the chooser.
  void TakeChosenFiles(const QStringList& files);
  // OK: the checks, then the end with IDOK when they pass. Whether it ended.
  bool TryOk();
  void ShowPrevious();
  void ShowNext();

  CExEdit* PathBox() const { return m_pathBox; }
  CExEdit* ShortcutBox() const { return m_shortcutBox; }
  CExEdit* NameBox() const { return m_nameBox; }
  CMyPicture* Preview() const { return m_preview; }
  CExControl& ElementAt(Element id) { return m_elements[id]; }
  bool ShowsShortcutHint() const { return m_bShortcutHint; }

  bool m_bAdd;
  QString m_path;
  QString m_initialPath;
  QString m_name;
  QString m_shortcut;
  QStringList m_paths;
  QStringList m_names;
  QStringList m_shortcuts;
  int m_current = -1;

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override;
  bool OnControlClick(int id) override;
  void DrawDialog(QPainter* dc) override;
  bool PreTranslateMessage(const InputMessage& msg) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Browse();
  void Step(int direction);
  void StoreCurrentEntry();
  void ShowCurrentEntry();
  void UpdateArrows();
  void UpdatePreview();
  void ShowShortcutHint(bool hint);
  // The shortcut box's value: empty while it shows the hint.
  QString ShortcutValue() const;
  bool CheckAdd();
  bool CheckModify();
  void Tell(const QString& text, int icon);

  bool m_bShortcutHint = false;
  CExControl m_elements[kNext + 1];  // by id; 0 unused
  CExEdit* m_pathBox = nullptr;
  CExEdit* m_shortcutBox = nullptr;
  CExEdit* m_nameBox = nullptr;
  CMyPicture* m_preview = nullptr;
};
