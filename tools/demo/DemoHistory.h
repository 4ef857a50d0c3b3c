#pragma once
// The stored conversation the demo account starts with: a few messages between it and a
// colleague over the two days before today, written into the account's main database before
// the client first signs in, so that the message manager and the conversation's history show
// real rows. The database is laid out from the program's template (kivtpl/kiv_new.db, keyed
// with the pass phrase setting of the data folder); the ids come from the stand-in service's
// directory. AppPaths must name the program and data folders of the client.

#include <QString>

// False, with the reason, when an account is unknown or the database cannot be written.
bool SeedDemoHistory(const QString& directoryDb, const QString& account,
                     const QString& colleagueAccount, QString& error);
