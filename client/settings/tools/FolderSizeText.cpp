/*
 * Picks the unit by size and then prints two decimals: 126975 bytes give 124.00 KB, while 126976
 * give 0.12 MB.
 */
#include "FolderSizeText.h"

FolderSizeText FormatFolderSize(std::uint64_t bytes) {
  const auto fixed = [](double value) { return QString::number(value, 'f', 2); };
  if (bytes < 1024) return {fixed(static_cast<double>(bytes)), QStringLiteral("字节")};
  if (bytes < 126976) return {fixed(static_cast<double>(bytes) / 1024.0), QStringLiteral("KB")};
  return {fixed(static_cast<double>(bytes) / 1048576.0), QStringLiteral("MB")};
}
