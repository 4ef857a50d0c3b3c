#pragma once
// The three lists every quick-reply panel shows, read from the main database in one go: the
// user's own replies the server has confirmed, the public replies and the public files (each
// with its local path, and whether that is a folder). A change reads them once and hands the
// same lists, shared and never changed, to every open panel.

#include <memory>
#include <vector>

#include "QuickReplyGroupRecord.h"
#include "QuickReplyPhraseRecord.h"

struct QuickReplyLists {
  std::vector<QuickReplyPhraseRecord> mine;
  std::vector<QuickReplyPhraseRecord> shared;
  std::vector<QuickReplyGroupRecord> files;
};

// A table that cannot be read leaves its list empty (logged by the database layer); with
// nobody signed in all three are empty.
std::shared_ptr<const QuickReplyLists> ReadQuickReplyLists();
