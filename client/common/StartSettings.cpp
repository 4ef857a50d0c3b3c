/*
 * Moves the start settings between one program-wide object, startset.ini and the Run key.
 * LoadStartSettings should come before SaveStartSettings: saving writes the whole object, so an
 * unloaded one would store an empty name and password and delete the Run value. Other code changes
 * the fields through the reference from GetStartSettings and then saves. WriteStartSetValue goes
 * straight to the file and leaves the object as it is.
 */
#include "StartSettings.h"

#include "AppPaths.h"
#include "OemNames.h"
#include "ProfileIni.h"
#include "Registry.h"

namespace {

const QString kRunKey = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Run");
const QString kHideSwitch = QStringLiteral("/hide");
constexpr int kTextBuffer = 1024;
constexpr int kRunValueBuffer = 1024 / 2;  // 1024 bytes of UTF-16

}  // namespace

StartSettings& GetStartSettings() {
  static StartSettings settings;
  return settings;
}

QString StartSettingsFile() {
  return AppPaths::DataPath(QStringLiteral("startset.ini"));
}

bool LoadStartSettings() {
  StartSettings& settings = GetStartSettings();
  const QString file = StartSettingsFile();
  settings.startType = ProfileIni::GetInt(file, QStringLiteral("start"), QStringLiteral("Type"), 0);
  settings.loginName = ProfileIni::GetString(file, QStringLiteral("login"),
                                             QStringLiteral("Username"), QString(), kTextBuffer);
  settings.savedPassword = ProfileIni::GetString(
      file, QStringLiteral("login"), QStringLiteral("Password"), QString(), kTextBuffer);
  settings.loginType =
      ProfileIni::GetInt(file, QStringLiteral("login"), QStringLiteral("LoginType"), 1);

  // Cleared first, so that loading again after the Run value has gone does not keep the old
  // switches.
  settings.startWithDesktop = false;
  settings.startHidden = false;
  const std::optional<QString> run =
      Registry::GetValue(RegistryHive::CurrentUser, kRunKey, OemNames::KeyName());
  if (run) {
    // At most 511 characters are looked at; a switch beyond them is not seen.
    const QString value = run->left(kRunValueBuffer - 1);
    settings.startWithDesktop = true;
    // The switch must follow something: a value ending in " /hide" or " /HIDE" counts, but one
    // that is nothing except "/hide" does not.
    settings.startHidden =
        value.size() > kHideSwitch.size() &&
        value.right(kHideSwitch.size()).compare(kHideSwitch, Qt::CaseInsensitive) == 0;
  }
  return true;
}

bool SaveStartSettings() {
  const StartSettings& settings = GetStartSettings();
  const QString file = StartSettingsFile();
  ProfileIni::WriteString(file, QStringLiteral("start"), QStringLiteral("Type"),
                          QString::number(settings.startType));
  ProfileIni::WriteString(file, QStringLiteral("login"), QStringLiteral("Username"),
                          settings.loginName);
  ProfileIni::WriteString(file, QStringLiteral("login"), QStringLiteral("Password"),
                          settings.savedPassword);

  // Without autostart the value is deleted, and startHidden is lost with it: the next load gives
  // false for both.
  if (!settings.startWithDesktop) {
    Registry::DeleteValue(RegistryHive::CurrentUser, kRunKey, OemNames::KeyName());
  } else {
    // The quotes keep a path with spaces together as one argument. The switch goes last, because
    // loading looks for it at the end of the value.
    QString command = u'"' + OemNames::ExePath() + u'"';
    if (settings.startHidden) command += u' ' + kHideSwitch;
    Registry::SetValue(RegistryHive::CurrentUser, kRunKey, OemNames::KeyName(), command);
  }
  return true;
}

void WriteStartSetValue(const QString& section, const QString& key, const QString& value) {
  ProfileIni::WriteString(StartSettingsFile(), section, key, value);
}
