/*
 * Keeps window sizes from one conversation window to the next and works out how large and where a
 * new one opens. Missing or non-positive values are read as empty optionals, which OpeningSize
 * takes as nothing saved. The size has to be settled before OpeningPlace, since both the centring
 * and the test for the area's edge depend on it.
 */
#include "ChatWindowSizes.h"

#include <algorithm>

#include "ProfileIni.h"
#include "UserSetup.h"

namespace ChatWindowSizes {

namespace {

const QString kSection = QStringLiteral("chatdlg");

std::optional<int> ReadPositive(const QString& path, const QString& key) {
  const int value = ProfileIni::GetInt(path, kSection, key, 0);
  if (value <= 0) return std::nullopt;
  return value;
}

}  // namespace

Saved Read() {
  Saved saved;
  const QString& path = UserSetup::Instance().filePath;
  if (path.isEmpty()) return saved;
  const std::optional<int> width = ReadPositive(path, QStringLiteral("xlen"));
  const std::optional<int> height = ReadPositive(path, QStringLiteral("ylen"));
  if (width && height) saved.client = QSize(*width, *height);
  saved.inputHeight = ReadPositive(path, QStringLiteral("nSendHeight"));
  return saved;
}

void Write(std::optional<QSize> client, int inputHeight) {
  const UserSetup& setup = UserSetup::Instance();
  if (client && client->width() > 0)
    setup.WriteInt(kSection, QStringLiteral("xlen"), client->width());
  if (client && client->height() > 0)
    setup.WriteInt(kSection, QStringLiteral("ylen"), client->height());
  setup.WriteInt(kSection, QStringLiteral("nSendHeight"), inputHeight);
}

QSize OpeningSize(ChatKind kind, const std::optional<QSize>& saved, const QSize& screen) {
  const QSize own = ChatSizes::OpeningSize(kind);
  if (!saved) return own;
  QSize size = own.expandedTo(*saved);
  // The window's own size wins last, even over a smaller screen. Own 600x500 and saved 1200x400
  // give 1200x500, which a 1000x800 screen cuts to 1000x500.
  if (screen.isValid()) size = size.boundedTo(screen).expandedTo(own);
  return size;
}

QPoint OpeningPlace(const QRect& area, const QSize& size, const std::vector<QPoint>& taken) {
  QPoint place(area.x() + (area.width() - size.width()) / 2,
               area.y() + (area.height() - size.height()) / 2);
  // Every taken place is passed at most once, so the search ends.
  for (std::size_t step = 0; step < taken.size(); ++step) {
    if (std::find(taken.begin(), taken.end(), place) == taken.end()) break;
    place += QPoint(kCascadeStep, kCascadeStep);
    // QRect::right() and bottom() lie one short of the edge, hence the + 1. In a 1920x1040 area at
    // 0,0 an 800x600 window is centred at 560,220; if that is taken it goes to 590,250, and a step
    // to y 460 would return it to the corner.
    if (place.x() + size.width() > area.right() + 1 ||
        place.y() + size.height() > area.bottom() + 1)
      place = area.topLeft();
  }
  return place;
}

}  // namespace ChatWindowSizes
