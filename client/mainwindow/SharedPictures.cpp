/*
 * Fills one global set of pictures and emoticon tables that other code, such as SenderTrayPicture,
 * reads directly. The loaders clear or replace their lists first, so loading again does not append
 * to old entries. Several lists belong together by index, which is why their entries are added in
 * pairs. The small emoticon paths are derived from the full ones and must be built after them.
 */
#include "SharedPictures.h"

#include <QFile>
#include <QIcon>
#include <QTextStream>

#include "AppGlobals.h"
#include "AppPaths.h"
#include "BuiltInAvatars.h"
#include "EmoticonFile.h"
#include "Log.h"
#include "ProfileIni.h"
#include "SessionPaths.h"
#include "SkinFiles.h"

SharedPictureSet g_sharedPictures;

namespace {

// A file name that stays in its folder: no separator, not "." or "..".
bool IsPlainFileName(const QString& name) {
  return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') &&
         !name.contains(u'\\');
}

void LoadAvatars(SharedPictureSet& pictures) {
  pictures.avatars.clear();
  pictures.greyAvatars.clear();
  const QString folder = AppPaths::ProgramPath(QStringLiteral("skin/header")) + u'/';
  QFile list(folder + QStringLiteral("head.ini"));
  // Both lists are already empty at this point, so a missing head.ini leaves no avatars from an
  // earlier load.
  if (!list.open(QIODevice::ReadOnly | QIODevice::Text)) {
    LogInfo(u"file open: %s %s\r\n", list.fileName(), list.errorString());
    return;
  }
  QTextStream lines(&list);
  while (!lines.atEnd()) {
    const QString name = lines.readLine().trimmed();
    if (!IsPlainFileName(name)) continue;
    // The contact lists draw the same files: each is decoded once for both.
    const QImage picture = AvatarPictureFile(folder + name);
    // A picture that fails to load takes no index and later ones move up: if the second of three
    // fails, the third gets index 1.
    if (picture.isNull()) continue;
    pictures.avatars.push_back(picture);
    // Added without a null test, so the grey list stays as long as the coloured one.
    pictures.greyAvatars.push_back(AvatarPictureFile(folder + name, AvatarTone::kGrey));
  }
}

std::vector<QImage> TerminalIcons(std::initializer_list<const char*> names, int size) {
  std::vector<QImage> icons;
  for (const char* name : names) {
    const QIcon icon =
        ExtractIconFromPack(QString::fromLatin1(name), g_strIconIndexPath, g_strIconDataPath);
    // An icon that is not found leaves no gap, so the result can be shorter than the names or
    // empty; SenderTrayPicture checks for the empty case.
    if (!icon.isNull()) icons.push_back(icon.pixmap(size, size).toImage());
  }
  return icons;
}

}  // namespace

void LoadEmoticonTable(QStringList& codes, QStringList& files, const QString& iniFolder,
                       const QString& pictureFolder, int limit) {
  codes.clear();
  files.clear();
  for (const EmoticonEntry& entry : EmoticonFile::Read(EmoticonFile::FileIn(iniFolder), limit)) {
    files << pictureFolder + entry.file;
    codes << entry.code;
  }
}

void LoadSharedPictures() {
  SharedPictureSet& pictures = g_sharedPictures;
  LoadAvatars(pictures);
  pictures.smallTerminalIcons = TerminalIcons({"state_phone.ico"}, 16);
  pictures.largeTerminalIcons = TerminalIcons({"phone24.ico", "pc24 .ico"}, 24);

  const QString userFolder = SessionPaths::UserFolder();
  const QString emoticons = AppPaths::ProgramPath(QStringLiteral("skin/emoticons")) + u'/';
  LoadEmoticonTable(pictures.emoticonCodes, pictures.emoticonFiles, userFolder, emoticons,
                    kSystemEmoticonLimit);
  const QString small = AppPaths::ProgramPath(QStringLiteral("skin/emoticons/small")) + u'/';
  pictures.emoticonSmallFiles.clear();
  // Each full path starts with the emoticons folder, so cutting off that length leaves the file
  // name: skin/emoticons/a.png becomes skin/emoticons/small/a.png.
  for (const QString& file : pictures.emoticonFiles)
    pictures.emoticonSmallFiles << small + file.mid(emoticons.size());
  ReloadCustomEmoticonTable();
}

void ReloadCustomEmoticonTable() {
  const EmoticonSetPaths custom = EmoticonSetPaths::Of(EmoticonSetKind::Custom);
  // Without an ini path there is no table to read, and both lists are emptied so that codes of an
  // earlier set do not linger.
  if (custom.iniFile.isEmpty()) {
    g_sharedPictures.customEmoticonCodes.clear();
    g_sharedPictures.customEmoticonFiles.clear();
    return;
  }
  // The custom table is read from the folder that also holds its pictures, hence the same argument
  // twice.
  LoadEmoticonTable(g_sharedPictures.customEmoticonCodes, g_sharedPictures.customEmoticonFiles,
                    custom.pictureFolder, custom.pictureFolder, custom.limit);
}
