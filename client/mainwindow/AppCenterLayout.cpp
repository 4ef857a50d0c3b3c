#include "AppCenterLayout.h"

#include <algorithm>

namespace AppCenterLayout {

namespace {

constexpr int kColumnStep = 75;
constexpr int kRowStep = 100;
constexpr int kTop = 20;

}  // namespace

int Columns(int clientWidth) {
  return std::max(1, (clientWidth - 5) / kColumnStep);
}

std::vector<QRect> LayoutLaunchers(QSize client, const std::array<bool, 6>& shownInGridOrder) {
  std::vector<QRect> places(kGridOrder.size());
  if (client.isEmpty()) return places;
  const int columns = Columns(client.width());
  // The width the columns leave is shared out evenly before, between and after them (at least
  // 10 pixels each wherever a column fits), so the grid never leaves a wide strip on one side.
  const int gap = std::max(10, (client.width() - columns * kLauncherSize.width()) / (columns + 1));
  const int step = kLauncherSize.width() + gap;
  int cell = 0;
  for (std::size_t i = 0; i < kGridOrder.size(); ++i) {
    if (!shownInGridOrder[i]) continue;
    places[i] = QRect(QPoint(gap + (cell % columns) * step, (cell / columns) * kRowStep + kTop),
                      kLauncherSize);
    ++cell;
  }
  return places;
}

}  // namespace AppCenterLayout
