/*
 * Puts the file choosers and the opening of received files behind virtual methods that go straight
 * to Qt's dialogs and the shell helpers. Callers reach them through Current(), which hands out the
 * registered object while one is set and a built-in one otherwise.
 */
#include "ChatFileDialogs.h"

#include <QFileDialog>
#include <QUrl>

#include <atomic>

#include "ShellHelpers.h"
#include "ShellOpener.h"

namespace {

// Not owned: only the bare pointer is kept, so a registered object must outlive its registration.
// Registering null brings the built-in dialogs back.
std::atomic<ChatFileDialogs*> g_registered{nullptr};

}  // namespace

QStringList ChatFileDialogs::ChooseFiles(QWidget* parent) {
  return QFileDialog::getOpenFileNames(parent, QString(), QString(),
                                       QStringLiteral("所有文件 (*)"));
}

QString ChatFileDialogs::ChooseFolder(QWidget* parent, const QString& title) {
  return QFileDialog::getExistingDirectory(parent, title);
}

QString ChatFileDialogs::ChooseSavePath(QWidget* parent, const QString& proposed) {
  return QFileDialog::getSaveFileName(parent, QString(), proposed);
}

void ChatFileDialogs::OpenFile(const QString& path) {
  // The desktop's default program; without one the folder opens so the user can choose.
  OpenWithDialog(path);
}

void ChatFileDialogs::ShowInFolder(const QString& path, bool isFolder) {
  if (isFolder) {
    ShellOpener::Current().OpenUrl(QUrl::fromLocalFile(path));
  } else {
    SelectInExplorer(path);
  }
}

ChatFileDialogs& ChatFileDialogs::Current() {
  static ChatFileDialogs real;
  ChatFileDialogs* registered = g_registered.load();
  return registered ? *registered : real;
}

void ChatFileDialogs::Register(ChatFileDialogs* dialogs) {
  g_registered.store(dialogs);
}
