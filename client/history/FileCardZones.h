#pragma once
// Where the parts of the message manager's received-file card go inside its row: the icon,
// the name, the location line, the size line and the clickable words "打开文件", "打开文件夹"
// and "另存为" on the word line (bottom - 16 to bottom - 2). A folder has no "打开文件" and
// its other two words move 62 pixels left; a file no longer on disk shows no words and no
// size, and its location line says it was deleted. Pure functions of the row, tested by table;
// the word line and its hit test are the file list's (FileCardLayout).

#include <QPoint>
#include <QRect>
#include <QString>

#include "FileCardLayout.h"
#include "FileTransferItem.h"

// The words' codes, which the card sends its owner with 3032: those of the file list's words
// that do the same.
enum class ShowFileWord : int { kSaveAs = 1, kOpenFile = 5, kOpenFolder = 6 };

inline constexpr int kShowFileCardHeight = 84;

struct ShowFileCard {
  FileCardGeometry card;  // left, right and the word line
  CardFace face;          // the words (none for a missing file)
  QPoint icon;
  QRect name;
  QRect location;
  QString locationText;  // "位置：path" or "该文件已被删除：path"
  QRect size;            // empty for a missing file
};

ShowFileCard PlaceShowFileCard(const QRect& row, const QString& fullPath, bool folder,
                               bool exists);
// The code of the word under the point, -1 for none.
int HitShowFileWord(const ShowFileCard& card, QPoint point);
