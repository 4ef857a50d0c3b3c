#pragma once
// Where the application centre puts its launchers: a grid of 60 x 90 cells, as many columns
// as 75 pixels each fit, spread evenly across the width, rows 100 apart, filled row by row in
// the launchers' grid order; a hidden launcher takes no cell, so the following ones move up.
// Pure functions.

#include <QRect>
#include <QSize>

#include <array>
#include <vector>

namespace AppCenterLayout {

// The launcher ids in grid order: address book, bookmarks, notes, data line, bulletin, votes.
inline constexpr std::array<int, 6> kGridOrder = {1, 2, 3, 6, 5, 4};
inline constexpr QSize kLauncherSize{60, 90};

// Columns that fit a client width: (width - 5) / 75, at least one.
int Columns(int clientWidth);
// The rectangle of each launcher of kGridOrder (same positions in the result); an empty
// rectangle for a hidden one. Nothing is placed while the client area is empty.
std::vector<QRect> LayoutLaunchers(QSize client, const std::array<bool, 6>& shownInGridOrder);

}  // namespace AppCenterLayout
