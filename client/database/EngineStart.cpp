/*
 * Switches off the engine's memory statistics, which SQLite accepts only before it is initialized.
 */
#include "EngineStart.h"

#include <sqlcipher/sqlite3.h>

bool ConfigureDatabaseEngine() {
  return sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
}
