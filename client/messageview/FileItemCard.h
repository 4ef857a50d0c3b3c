#pragma once
// The card a file item of the data-line window shows: the file type's icon, the file name, its
// size and its time on a 180 x 67 picture, saved under the user folder's "tempbmp" for the item
// to load. UI thread (it paints).

#include <QImage>
#include <QString>

#include <cstdint>

inline constexpr int kFileCardWidth = 180;
inline constexpr int kFileCardHeight = 67;
// The time argument that leaves the time line out.
inline constexpr std::int64_t kNoCardTime = -1;

// The card's picture. icon: drawn at (10, 9), at most 32 x 32.
QImage PaintFileItemCard(const QString& fileName, const QString& sizeText, const QString& timeText,
                         const QImage& icon);

// The icon of a file's type, found by its name (the file need not exist): the desktop theme's
// icon for its type, else the program's own "fileicon.png".
QImage FileTypeIcon(const QString& path);

// Renders the card of the file and saves it as "<user folder>/tempbmp/FileTransBack_<n>.png",
// n counting from 1 in each run. size 0: read from the file (0 when it cannot be); time 0:
// now; kNoCardTime: no time line. The card's path, empty when it could not be saved (logged).
QString RenderFileItemBitmap(const QString& path, std::int64_t size, std::int64_t time);
