/*
 * Checks a picture, copies it into the custom folder, stores its entry and then tells the open
 * views. The order matters: the entry names the copy, and the views are told only once the entry
 * is stored. AddToCustomSet does not repeat the check, so callers run CheckCustomPicture first.
 */
#include "CustomEmoticonAdd.h"

#include <QDir>
#include <QFileInfo>

#include "CustomEmoticonCopies.h"
#include "EmoticonClock.h"
#include "EmoticonFile.h"
#include "ImageDlg.h"
#include "ImageListDlg.h"
#include "ImageManageDlg.h"
#include "SharedPictures.h"

CustomAddResult CheckCustomPicture(const QString& picture) {
  const QFileInfo info(picture);
  if (picture.isEmpty() || !info.isFile()) return CustomAddResult::PictureMissing;
  // The limit itself is already too large: 1,048,575 bytes pass, 1,048,576 do not.
  if (info.size() >= kCustomPictureLimit) return CustomAddResult::TooLarge;
  return CustomAddResult::Added;
}

CustomAddResult AddToCustomSet(const QString& picture, const QString& name,
                               const QString& shortcut, QString* copy) {
  const EmoticonSetPaths custom = EmoticonSetPaths::Of(EmoticonSetKind::Custom);
  if (custom.iniFile.isEmpty()) return CustomAddResult::CopyFailed;
  QDir().mkpath(custom.pictureFolder);
  const QString target =
      CopyIntoFolder(picture, custom.pictureFolder, TimedCopyName(EmoticonClock::Now(), picture));
  if (target.isEmpty()) return CustomAddResult::CopyFailed;
  // Set before the entry is written, so the caller has the path even when FileNotWritten comes
  // back.
  if (copy) *copy = target;
  const EmoticonEntry entry{QFileInfo(target).fileName(), name, shortcut};
  if (EmoticonFile::Append(custom.iniFile, entry, custom.limit) == 0)
    return CustomAddResult::FileNotWritten;
  CImageDlg::AddCustomEmoticon(target, shortcut + u' ' + name);
  if (CImageManageDlg* manager = CImageManageDlg::Manager()) manager->CustomList()->AppendLastEntry();
  ReloadCustomEmoticonTable();
  return CustomAddResult::Added;
}
