/*
 * Builds a free local path from an announced name by splitting off the extension, shortening the
 * base and numbering copies.
 */
#include "DataLineReceivePath.h"

#include <QFileInfo>

#include "Log.h"
#include "TransferFields.h"

std::optional<QString> DataLineReceivePath(const QString& folder, const QString& announced) {
  const auto name = ReceivedFileName(announced);
  if (!name) return std::nullopt;
  const qsizetype dot = name->lastIndexOf(u'.');
  QString base = dot > 0 ? name->left(dot) : *name;
  const QString extension = dot > 0 ? name->mid(dot) : QString();
  const qsizetype room = kDataLinePathLimit - folder.size() - extension.size();
  if (room < 1) {
    LogError(__FILE__, __LINE__, u"data line: the receive folder leaves no room for a name\r\n");
    return std::nullopt;
  }
  base.truncate(room);
  // Checked after the cut because shortening can leave bare dots: "..a.txt" with room for 2
  // characters has the base "..".
  if (base == u"." || base == u"..") return std::nullopt;
  QString path = folder + base + extension;
  for (int copy = 1; QFileInfo::exists(path); ++copy)
    path = folder + base + QStringLiteral("(%1)").arg(copy) + extension;
  return path;
}
