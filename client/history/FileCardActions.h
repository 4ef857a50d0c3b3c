#pragma once
// What the words of the message manager's received-file card do: open the file with the
// desktop (asking first before a program or a launcher, and offering to pick a program when
// the desktop has none for the type), show it in the file manager, or copy it (a folder with
// everything in it) to a place the user chooses. No shell and no command line: a picked
// program is started with the path as its one argument. The desktop's side (questions,
// choosers, opening, the file manager) goes through FileCardShell, which tests replace. UI
// thread.

#include <QString>

#include "FileLogItemData.h"

class FileCardShell {
 public:
  virtual ~FileCardShell() = default;
  // A yes/no question; true for yes.
  virtual bool Confirm(const QString& question) = 0;
  // The file to save to (empty: cancelled), proposing the name.
  virtual QString ChooseSavePath(const QString& proposedName) = 0;
  // The folder to copy a folder into (empty: cancelled).
  virtual QString ChooseFolder() = 0;
  // A program to open the file with (empty: cancelled).
  virtual QString ChooseProgram() = 0;
  // The desktop's default application for the file; false when it has none or failed.
  virtual bool OpenWithDesktop(const QString& path) = 0;
  // Starts the program with the path as its only argument; false when it did not start.
  virtual bool StartProgram(const QString& program, const QString& path) = 0;
  // Shows the file selected in the file manager, or at least its folder.
  virtual void ShowInFileManager(const QString& path) = 0;
};

// The shell of the running program: message boxes, file dialogs, QDesktopServices, the file
// manager's ShowItems over D-Bus (the folder opened when no file manager answers).
class DesktopFileCardShell final : public FileCardShell {
 public:
  explicit DesktopFileCardShell(QWidget* parent) : m_parent(parent) {}
  bool Confirm(const QString& question) override;
  QString ChooseSavePath(const QString& proposedName) override;
  QString ChooseFolder() override;
  QString ChooseProgram() override;
  bool OpenWithDesktop(const QString& path) override;
  bool StartProgram(const QString& program, const QString& path) override;
  void ShowInFileManager(const QString& path) override;

 private:
  QWidget* m_parent;
};

// A file that runs something when opened: an executable file or a desktop launcher.
bool AsksBeforeOpening(const QString& path);

// Copies the folder into the target folder (as target/<name>, replacing files there); false
// when the target is no folder, or lies inside the folder copied or is it, or a copy failed.
bool CopyFolderInto(const QString& folder, const QString& target);
// Copies the file over the target; false when they are the same file or the copy failed.
bool CopyFileOver(const QString& file, const QString& target);

// Carries out the card's word (ShowFileWord) for the item; nothing for a missing file.
void RunShowFileWord(int code, const FileLogItemData& item, FileCardShell& shell);
