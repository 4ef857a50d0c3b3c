#pragma once
// A small registry: values under key paths per hive, kept in a settings file per hive in the
// user's config folder ($XDG_CONFIG_HOME, default ~/.config, subfolder Pelquardo).
//
// Keys with a meaning on a Linux desktop also write its equivalent: a value under
// HKEY_CURRENT_USER Software\Microsoft\Windows\CurrentVersion\Run is the autostart entry
// <config>/autostart/<name>.desktop whose Exec line is the value's command.

#include <QString>

#include <optional>

enum class RegistryHive { CurrentUser, LocalMachine, ClassesRoot };

class Registry {
 public:
  static std::optional<QString> GetValue(RegistryHive hive, const QString& keyPath,
                                         const QString& name);
  static bool SetValue(RegistryHive hive, const QString& keyPath, const QString& name,
                       const QString& value);
  // True when the value is gone afterwards (also when it never existed).
  static bool DeleteValue(RegistryHive hive, const QString& keyPath, const QString& name);

  static QString ConfigFolder();
};
