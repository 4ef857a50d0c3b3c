#pragma once
// What the file transfer page holds: the receive folder, whether files are received without
// asking, and the reminder to clean the personal folder above a size in MB ([FileSetup]
// savepath, autoreceive, autoclean, foldersize).

#include <QString>

class UserSetup;

class FileSetupModel {
 public:
  static constexpr int kFolderLength = 255;
  static constexpr int kSizeLength = 6;

  QString folder;
  bool autoReceive = false;
  bool autoClean = true;
  QString sizeText;  // digits only; empty for a stored size of 0

  void Load(const UserSetup& setup);
  // The size box as typed: its digits alone, at most six.
  void SetSizeText(const QString& typed);
  // "请输入大于0的文件夹大小！" while the reminder is on and the size is below 1.
  QString SizeRefusal() const;
  // The folder as it is written: with a trailing "/"; empty for an empty box.
  QString NormalisedFolder() const;
  // Writes the four keys (foldersize only with the reminder on, so the stored size stays for
  // the next time) and gives the settings in memory the new folder.
  void Save(UserSetup& setup) const;
};
