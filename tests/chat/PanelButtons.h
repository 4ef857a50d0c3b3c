#pragma once
// What a panel page of the conversation window shows, read off the window's picture: the dark
// pixels of an area, and the captions of the page's shown buttons in order, each checked to
// stand whole inside the page with its caption drawn.

#include <gtest/gtest.h>

#include <QImage>
#include <QPushButton>
#include <QRect>
#include <QStringList>
#include <QWidget>

inline int DarkPixels(const QImage& image, const QRect& area) {
  int dark = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      dark += image.pixelColor(x, y).lightness() < 128 ? 1 : 0;
  return dark;
}

inline QStringList ShownButtons(const QImage& shot, QWidget* window, QWidget* page) {
  const QRect pageArea(page->mapTo(window, QPoint(0, 0)), page->size());
  QStringList shown;
  for (const QPushButton* button : page->findChildren<QPushButton*>()) {
    if (!button->isVisible()) continue;
    shown << button->text();
    const QRect area(button->mapTo(window, QPoint(0, 0)), button->size());
    EXPECT_TRUE(pageArea.contains(area)) << button->text().toStdString();
    EXPECT_GT(DarkPixels(shot, area.adjusted(4, 4, -4, -4)), 10) << button->text().toStdString();
  }
  return shown;
}
