/*
 * Changes a copy and hands it to the caller's row after the table accepted it, so a failed write
 * leaves the row as it was.
 */
#include "DataLineRowState.h"

#include "DataLineStatements.h"
#include "Log.h"

bool WriteDataLineState(DataLineItem& row, std::int32_t state, std::int64_t transferred) {
  DataLineItem changed = row;
  changed.filestate = state;
  changed.filetransize = transferred;
  if (!UpdateDataLine(changed)) {
    LogError(__FILE__, __LINE__, u"data line: row %d not written (state %d)\r\n", row.id, state);
    return false;
  }
  row = changed;
  return true;
}
