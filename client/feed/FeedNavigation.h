#pragma once
// The navigation side of the feed as the main window takes it: clicks on feed page elements
// (kMsgFeedClickRecord) become actions, and the personal page (kMsgFeedPersonalPage, the
// contact id as text) and the detail window (kMsgFeedItem, the open mode and the item key as
// text) are opened. UI thread.
//
// A click's element id chooses (exactly, first match): "forward" opens the detail window in
// mode 2, "addgood" likes, "comment" opens mode 1, "delete2" asks the personal page window to
// delete, "delete" asks the main window, "readmore" opens mode 0, "name" shows the contact's
// card, "answer" opens mode 3 with the key unchanged, "look" opens mode 3 with the key's number
// (nothing for 0), "delzan" withdraws the own like of the item; any other id is a picture
// "<author>_<file id>": the viewer shows the item's pictures that are on disk, from the
// clicked one. After any click, an id holding "syavatar_" or else "userid_" opens the personal
// page of the contact whose id follows, with an empty search and nothing shown yet.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

#include "MessageRoutes.h"

struct FeedClick;

class FeedNavigation {
 public:
  struct Host {
    std::function<void(std::int32_t contactId)> openPersonal;
    // The item sid as text, the open mode and the discussion id.
    std::function<void(const QString& itemSid, int mode, int discussId)> openDetail;
    std::function<void(std::int32_t contactId)> showContactCard;
    std::function<void(std::int32_t itemSid)> like;
    // Asks whether to delete the item over the main window (false) or the personal page
    // window (true).
    std::function<void(std::int32_t itemSid, bool personalPage)> askDelete;
    std::function<void(std::int32_t likeSid)> unlike;
    // The sid of the user's own like of the item; -1 without one.
    std::function<std::int32_t(std::int32_t itemSid)> ownLikeSid;
    // The sibling pictures' file ids of a picture's file id, in the item's order.
    std::function<std::vector<std::uint32_t>(std::uint32_t fileId)> siblingFiles;
    std::function<void(const QStringList& paths, int index)> showPictures;
  };

  explicit FeedNavigation(Host host, MessageRoutes& routes = MainWindowRoutes());

  void OnClick(const FeedClick& click);
  // The detail window's item key: in mode 3 "<sid>_<discussion>" gives both, otherwise the
  // whole key is the sid and the discussion is 0.
  void OpenDetail(int mode, const QString& key);
  // The pictures a discussion page lists by name ("<author>_<file id>" each), from index.
  void ShowPagePictures(int index, const QStringList& names);

 private:
  void OnPictureClick(const QString& elementId);

  Host m_host;
  MessageRouteSet m_routes;
};
