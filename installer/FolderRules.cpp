/*
 * Checks install folders and formats sizes and texts for the pages. The functions keep no state;
 * IsValidInstallPath applies IsValidFolderName to the path's components.
 */
#include "FolderRules.h"

#include "SystemFunctions.h"

namespace FolderRules {

bool IsValidFolderName(const QString& name) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) {
    return false;
  }
  static const QString kForbidden = QStringLiteral("/*\":?<>|\r\n\t");
  for (QChar c : trimmed) {
    if (kForbidden.contains(c)) {
      return false;
    }
  }
  return true;
}

bool IsValidInstallPath(const QString& path) {
  if (!path.startsWith(QLatin1Char('/'))) {
    return false;
  }
  QStringList parts;
  SplitToVector(path, QLatin1Char('/'), parts);
  for (qsizetype i = 1; i < parts.size(); ++i) {
    // The two dot names pass IsValidFolderName, so they are refused here.
    if (!IsValidFolderName(parts.at(i)) || parts.at(i) == QLatin1String("..") ||
        parts.at(i) == QLatin1String(".")) {
      return false;
    }
  }
  return parts.size() > 1;
}

// With the product folder Pelquardo, "/opt/pelquardo" stays as it is, while "/opt" and "/opt/"
// both become "/opt/Pelquardo".
QString ApplyProductFolderRule(const QString& path, const QString& productFolder) {
  const QString last = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
  if (path.contains(QLatin1Char('/')) && last.compare(productFolder, Qt::CaseInsensitive) == 0) {
    return path;
  }
  return path + (path.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + productFolder;
}

// The comparisons are strict, so an exact power stays in the smaller unit: 1048576 bytes give
// "1024.00K", one byte more "1.00M".
QString FormatSizeText(std::uint64_t bytes) {
  const double b = static_cast<double>(bytes);
  if (bytes > 1073741824ULL) {
    return QString::asprintf("%.2fG", b / 1073741824.0);
  }
  if (bytes > 1048576ULL) {
    return QString::asprintf("%.2fM", b / 1048576.0);
  }
  if (bytes > 1024ULL) {
    return QString::asprintf("%.2fK", b / 1024.0);
  }
  return QString::number(bytes) + QLatin1Char('B');
}

QStringList SplitLines(const QString& text, int k) {
  QStringList parts;
  qsizetype start = 0;
  for (int i = 0; i + 1 < k; ++i) {
    const qsizetype feed = text.indexOf(QLatin1Char('\n'), start);
    // A missing line feed adds an empty part and leaves start alone, so "a\nb" with k = 3 gives
    // "a", "" and "b".
    if (feed < 0) {
      parts.append(QString());
      continue;
    }
    parts.append(text.mid(start, feed - start));
    start = feed + 1;
  }
  parts.append(text.mid(start));
  return parts;
}

}  // namespace FolderRules
