#pragma once
// Which pass phrase keys a database file.
//
// Every file is keyed with the pass phrase setting (SqliteSettings), except the databases of an
// account folder that was given a key of its own (the one the desktop keyring keeps for the
// account): the *.db files directly in that folder and in its dbbackup folder. A file there that
// does not open with the folder's key is tried with the older pass phrases, the setting's and
// then the built-in default, and rekeyed to the folder's key when one opens it. Files elsewhere
// (login.db, the templates, a history export file wherever it is written) keep the setting's
// key. Thread-safe; the key is never logged.

#include <QByteArray>
#include <QString>

#include <vector>

class DatabaseKeys {
 public:
  // From now on the databases of folder are keyed with passPhrase; an empty passPhrase returns
  // them to the pass phrase setting. One folder at a time: a new one replaces the last.
  static void SetFolderKey(const QString& folder, const QByteArray& passPhrase);

  // The pass phrase the file at path is to be keyed with.
  static QByteArray PassPhraseFor(const QString& path);
  // The pass phrases an older file at path may still be keyed with, in the order they are
  // tried after PassPhraseFor: the setting's, then the built-in default, each once and none
  // equal to PassPhraseFor.
  static std::vector<QByteArray> OlderPassPhrasesFor(const QString& path);

  // The built-in default pass phrase (DefaultPassPhrase.h).
  static QByteArray DefaultPassPhrase();
};
