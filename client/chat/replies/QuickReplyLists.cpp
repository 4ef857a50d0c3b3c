#include "QuickReplyLists.h"

#include "ReplyStatements.h"
#include "StatementSupport.h"

QuickReplyLists ReadQuickReplyLists() {
  QuickReplyLists lists;
  if (UserFolderPath().isEmpty()) return lists;  // nobody signed in
  GetPrivateReplies(lists.mine);
  GetPublicReplies(lists.shared);
  GetPublicFiles(lists.files);
  return lists;
}
