#pragma once
// The export of stored history as a text file that cannot be imported again: UTF-16
// little-endian with its byte-order mark, blocks of one conversation or broadcast between
// lines of 52 "=" signs, each message as its sender's name and time followed by its text.
// Runs on a worker thread (or at once for the send record); it reads the main database in
// batches and its own copy of the names, nothing of a window.

#include <QString>

#include <cstdint>

#include "ExportRequest.h"

class TextHistoryExport {
 public:
  // Kinds 1, 8, 9, 10 write the partners' conversations (the node's partner, the chosen rows'
  // partners, or for a whole category every partner of that kind but the user), 2 the
  // conversations of request.records, 5 the broadcasts of request.records. False when the file
  // cannot be written or the database cannot be read; rows counts the messages written.
  static TransferOutcome Export(const ExportRequest& request);

  // "%d年%02d月%02d日 %H:%M:%S" in local time.
  static QString TimeText(std::int64_t time);
};
