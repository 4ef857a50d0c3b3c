#include "FeedPageState.h"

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
