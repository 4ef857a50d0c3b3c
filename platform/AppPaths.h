#pragma once
// The two roots of the program's files.
//
// The program folder is the folder of the executable and holds only what the program ships
// (skin/, kivtpl/, sound/, language/, OEMSet, version.txt and default copies of the settings
// files). The data folder belongs to the OS user and holds everything the program writes:
// $PELQUARDO_HOME when set, else $XDG_DATA_HOME/Pelquardo (~/.local/share/Pelquardo),
// created with mode 0700. A path written under the program folder elsewhere in the program
// keeps its relative form under the data folder.
//
// Paths are built with '/', never end with a separator, and are absolute.

#include <QString>

class AppPaths {
 public:
  static QString ProgramFolder();
  static QString DataFolder();
  // The folder DataFolder() gives, without creating it (for work started before the checks
  // that may end the start).
  static QString DataFolderPath();

  // For tests and for start-up before the application object exists.
  static void SetProgramFolder(const QString& folder);
  static void SetDataFolder(const QString& folder);

  // A file that the program ships: <program folder>/<relative>.
  static QString ProgramPath(const QString& relative);
  // A file that the program writes: <data folder>/<relative>.
  static QString DataPath(const QString& relative);
  // Maps a path relative to the program folder to the right root: shipped folders and files
  // (skin, kivtpl, sound, language, OEMSet, version.txt) to the program folder, everything
  // else to the data folder. Backslashes are accepted as separators.
  static QString MapPath(const QString& relative);
  // DataPath(relative), after copying the program folder's default copy there when the data
  // file is missing and the default exists (parent folders are created, 0700).
  // The copy is read and written by the user alone (0600).
  static QString DataFileWithDefault(const QString& relative);

  // Makes the folder and its missing parents with mode 0700, as everything the program makes
  // in the data folder is; true when the folder exists afterwards.
  static bool MakePrivateFolder(const QString& folder);
  // True when path (absolute or relative to the working folder) is the data folder or lies
  // below it, judged by its text (no link is followed).
  static bool IsInDataFolder(const QString& path);
};
