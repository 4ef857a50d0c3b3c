#pragma once
// A tray icon on a recording notification area, with a distinct picture in every slot so that
// a test can tell which slot the area shows.

#include <QPixmap>

#include "RecordingTrayBackend.h"
#include "TrayIcon.h"

class TestTray {
 public:
  TestTray() {
    for (int slot = 0; slot < kTrayIconCount; ++slot) {
      QPixmap picture(16, 16);
      picture.fill(QColor::fromHsv(slot * 40, 255, 255));
      icon.icons[static_cast<std::size_t>(slot)] = QIcon(picture);
    }
    icon.iconCount = kTrayIconCount;
  }

  // The slot of the picture the notification area shows now; -1 for another picture.
  int Shows() const {
    for (int slot = 0; slot < kTrayIconCount; ++slot) {
      if (icon.icons[static_cast<std::size_t>(slot)].cacheKey() == backend.last.icon.cacheKey())
        return slot;
    }
    return -1;
  }

  RecordingTrayBackend backend;
  CTrayIcon icon{backend};
};
