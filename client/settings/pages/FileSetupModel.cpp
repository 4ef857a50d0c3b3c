/*
 * Keeps the file page's values and the rules for its two text inputs, size and folder. Save does
 * not call SizeRefusal, so the page has to ask before it saves.
 */
#include "FileSetupModel.h"

#include "UserSetup.h"

namespace {
const QString kFile = QStringLiteral("FileSetup");
QString Flag(bool on) {
  return on ? QStringLiteral("1") : QStringLiteral("0");
}
}  // namespace

void FileSetupModel::Load(const UserSetup& setup) {
  folder = setup.savePath.left(kFolderLength);
  autoReceive = setup.autoReceive == 1;
  autoClean = setup.autoClean == 1;
  sizeText = setup.folderSize != 0 ? QString::number(setup.folderSize) : QString();
}

// Filters by code point, so other scripts' digits are dropped too: "12a34567" becomes "123456".
void FileSetupModel::SetSizeText(const QString& typed) {
  QString digits;
  for (QChar c : typed)
    if (c >= u'0' && c <= u'9') digits += c;
  sizeText = digits.left(kSizeLength);
}

QString FileSetupModel::SizeRefusal() const {
  // An empty text converts to 0, so it is refused like a typed 0.
  if (!autoClean || sizeText.toInt() >= 1) return {};
  return QStringLiteral("请输入大于0的文件夹大小！");
}

QString FileSetupModel::NormalisedFolder() const {
  // Trimming comes first, so a box of blanks counts as empty and does not become "/".
  const QString text = folder.trimmed();
  if (text.isEmpty()) return {};
  return text.endsWith(u'/') ? text : text + u'/';
}

void FileSetupModel::Save(UserSetup& setup) const {
  const QString path = NormalisedFolder();
  setup.WriteString(kFile, QStringLiteral("savepath"), path);
  setup.savePath = path;
  setup.WriteString(kFile, QStringLiteral("autoreceive"), Flag(autoReceive));
  setup.WriteString(kFile, QStringLiteral("autoclean"), Flag(autoClean));
  if (autoClean) setup.WriteString(kFile, QStringLiteral("foldersize"), sizeText);
}
