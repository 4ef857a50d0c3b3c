/*
 * Picks the skin name and confirms that the skin's files exist, publishing their paths in
 * process-wide values only when the whole list is there, so a failed check changes none of them.
 */
#include "SkinCheck.h"

#include <QFileInfo>
#include <QtDebug>

#include "AppGlobals.h"
#include "AppPaths.h"
#include "ProfileIni.h"
#include "SkinFiles.h"

namespace {

// The name becomes part of a path, so separators and dot names, which could lead out of the skin
// folder, are refused.
bool IsPlainFolderName(const QString& name) {
  return !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..") &&
         !name.contains(u'/') && !name.contains(u'\\');
}

}  // namespace

QString ReadSkinName() {
  const QString file = AppPaths::ProgramPath(QStringLiteral("skin/skin.ini"));
  const QString section = QStringLiteral("SKINSET");
  const QString key = QStringLiteral("vantorixq");
  const QString name = ProfileIni::GetString(file, section, key, QStringLiteral("default"), 1024);
  if (name != QStringLiteral("yellow")) return name;
  // A failed write is only logged: this start uses "default" anyway, and the next one tries the
  // replacement again.
  if (!ProfileIni::WriteString(file, section, key, QStringLiteral("default"))) {
    qWarning("Start-up: %s cannot be written", qUtf8Printable(file));
  }
  return QStringLiteral("default");
}

QString CheckSkinFiles(const QString& skinName) {
  const QString folder = AppPaths::ProgramPath(QStringLiteral("skin/") + skinName);
  if (!IsPlainFolderName(skinName) || !QFileInfo(folder).isDir()) {
    return QStringLiteral("背景资源错误001");
  }
  struct Required {
    QString path;
    const char* error;
  };
  const Required required[] = {
      {folder + QStringLiteral("/kivdata"), "背景资源错误002"},
      {folder + QStringLiteral("/kivindex.ini"), "背景资源错误003"},
      {AppPaths::ProgramPath(QStringLiteral("skin/ico/kivicodata")), "背景资源错误004"},
      {AppPaths::ProgramPath(QStringLiteral("skin/ico/kivicoindex.ini")), "背景资源错误005"},
  };
  for (const Required& file : required) {
    if (!QFileInfo::exists(file.path)) return QString::fromUtf8(file.error);
  }
  SetSkinFolder(skinName);
  // Indexes 2 and 3 are the icon files in required; reordering that list would publish the wrong
  // paths.
  g_strIconDataPath = required[2].path;
  g_strIconIndexPath = required[3].path;
  return {};
}
