/*
 * Works out a page's next list query from the shared counters and keeps the table of elements
 * waiting for a picture, filled by AddPictureSlot and emptied by TakePictureSlots.
 */
#include "FeedPageState.h"

#include <algorithm>

std::optional<FeedPageRequest> FeedPageState::LoadMoreRequest(int pageType) {
  switch (pageType) {
    case 1:
      // With 50 items shown this asks from 30, with 12 from 0.
      return FeedPageRequest{1, std::max(homeShown - 20, 0), homeShown, 0};
    case 2:
      // An unset size counts as 20, so the first call gives 40.
      relatedSize = std::min(std::max(relatedSize, kDefaultRelatedSize) + 20, kMaxRelatedSize);
      return FeedPageRequest{2, 0, 0, 0};
    case 4:
      return FeedPageRequest{4, std::max(personalShown - 20, 0), personalShown, 0};
    default:
      return std::nullopt;
  }
}

QString FeedPageState::AddPictureSlot(const QString& name) {
  QStringList& waiting = pictureSlots[name];
  const QString id = QStringLiteral("%1_%2").arg(name).arg(waiting.size());
  waiting << id;
  return id;
}

QStringList FeedPageState::TakePictureSlots(const QString& name) {
  const auto found = pictureSlots.find(name);
  if (found == pictureSlots.end()) return {};
  QStringList waiting = std::move(found->second);
  pictureSlots.erase(found);
  return waiting;
}

FeedPageState& FeedPages() {
  static FeedPageState state;
  return state;
}
