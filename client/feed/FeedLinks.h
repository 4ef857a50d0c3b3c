#pragma once
// The addresses of the feed pages' commands and the paths the pages show pictures from.
//
// Command addresses. A feed page (the program's own templates and the fragments and detail
// page built here) asks the program for an action by navigating to an address of the private
// scheme pqfeed, always of the form
//
//   pqfeed://page?navigatetype=1&pagetype=<1-4>&<command keys and values>
//
// with every value percent-encoded as UTF-8 (the page scripts use encodeURIComponent). The page
// host takes every pqfeed address before the browser would go there and hands it to
// ParsePageCommand (PageCommand.h); a pqfeed address is never followed, and no other scheme
// carries a command. The browser hands an address to the control's owner
// (BrowserHooks::ownLink) only when it knows the scheme: one it does not know is refused before
// any navigation starts, so the page host registers pqfeed with the browser.

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <utility>

inline constexpr char16_t kFeedCommandScheme[] = u"pqfeed";
inline constexpr char16_t kFeedCommandHost[] = u"page";

// pqfeed://page?navigatetype=1&pagetype=<pageType>&key=value... (values percent-encoded; a pair
// with an empty value is written as the bare key).
QString FeedCommandLink(int pageType,
                        std::initializer_list<std::pair<const char16_t*, QString>> keys);

// A local file as the address an HTML attribute holds (file:///...).
QString LocalFileUrl(const QString& path);
// <program folder>/kivtpl, the folder of the feed pages, their script and their pictures.
QString FeedTemplateFolder();
// A picture of the feed pages: <program folder>/kivtpl/images/<name>.
QString FeedImagePath(const QString& name);
// The local copy of a received feed picture: <user folder>/recvpic/<owner>_<fileid>.
QString ReceivedPicturePath(std::uint32_t owner, std::uint32_t fileId);
// Where the detail page of the signed-in user is written: <user folder>/tpltemp/tsq_tpl.html
// (the user's own folder, so that two accounts never share it).
QString FeedDetailPagePath();
