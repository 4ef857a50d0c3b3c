/*
 * Carries out a click on a word of the received-file card. RunShowFileWord checks that the item
 * still exists, then opens it, shows it or copies it, asking the user and the desktop through the
 * FileCardShell it is given; the copying itself is done here with std::filesystem, whose failures
 * go to the log. DesktopFileCardShell answers those calls with Qt dialogs, the desktop's URL
 * handler and a D-Bus call.
 */
#include "FileCardActions.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>

#include <filesystem>
#include <system_error>

#include "DetachedProgram.h"
#include "FileCardZones.h"
#include "Log.h"
#include "ShellHelpers.h"
#include "ShowMsgBox.h"

namespace fs = std::filesystem;

namespace {

fs::path PathOf(const QString& text) {
  return fs::path(text.toStdU16String());
}

// Compares whole path components, so /home/ab is not inside /home/a, which a plain text prefix
// test would accept. Equal paths count as inside. Both paths must already be canonical, since a
// link or ".." would be compared by its spelling.
bool IsInside(const fs::path& inner, const fs::path& outer) {
  auto o = outer.begin();
  auto i = inner.begin();
  for (; o != outer.end(); ++o, ++i)
    if (i == inner.end() || *i != *o) return false;
  return true;
}

}  // namespace

bool AsksBeforeOpening(const QString& path) {
  const QFileInfo info(path);
  if (info.suffix().compare(u"desktop", Qt::CaseInsensitive) == 0) return true;
  // isFile is tested too because folders normally carry the execute permission. The MIME types
  // below catch what has no such permission, such as a shell script saved as plain data; inherits
  // also matches types derived from the listed ones.
  if (info.isFile() && info.isExecutable()) return true;
  const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
  for (const char* runnable :
       {"application/x-executable", "application/x-sharedlib", "application/x-shellscript",
        "application/x-desktop", "application/vnd.appimage", "application/x-msdownload"})
    if (type.inherits(QString::fromLatin1(runnable))) return true;
  return false;
}

bool CopyFolderInto(const QString& folder, const QString& target) {
  std::error_code error;
  // canonical resolves links and ".." and reports an error for a path that does not exist, so the
  // IsInside test below sees where both folders really are.
  const fs::path source = fs::canonical(PathOf(folder), error);
  if (error || !fs::is_directory(source)) return false;
  const fs::path into = fs::canonical(PathOf(target), error);
  if (error || !fs::is_directory(into)) {
    LogError(__FILE__, __LINE__, u"%s 路径不合法、\r\n", target);
    return false;
  }
  // Copying a folder into itself or its own subfolder would make the recursive copy meet its own
  // output.
  if (IsInside(into, source)) {
    LogError(__FILE__, __LINE__, u"%s 路径不合法、\r\n", target);
    return false;
  }
  const fs::path destination = into / source.filename();
  // An existing folder of the same name is merged into: files of equal name are replaced and
  // others stay. Links are copied as links, not followed. If target is the source's parent,
  // destination is the source itself and fs::copy reports an error. After a failure midway, what
  // was already copied remains.
  fs::copy(source, destination,
           fs::copy_options::recursive | fs::copy_options::overwrite_existing |
               fs::copy_options::copy_symlinks,
           error);
  if (error)
    LogError(__FILE__, __LINE__, u"copying a folder failed: %s\r\n",
             QString::fromStdString(error.message()));
  return !error;
}

bool CopyFileOver(const QString& file, const QString& target) {
  std::error_code error;
  // equivalent compares the files themselves, not the spelling of their paths, so a link to the
  // source is also recognised. This case returns false without a log line.
  if (fs::exists(PathOf(target), error) && fs::equivalent(PathOf(file), PathOf(target), error))
    return false;
  fs::copy_file(PathOf(file), PathOf(target), fs::copy_options::overwrite_existing, error);
  if (error)
    LogError(__FILE__, __LINE__, u"copying a file failed: %s\r\n",
             QString::fromStdString(error.message()));
  return !error;
}

void RunShowFileWord(int code, const FileLogItemData& item, FileCardShell& shell) {
  const QFileInfo info(item.fullPath);
  if (item.fullPath.isEmpty() || !info.exists()) return;
  const bool folder = info.isDir();
  switch (static_cast<ShowFileWord>(code)) {
    case ShowFileWord::kOpenFile: {
      if (folder) return;
      // The question comes before any attempt to open, and a refusal ends the action, so the
      // program chooser does not appear either. The chooser is reached only when OpenWithDesktop
      // returns false.
      if (AsksBeforeOpening(item.fullPath) &&
          !shell.Confirm(
              QStringLiteral("“%1”是可执行的程序或启动器，确定要运行吗？").arg(info.fileName())))
        return;
      if (shell.OpenWithDesktop(item.fullPath)) return;
      const QString program = shell.ChooseProgram();
      if (!program.isEmpty() && !shell.StartProgram(program, item.fullPath))
        LogError(__FILE__, __LINE__, u"%s could not be started\r\n", program);
      return;
    }
    case ShowFileWord::kOpenFolder:
      shell.ShowInFileManager(item.fullPath);
      return;
    case ShowFileWord::kSaveAs:
      if (folder) {
        const QString target = shell.ChooseFolder();
        if (!target.isEmpty()) CopyFolderInto(item.fullPath, target);
      } else {
        const QString target = shell.ChooseSavePath(info.fileName());
        if (!target.isEmpty()) CopyFileOver(item.fullPath, target);
      }
      return;
  }
}

bool DesktopFileCardShell::Confirm(const QString& question) {
  // Button set 1: "确定" (1) and "取消".
  return ShowMsgBox(m_parent, question, 0, QStringLiteral("提示"), 1, 1) == 1;
}

QString DesktopFileCardShell::ChooseSavePath(const QString& proposedName) {
  return QFileDialog::getSaveFileName(m_parent, QStringLiteral("另存为"), proposedName,
                                      QStringLiteral("所有文件(*.*)"));
}

QString DesktopFileCardShell::ChooseFolder() {
  return QFileDialog::getExistingDirectory(m_parent, QStringLiteral("另存为"));
}

QString DesktopFileCardShell::ChooseProgram() {
  return QFileDialog::getOpenFileName(m_parent, QStringLiteral("选择打开文件的程序"),
                                      QStringLiteral("/usr/bin"));
}

bool DesktopFileCardShell::OpenWithDesktop(const QString& path) {
  // fromLocalFile keeps characters such as # or ? in a file name as part of the path instead of
  // reading them as URL syntax.
  return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool DesktopFileCardShell::StartProgram(const QString& program, const QString& path) {
  return StartDetachedProgram(program, {path});
}

void DesktopFileCardShell::ShowInFileManager(const QString& path) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (bus.isConnected()) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    // Blocks the calling thread for up to 3000 milliseconds. An error or a timeout gives a message
    // of another type, and control then falls through to SelectInExplorer, as it does without a
    // session bus.
    const QDBusMessage answer = bus.call(call, QDBus::Block, 3000);
    if (answer.type() == QDBusMessage::ReplyMessage) return;
  }
  SelectInExplorer(path);
}
