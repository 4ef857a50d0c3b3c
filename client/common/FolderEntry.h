#pragma once
// How the folder measurements and the folder cleaner see one directory entry: symbolic links
// are never followed, count as files and have size 0.

#include <cstdint>
#include <filesystem>
#include <system_error>

inline bool IsRealFolder(const std::filesystem::directory_entry& entry) {
  std::error_code error;
  return entry.is_directory(error) && !entry.is_symlink(error);
}

inline std::uint64_t FolderEntrySize(const std::filesystem::directory_entry& entry) {
  std::error_code error;
  if (entry.is_symlink(error) || !entry.is_regular_file(error)) return 0;
  const std::uintmax_t size = entry.file_size(error);
  return error ? 0 : size;
}
