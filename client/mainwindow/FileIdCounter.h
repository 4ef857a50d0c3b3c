#pragma once
// The process-wide counter of the last file id given to a sent file or folder. It only grows;
// the main window loads it from setup.ini [FileId] StartId when it opens and writes it back
// (as the full unsigned 64-bit number in decimal) while it runs and when the program quits,
// so that no id is given twice after a restart. Any thread.

#include <QString>

#include <cstdint>

class UserSetup;

class FileIdCounter {
 public:
  static std::uint64_t Value();
  static void Set(std::uint64_t value);

  // StartId as the file keeps it: full 64-bit decimal text, or the negative 32-bit number of
  // older files (taken as its unsigned 32-bit value); 0 when missing or unreadable.
  static std::uint64_t ReadStartId(const QString& setupPath);
  // The opening's rule: a saved start of 0 keeps the counter and saves its value; a larger
  // saved start raises the counter to it. Returns the value now counted as saved.
  static std::uint64_t ApplySavedStart(std::uint64_t startId);
  // Writes the counter as StartId of the user's setup.ini.
  static void Save(const UserSetup& setup);
};
