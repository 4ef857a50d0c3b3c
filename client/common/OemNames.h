#pragma once
// The OEM names of the product that start-up reads from the program folder's OEMSet and the
// common services use: the key name (the value name of the start-with-the-desktop entry) and
// the executable's file name. Thread-safe.

#include <QString>

class OemNames {
 public:
  // Default "Pelquardo".
  static QString KeyName();
  static void SetKeyName(const QString& name);

  // The executable's file name, default "Pelquardo".
  static QString ExeName();
  static void SetExeName(const QString& name);

  // The program folder followed by the executable's file name.
  static QString ExePath();
};
