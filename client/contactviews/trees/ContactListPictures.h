#pragma once
// The pictures the contact list draws with, handed in by its owner: the built-in avatars in
// colour and grey, the avatar rings, the tree's small images, the phone mark, the member-level
// strips, and the pictures of the recent-conversation rows.

#include <QColor>
#include <QImage>

#include <array>
#include <vector>

struct ContactListPictures {
  std::vector<QImage> colourAvatars;  // by avatar index
  std::vector<QImage> greyAvatars;    // by avatar index (made grey from the colour ones if empty)
  QImage ringSmall;                   // normal, hot and selected rings, 40 wide each
  QImage ringLarge;                   // the same, 53 wide each
  // The tree's image list: 0 expanded arrow, 1 collapsed arrow, 2 away mark, 5 unset mark.
  std::vector<QImage> treeImages;
  QImage phoneMark;         // online on the phone
  QImage memberIconsSmall;  // administrator and master cells, 16 x 18 each
  QImage memberIconsLarge;  // the same, 20 x 22 each
  // Recent rows: public group, contact group, broadcasts, system messages, check; the badge.
  std::array<QImage, 5> recentIcons;
  QImage badgeBack;
  QColor linkColour{0, 102, 204};
};

// Fills the recent-row pictures from the program folder's skin/other/ (publicgroup.png,
// customgroup.png, broadcast.png, systemmsg.png, check.png and the badge's numback.png), read
// once per process; a missing file leaves its picture empty.
void LoadRecentRowPictures(ContactListPictures& pictures);
