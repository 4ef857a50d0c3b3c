#pragma once
// The commands that the feed pages ask for by navigating to a command address (FeedLinks.h),
// read into records. Pure functions: the page hosts turn the records into the feed's window
// messages (FeedMessages.h).
//
// An address is read only when it is of the command scheme, carries navigatetype=1 and one
// page type 1 to 4; keys are matched whole (never as parts of other keys or values), values
// are fully percent-decoded as UTF-8 and not cut, and a number must be a whole decimal number.
// An address that names no command of its page type, or lacks a number the command needs,
// gives no command.

#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <optional>

// Which kind of page the address came from: a list page (home, related, personal: the page
// host of the feed views) or the detail page of one item (the web page dialog).
enum class PageSource { ListPage, DetailPage };

enum class PageCommandKind {
  LoadMore,          // the next page of the list of pageType (1 home, 2 related, 4 personal)
  OpenPersonalPage,  // contactId's personal page ("clickname")
  ShowItem,          // the item key in text, with itemMode 1 read more, 2 forward, 3 comment
  Like,              // itemSid ("addgood")
  DeleteItem,        // itemSid, from a list ("delete")
  AddFriend,
  Comment,           // itemSid, text
  Reply,             // itemSid, replyId, commentId (the answered comment), text
  DeleteComment,     // commentId
  Forward,           // itemSid, userId (the source's author), sourceSid, text
  DeleteFromDetail,  // itemSid, from the detail page
  Unlike,            // commentId: the sid of the own like
  ShowPictures,      // pictureIndex, pictureNames ("<owner>_<fileid>" each)
  Search,            // text
  ClearSearch,
};

struct PageCommand {
  PageCommandKind kind = PageCommandKind::LoadMore;
  int pageType = 0;
  int itemMode = 0;
  std::int32_t itemSid = -1;
  std::int32_t contactId = -1;
  std::int32_t replyId = -1;
  std::int32_t commentId = -1;
  std::int32_t userId = -1;
  std::int32_t sourceSid = -1;
  int pictureIndex = -1;
  QStringList pictureNames;
  QString text;
};

// True when the address is of the command scheme: the page host takes it and never follows it.
bool IsFeedCommandAddress(const QUrl& address);
// The command of the address, or nothing.
std::optional<PageCommand> ParsePageCommand(const QUrl& address, PageSource source);
