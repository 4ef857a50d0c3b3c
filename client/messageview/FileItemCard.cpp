/*
 * Draws a file's name, size and time beside its type icon and saves the result as a numbered PNG.
 * RenderFileItemBitmap fills in missing values, has the texts formatted, and passes them with
 * FileTypeIcon's picture to PaintFileItemCard, which does no file access.
 */
#include "FileItemCard.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QPainter>

#include <atomic>

#include "AnnexListCtrl.h"
#include "AppPaths.h"
#include "Log.h"
#include "PictureHelpers.h"
#include "SessionPaths.h"
#include "SharedFonts.h"
#include "TextColours.h"
#include "TimeTexts.h"
#include "TransferSize.h"

namespace {

std::atomic<int> g_cardCounter{1};

QString BaseName(const QString& path) {
  // Accepts both separators; without one the cut is -1 and the whole text is the name.
  const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
  return path.mid(cut + 1);
}

void DrawLine(QPainter& painter, const QRect& box, int flags, const QString& text) {
  // Text too wide for the box is shortened at its right end with an ellipsis.
  const QString shown = painter.fontMetrics().elidedText(text, Qt::ElideRight, box.width());
  painter.drawText(box, flags | Qt::TextSingleLine, shown);
}

}  // namespace

QImage PaintFileItemCard(const QString& fileName, const QString& sizeText, const QString& timeText,
                         const QImage& icon) {
  QImage card(kFileCardWidth, kFileCardHeight, QImage::Format_RGB32);
  card.fill(QColor(206, 206, 206));
  QPainter painter(&card);
  // Leaves the outermost pixel of the 180 x 67 card in the grey fill as a border.
  painter.fillRect(QRect(QPoint(1, 1), QPoint(178, 65)), QColor(250, 250, 250));
  if (!icon.isNull())
    painter.drawImage(QRect(QPoint(10, 9), icon.size().boundedTo(QSize(32, 32))), icon);
  painter.setFont(MakeSkinFont(12, 400, false, QStringLiteral("宋体")));
  painter.setPen(Qt::black);
  DrawLine(painter, QRect(QPoint(52, 9), QPoint(179, 29)), Qt::AlignLeft | Qt::AlignTop, fileName);
  DrawLine(painter, QRect(QPoint(52, 0), QPoint(179, 38)), Qt::AlignLeft | Qt::AlignBottom,
           sizeText);
  if (!timeText.isEmpty()) {
    painter.setPen(ColorFromRef(kSecondaryTextColor));
    DrawLine(painter, QRect(QPoint(52, 0), QPoint(174, 61)), Qt::AlignLeft | Qt::AlignBottom,
             timeText);
  }
  return card;
}

QImage FileTypeIcon(const QString& path) {
  const QIcon icon = MimeIconForName(BaseName(path));
  if (!icon.isNull()) return icon.pixmap(32, 32).toImage();
  return QImage(AppPaths::ProgramPath(QStringLiteral("skin/fileicon.png")));
}

QString RenderFileItemBitmap(const QString& path, std::int64_t size, std::int64_t time) {
  if (size == 0) {
    const QFileInfo info(path);
    size = info.isFile() ? info.size() : 0;
  }
  if (time == 0) time = QDateTime::currentSecsSinceEpoch();
  const QString timeText = time == kNoCardTime ? QString() : FormatMessageTime(0, time);
  const QImage card =
      PaintFileItemCard(BaseName(path), FormatTransferSize(size), timeText, FileTypeIcon(path));
  const QString folder = SessionPaths::UserFolder() + QStringLiteral("/tempbmp");
  const QString cardPath =
      folder + QStringLiteral("/FileTransBack_%1.png").arg(g_cardCounter.fetch_add(1));
  if (!QFileInfo(folder).isDir()) QDir().mkpath(folder);
  // The counter starts again at 1 in each run, so a card of an earlier run may still have this
  // name.
  QFile::remove(cardPath);
  if (!SaveBitmapAsPng(card, cardPath)) {
    LogInfo(u"file card not saved: %s\r\n", cardPath);
    return {};
  }
  return cardPath;
}
