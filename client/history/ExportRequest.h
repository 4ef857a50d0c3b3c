#pragma once
// What an export or import works from, gathered on the user-interface thread before its
// worker starts (the worker reads no window and no reader object of a window), and what it
// reports back.

#include <QString>

#include <cstdint>
#include <vector>

#include "HistoryRecords.h"

struct ExportRequest {
  std::int32_t kind = 0;     // the node's kind (HistoryKind): 1, 2, 5, 8, 9, 10
  std::int32_t nodeId = -1;  // the tree node's id; -1 for a category node
  // true: the whole node (the tree's menu); false: the ids below (the record list's rows)
  bool byPartner = false;
  // The record list's selected rows' first numbers (partners, multilog ids or broadcast ids);
  // empty: every row of the category.
  std::vector<std::int32_t> ids;
  HistoryTimeRange time;
  // The text export of kinds 2 and 5: the conversations or broadcasts to write.
  std::vector<HistoryRecord> records;
  QString path;  // the chosen file
  std::int32_t ownId = 0;
  QString account;
  QString ownName;
};

struct ImportRequest {
  QString path;
  std::int32_t ownId = 0;
  QString account;
};

struct TransferOutcome {
  bool ok = false;
  std::int64_t rows = 0;  // messages written
  std::int64_t failedRows = 0;
  QString error;   // for the log
  QString notice;  // shown to the user before the result (the template is missing)
};
