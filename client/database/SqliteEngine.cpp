// The database engine's functions, defined here over the engine's library loaded at the first
// call (thread-safe, once per process) instead of linked: linked, the engine and the crypto
// library it needs would be loaded and relocated before main(), on the login window's path.
// The first caller is the key worker at the start, which loads them off the window's thread.
//
// The library is SQLCipher's, by its file name from the system's library folders, or the file
// name PELQUARDO_DATABASE_ENGINE gives (a name with a folder in it is not taken). When it
// cannot be loaded, that is logged once and every call fails as the engine reports failure:
// SQLITE_ERROR, a null handle (handles given back through a parameter are set to null too),
// nothing done. The callers then fail as they do when a database cannot be opened.
//
// These definitions are not exported from the program, so a program that also links the engine
// (the stand-in service's tests) keeps the engine's own calls inside the engine.

#pragma GCC visibility push(hidden)
#include <sqlcipher/sqlite3.h>
#pragma GCC visibility pop

#include <QByteArray>
#include <QtGlobal>

#include <cstdarg>

#include "LibraryEntry.h"
#include "SqliteEngineFunctions.h"

namespace {

constexpr char kEngineLibrary[] = "libsqlcipher.so.0";

struct SqliteEntries {
#define PQ_ENTRY(result, name, parameters, arguments) decltype(&::name) name = nullptr;
  PQ_SQLITE_ENGINE_FUNCTIONS(PQ_ENTRY)
#undef PQ_ENTRY
  decltype(&::sqlite3_db_config) sqlite3_db_config = nullptr;

  bool Bind(void* library) {
#define PQ_BIND(result, name, parameters, arguments) BindLibraryEntry(library, #name, name) &&
    return PQ_SQLITE_ENGINE_FUNCTIONS(PQ_BIND) BindLibraryEntry(library, "sqlite3_db_config",
                                                                  sqlite3_db_config);
#undef PQ_BIND
  }
};

QByteArray EngineFileName() {
  const QByteArray name = qgetenv("PELQUARDO_DATABASE_ENGINE");
  if (name.isEmpty()) return kEngineLibrary;
  if (!name.contains('/')) return name;
  qWarning("PELQUARDO_DATABASE_ENGINE names a path, not a file name: %s is used",
           kEngineLibrary);
  return kEngineLibrary;
}

const SqliteEntries* Engine() {
  static const SqliteEntries* const entries =
      SystemLibraryEntries<SqliteEntries>(EngineFileName().constData());
  return entries;
}

// A handle or text the engine would give back through a parameter: none.
template <typename Value>
void ClearGivenBack(Value) {}
template <typename Value>
void ClearGivenBack(Value** given) {
  if (given != nullptr) *given = nullptr;
}

template <typename... Values>
void ClearEveryGivenBack(Values... values) {
  (ClearGivenBack(values), ...);
}

}  // namespace

#define PQ_FORWARD(result, name, parameters, arguments)     \
  result name parameters {                                  \
    const SqliteEntries* engine = Engine();                 \
    if (engine == nullptr) {                                \
      ClearEveryGivenBack arguments;                        \
      return FailedLibraryCall<result>(SQLITE_ERROR);       \
    }                                                       \
    return engine->name arguments;                          \
  }
PQ_SQLITE_ENGINE_FUNCTIONS(PQ_FORWARD)
#undef PQ_FORWARD

// The options the program sets are each switched by an int, their state given back through an
// int*, like every option from SQLITE_DBCONFIG_ENABLE_FKEY on; the two before it (the main
// database's name, the lookaside memory) take other values and are refused.
int sqlite3_db_config(sqlite3* db, int option, ...) {
  const SqliteEntries* engine = Engine();
  if (engine == nullptr || option < SQLITE_DBCONFIG_ENABLE_FKEY ||
      option > SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION)
    return SQLITE_ERROR;
  va_list values;
  va_start(values, option);
  const int value = va_arg(values, int);
  int* state = va_arg(values, int*);
  va_end(values);
  return engine->sqlite3_db_config(db, option, value, state);
}
