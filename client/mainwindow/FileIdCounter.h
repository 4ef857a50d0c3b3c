#pragma once
// The process-wide counter of the last file id given to a sent file or folder. It only grows;
// the main window loads it at start and writes it back to setup.ini [FileId] StartId as the
// full unsigned 64-bit number in decimal, so that no id is given twice after a restart. Any
// thread.

#include <cstdint>

class UserSetup;

class FileIdCounter {
 public:
  static std::uint64_t Value();
  static void Set(std::uint64_t value);

  // StartId of the user's setup.ini; 0 when missing or not a number. A negative number (a
  // low 32-bit value written as signed) reads as its unsigned 32-bit value.
  static std::uint64_t ReadSaved(const UserSetup& setup);
  // Writes the counter as StartId.
  static void Save(const UserSetup& setup);
};
