#pragma once
// The process-wide settings of the database layer, read once by start-up before any database
// is opened (Load) and settable by tests:
// - encode: [database] encode of startset.ini, 1 (default) keys every database file;
// - pass phrase: [database] passphrase of startset.ini, the bytes that key the files
//   (default DefaultPassPhrase.h); its UTF-8 form is passed to the engine without terminator;
// - statement logging: [systemswitch] WriteSqlOpenTime of systemswitch.ini, in seconds
//   (0, the default, turns the usage log off).
// Both files are read from the data folder. Thread-safe.

#include <QByteArray>

class SqliteSettings {
 public:
  static void Load();

  static bool Encode();
  static void SetEncode(bool encode);

  static QByteArray PassPhrase();
  static void SetPassPhrase(const QByteArray& passPhrase);

  static int SqlOpenTimeLog();
  static void SetSqlOpenTimeLog(int seconds);
};
