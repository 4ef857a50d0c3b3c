#pragma once
// The pictures that many windows share, loaded once per sign-in: the built-in avatars with a
// grey twin of each, the small and large terminal icons that the contact panes draw, and the
// system and custom emoticon tables. UI thread.

#include <QImage>
#include <QString>
#include <QStringList>

#include <vector>

#include "EmoticonFile.h"

struct SharedPictureSet {
  // One picture per line of the program folder's skin/header/head.ini that loads, and a grey
  // copy of each at the same index.
  std::vector<QImage> avatars;
  std::vector<QImage> greyAvatars;
  // 16 x 16: the phone state; 24 x 24: the phone and the computer.
  std::vector<QImage> smallTerminalIcons;
  std::vector<QImage> largeTerminalIcons;
  // The system emoticons: substitute texts, pictures and the small pictures, index by index.
  QStringList emoticonCodes;
  QStringList emoticonFiles;
  QStringList emoticonSmallFiles;
  // The user's own emoticons.
  QStringList customEmoticonCodes;
  QStringList customEmoticonFiles;
};

extern SharedPictureSet g_sharedPictures;

// Fills g_sharedPictures from the program folder, the icon pack and the user folder.
void LoadSharedPictures();
// Reads the user's custom emoticon table again (after the custom set changed).
void ReloadCustomEmoticonTable();

// Reads <iniFolder>/emoticon.ini (EmoticonFile.h, at most limit entries) into two parallel
// lists: the code of each and its picture, pictureFolder (which ends with '/') followed by the
// file name. A name that would leave the folder counts as empty: its picture is the folder
// itself, so that the lists stay parallel.
void LoadEmoticonTable(QStringList& codes, QStringList& files, const QString& iniFolder,
                       const QString& pictureFolder, int limit = kCustomEmoticonLimit);
