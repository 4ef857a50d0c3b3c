#pragma once
// The database engine's functions the program calls, each as
// X(result, name, (parameters), (arguments)); SqliteEngine.cpp defines every one of them over
// the engine loaded at the first call. A function the program starts to call goes here first
// (the link fails until it does). sqlite3_db_config, whose parameters vary, is defined there
// by hand.

#define PQ_SQLITE_ENGINE_FUNCTIONS(X)                                                         \
  X(int, sqlite3_backup_finish, (sqlite3_backup * b), (b))                                    \
  X(sqlite3_backup*, sqlite3_backup_init,                                                     \
    (sqlite3 * dest, const char* destName, sqlite3* source, const char* sourceName),         \
    (dest, destName, source, sourceName))                                                     \
  X(int, sqlite3_backup_remaining, (sqlite3_backup * b), (b))                                 \
  X(int, sqlite3_backup_step, (sqlite3_backup * b, int pages), (b, pages))                    \
  X(int, sqlite3_bind_blob, (sqlite3_stmt * s, int i, const void* v, int n, void (*d)(void*)), \
    (s, i, v, n, d))                                                                          \
  X(int, sqlite3_bind_double, (sqlite3_stmt * s, int i, double v), (s, i, v))                 \
  X(int, sqlite3_bind_int, (sqlite3_stmt * s, int i, int v), (s, i, v))                       \
  X(int, sqlite3_bind_int64, (sqlite3_stmt * s, int i, sqlite3_int64 v), (s, i, v))           \
  X(int, sqlite3_bind_null, (sqlite3_stmt * s, int i), (s, i))                                \
  X(int, sqlite3_bind_parameter_count, (sqlite3_stmt * s), (s))                               \
  X(int, sqlite3_bind_text, (sqlite3_stmt * s, int i, const char* v, int n, void (*d)(void*)), \
    (s, i, v, n, d))                                                                          \
  X(int, sqlite3_bind_text16,                                                                 \
    (sqlite3_stmt * s, int i, const void* v, int n, void (*d)(void*)), (s, i, v, n, d))       \
  X(int, sqlite3_bind_zeroblob, (sqlite3_stmt * s, int i, int n), (s, i, n))                  \
  X(int, sqlite3_busy_handler, (sqlite3 * db, int (*handler)(void*, int), void* context),     \
    (db, handler, context))                                                                   \
  X(int, sqlite3_busy_timeout, (sqlite3 * db, int ms), (db, ms))                              \
  X(int, sqlite3_changes, (sqlite3 * db), (db))                                               \
  X(int, sqlite3_clear_bindings, (sqlite3_stmt * s), (s))                                     \
  X(int, sqlite3_close, (sqlite3 * db), (db))                                                 \
  X(int, sqlite3_close_v2, (sqlite3 * db), (db))                                              \
  X(const void*, sqlite3_column_blob, (sqlite3_stmt * s, int i), (s, i))                      \
  X(int, sqlite3_column_bytes, (sqlite3_stmt * s, int i), (s, i))                             \
  X(int, sqlite3_column_bytes16, (sqlite3_stmt * s, int i), (s, i))                           \
  X(int, sqlite3_column_count, (sqlite3_stmt * s), (s))                                       \
  X(double, sqlite3_column_double, (sqlite3_stmt * s, int i), (s, i))                         \
  X(int, sqlite3_column_int, (sqlite3_stmt * s, int i), (s, i))                               \
  X(sqlite3_int64, sqlite3_column_int64, (sqlite3_stmt * s, int i), (s, i))                   \
  X(const void*, sqlite3_column_name16, (sqlite3_stmt * s, int i), (s, i))                    \
  X(const unsigned char*, sqlite3_column_text, (sqlite3_stmt * s, int i), (s, i))             \
  X(int, sqlite3_column_type, (sqlite3_stmt * s, int i), (s, i))                              \
  X(void*, sqlite3_commit_hook, (sqlite3 * db, int (*hook)(void*), void* context),            \
    (db, hook, context))                                                                      \
  X(int, sqlite3_create_function16,                                                           \
    (sqlite3 * db, const void* name, int count, int textForm, void* context,                  \
     void (*call)(sqlite3_context*, int, sqlite3_value**),                                    \
     void (*step)(sqlite3_context*, int, sqlite3_value**), void (*finish)(sqlite3_context*)), \
    (db, name, count, textForm, context, call, step, finish))                                  \
  X(int, sqlite3_errcode, (sqlite3 * db), (db))                                               \
  X(const void*, sqlite3_errmsg16, (sqlite3 * db), (db))                                      \
  X(const char*, sqlite3_errstr, (int rc), (rc))                                              \
  X(int, sqlite3_exec,                                                                        \
    (sqlite3 * db, const char* sql, int (*callback)(void*, int, char**, char**),             \
     void* context, char** error),                                                            \
    (db, sql, callback, context, error))                                                      \
  X(char*, sqlite3_expanded_sql, (sqlite3_stmt * s), (s))                                     \
  X(int, sqlite3_finalize, (sqlite3_stmt * s), (s))                                           \
  X(void, sqlite3_free, (void* p), (p))                                                       \
  X(int, sqlite3_get_autocommit, (sqlite3 * db), (db))                                        \
  X(int, sqlite3_key, (sqlite3 * db, const void* key, int n), (db, key, n))                   \
  X(sqlite3_int64, sqlite3_last_insert_rowid, (sqlite3 * db), (db))                           \
  X(int, sqlite3_open, (const char* path, sqlite3** db), (path, db))                          \
  X(int, sqlite3_open16, (const void* path, sqlite3** db), (path, db))                        \
  X(int, sqlite3_open_v2, (const char* path, sqlite3** db, int flags, const char* vfs),       \
    (path, db, flags, vfs))                                                                   \
  X(int, sqlite3_prepare16_v2,                                                                \
    (sqlite3 * db, const void* sql, int n, sqlite3_stmt** s, const void** tail),              \
    (db, sql, n, s, tail))                                                                    \
  X(int, sqlite3_prepare_v2,                                                                  \
    (sqlite3 * db, const char* sql, int n, sqlite3_stmt** s, const char** tail),              \
    (db, sql, n, s, tail))                                                                    \
  X(void, sqlite3_progress_handler,                                                           \
    (sqlite3 * db, int steps, int (*handler)(void*), void* context),                          \
    (db, steps, handler, context))                                                            \
  X(int, sqlite3_rekey, (sqlite3 * db, const void* key, int n), (db, key, n))                 \
  X(int, sqlite3_reset, (sqlite3_stmt * s), (s))                                              \
  X(void, sqlite3_result_text,                                                                \
    (sqlite3_context * c, const char* v, int n, void (*d)(void*)), (c, v, n, d))              \
  X(void, sqlite3_result_text16,                                                              \
    (sqlite3_context * c, const void* v, int n, void (*d)(void*)), (c, v, n, d))              \
  X(int, sqlite3_sleep, (int ms), (ms))                                                       \
  X(int, sqlite3_step, (sqlite3_stmt * s), (s))                                               \
  X(int, sqlite3_total_changes, (sqlite3 * db), (db))                                         \
  X(int, sqlite3_trace_v2,                                                                    \
    (sqlite3 * db, unsigned mask, int (*callback)(unsigned, void*, void*, void*),            \
     void* context),                                                                          \
    (db, mask, callback, context))                                                            \
  X(int, sqlite3_value_bytes16, (sqlite3_value * v), (v))                                     \
  X(const void*, sqlite3_value_text16, (sqlite3_value * v), (v))                              \
  X(int, sqlite3_value_type, (sqlite3_value * v), (v))                                        \
  X(int, sqlite3_wal_autocheckpoint, (sqlite3 * db, int pages), (db, pages))                  \
  X(int, sqlite3_wal_checkpoint_v2,                                                           \
    (sqlite3 * db, const char* name, int mode, int* logFrames, int* doneFrames),              \
    (db, name, mode, logFrames, doneFrames))
