#pragma once
// The settings files that start-up reads before any window exists.

#include <QString>

// The program folder: the folder of the executable, unless the developer switch (the
// environment variable PELQUARDO_DEBUG_KEY, else fordebug.ini [debug] key in that folder) is
// 1, which makes the current folder the program folder. No file outside the executable's own
// folder can redirect it.
QString ChooseProgramFolder(const QString& executableFolder, const QString& currentFolder);

// OEMSet [OEM] of the program folder.
struct OemSettings {
  QString exeName = QStringLiteral("Pelquardo");    // ExeName, without leading separators
  QString keyName = QStringLiteral("Pelquardo");    // KeyName
  QString titleName = QStringLiteral("Pelquardo");  // ExeTitleName
};
OemSettings ReadOemSettings();
// Stores them in the process-wide values and in the common services' OEM names.
void ApplyOemSettings(const OemSettings& oem);

// Loads the database settings (startset.ini [database], systemswitch.ini WriteSqlOpenTime)
// and turns the one-shot systemswitch.ini ChangeLinkIco back to 0 when it is 1.
void ReadStartSwitches();

// renew.ini [renew] ndel of the data folder. Only an explicit 1 empties the contact tables of
// every account, and only after "0" has been written back, so a file that cannot be written
// never empties them at every start. True when the tables were emptied.
bool ApplyRenewSetting();

// Empties the contact table of every account folder's kiv_new.db below <data folder>/kivuser.
// When the folder cannot be listed completely nothing is emptied. The number of databases
// emptied.
int PurgeContactTables();

// Creates <data folder>/<relative> when it is not a folder; false when it is none afterwards.
bool EnsureDataFolder(const QString& relative);
