#pragma once
// The schema upgrade at sign-in. The per-user databases come from templates of different
// ages and two of them start empty, so the catalogue of each file is probed for every table
// and index that the program relies on and what is missing is created. Both routines are
// idempotent: an object that exists is left alone, one that could not be made is tried again
// next time. Failures are logged and the upgrade goes on.

#include <QString>

#include <mutex>

class CSqlite;

// Runs once each time the main window starts after a sign-in. Upgrades the feed database
// (the session's dongtai.db, opened on the process-wide feed connection and left open), the
// user database and the main database. Always true.
bool UpgradeDatabases(const QString& mainDbPath, const QString& userDbPath);
// Adds the columns deldata, mode and pid to table note when deldata is missing.
void UpgradeNoteTable(const QString& noteDbPath);

// The process-wide connection on dongtai.db. Any thread that uses it holds
// FeedDatabaseMutex() across a statement and the reading of its rows.
CSqlite& FeedDatabase();
std::recursive_mutex& FeedDatabaseMutex();
// The quit routine closes it.
void CloseFeedDatabase();
