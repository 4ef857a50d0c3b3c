/*
 * Fills a fresh set of lists from the three tables, then checks on disk whether each file's local
 * path is a folder; an empty path counts as none.
 */
#include "QuickReplyLists.h"

#include <QFileInfo>

#include "ReplyStatements.h"
#include "StatementSupport.h"

std::shared_ptr<const QuickReplyLists> ReadQuickReplyLists() {
  auto lists = std::make_shared<QuickReplyLists>();
  if (UserFolderPath().isEmpty()) return lists;  // nobody signed in
  GetPrivateReplies(lists->mine);
  GetPublicReplies(lists->shared);
  GetPublicFiles(lists->files);
  for (QuickReplyGroupRecord& file : lists->files)
    file.isFolder = !file.localPath.isEmpty() && QFileInfo(file.localPath).isDir();
  return lists;
}
