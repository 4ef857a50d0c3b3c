#pragma once
// The file, folder and save choosers of a conversation window and the desktop's opening of a
// received file: the real ones use the desktop's dialogs and opener; tests register answers
// and record what would be opened. UI thread.

#include <QString>
#include <QStringList>

class QWidget;

class ChatFileDialogs {
 public:
  virtual ~ChatFileDialogs() = default;
  // Existing files chosen to be sent; empty when cancelled.
  virtual QStringList ChooseFiles(QWidget* parent);
  // A folder; empty when cancelled.
  virtual QString ChooseFolder(QWidget* parent, const QString& title);
  // Where to save an offered file, starting from the proposed path; empty when cancelled.
  virtual QString ChooseSavePath(QWidget* parent, const QString& proposed);
  // Opens a received file with the desktop's choice (or lets the user choose a program).
  virtual void OpenFile(const QString& path);
  // Shows a received file, or opens a received folder, in the file manager.
  virtual void ShowInFolder(const QString& path, bool isFolder);

  static ChatFileDialogs& Current();
  static void Register(ChatFileDialogs* dialogs);
};
