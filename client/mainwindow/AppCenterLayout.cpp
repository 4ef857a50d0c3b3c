#include "AppCenterLayout.h"

#include <algorithm>

namespace AppCenterLayout {

namespace {

constexpr int kColumnStep = 75;
constexpr int kRowStep = 100;
constexpr int kLeft = 10;
constexpr int kTop = 20;

}  // namespace

int Columns(int clientWidth) {
  return std::max(1, (clientWidth - 5) / kColumnStep);
}

std::vector<QRect> LayoutLaunchers(QSize client, const std::array<bool, 6>& shownInGridOrder) {
  std::vector<QRect> places(kGridOrder.size());
  if (client.isEmpty()) return places;
  const int columns = Columns(client.width());
  int cell = 0;
  for (std::size_t i = 0; i < kGridOrder.size(); ++i) {
    if (!shownInGridOrder[i]) continue;
    places[i] =
        QRect(QPoint((cell % columns) * kColumnStep + kLeft, (cell / columns) * kRowStep + kTop),
              kLauncherSize);
    ++cell;
  }
  return places;
}

}  // namespace AppCenterLayout
