#pragma once
// The fill and line colours of the message view's strips (the new-message strip and the
// visitor-typing strip), chosen by the current skin.

#include <QString>

#include "WinTypes.h"

struct StripColours {
  COLORREF fill = 0;
  COLORREF line = 0;
  bool operator==(const StripColours&) const = default;
};

// The colours for a skin path "/skin/<name>": the first of "/green", "/pink" and "/purple"
// that the path contains decides, any other skin has the default pair.
StripColours StripColoursForSkinPath(const QString& skinPath);
// The skin path of the current skin ("/skin/" and the current skin folder's name).
QString CurrentSkinPath();
