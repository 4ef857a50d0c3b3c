#pragma once
// The state that the feed pages share, process-wide. UI thread only.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <optional>

#include "FeedCalls.h"

struct FeedPageState {
  int homeShown = 0;       // items the home view shows; 0 before the first page
  int personalShown = 0;   // items the personal page shows
  QString personalSearch;  // the personal page's search text; empty for no filter
  int relatedSize = 0;     // notices the related view shows; 0: not set yet (20 then)
  // Received picture file name ("<owner>_<fileid>") -> ids of the page elements waiting for it.
  std::map<QString, QStringList> pictureSlots;

  static constexpr int kDefaultRelatedSize = 20;
  static constexpr int kMaxRelatedSize = 200;

  // The list query that the LoadMore link of the page type asks for: the home list (1) and the
  // personal page (4) ask again for their shown items from 20 before the end (never before the
  // first), the related list (2) grows by 20 notices, up to 200. Nothing for another type.
  std::optional<FeedPageRequest> LoadMoreRequest(int pageType);

  // A new page element waiting for the picture: "<name>_<n>" with n the number of elements
  // already waiting for it.
  QString AddPictureSlot(const QString& name);
  // The elements waiting for the picture, which are filled now: the slot is dropped, so that
  // the table holds only elements still waiting.
  QStringList TakePictureSlots(const QString& name);
};

// The one state of the process.
FeedPageState& FeedPages();
