#pragma once
// How the folder cleaner writes a folder's size: two decimals in bytes ("字节") below 1024
// bytes, in KB from 1024 bytes, and in MB from 126976 bytes (124 KB) on.

#include <QString>

#include <cstdint>

struct FolderSizeText {
  QString number;
  QString unit;
};

FolderSizeText FormatFolderSize(std::uint64_t bytes);
