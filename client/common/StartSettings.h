#pragma once
// The program-wide start settings: what the login window needs before anyone has signed in.
// They live in startset.ini of the data folder, shared by every account of the OS user; the
// two start-up switches live in the Run key of the registry (an autostart desktop entry).

#include <QString>

#include <cstdint>

struct StartSettings {
  std::int32_t startType = 0;     // [start] Type
  bool startWithDesktop = false;  // the Run value exists
  bool startHidden = false;       // the Run value ends with "/hide"
  QString loginName;              // [login] Username
  QString savedPassword;          // [login] Password, stored scrambled by the login window
  std::int32_t loginType = 0;     // [login] LoginType, 1 after loading when missing
};

// The program-wide instance. User-interface thread only.
StartSettings& GetStartSettings();

// Fills the instance from startset.ini and the Run key. Returns true.
bool LoadStartSettings();
// Writes the start type, login name and password to startset.ini, and sets or deletes the Run
// value. The login type is not written here. Returns true.
bool SaveStartSettings();
// Writes one entry of startset.ini in the data folder; any thread.
void WriteStartSetValue(const QString& section, const QString& key, const QString& value);

// The path of startset.ini in the data folder.
QString StartSettingsFile();
