#pragma once
// The pictures of the activity feed's pages (the program folder's kivtpl/images): the forward,
// like, comment and delete buttons with the greyed forms of forward and like, the placeholders
// of a picture still missing or empty, the icons of the related list's notices and the strip
// above a forwarded item.

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

#include "Palette.h"

// Each picture's file name and its bytes (GIF or JPEG, as the name says).
std::vector<std::pair<QString, QByteArray>> DrawFeedPagePictures(const Palette& palette);
