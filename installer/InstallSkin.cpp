/*
 * Paints the wizard's control pictures in memory as horizontal strips with one frame per state.
 * Image picks the painter for a picture on first use and keeps the result in a static map. Callers
 * select a frame by its offset, so frame widths and order here must match what the controls
 * expect.
 */
#include "InstallSkin.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <map>

namespace InstallSkin {

namespace {

const QColor kAccent(0x2C, 0x7B, 0xD6);

QImage MakeButton() {
  QImage image(74 * 4, 27, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor fills[] = {QColor(0xF4, 0xF4, 0xF4), QColor(0xE6, 0xF0, 0xFB),
                          QColor(0xD2, 0xE3, 0xF7), QColor(0xEE, 0xEE, 0xEE)};
  const QColor borders[] = {QColor(0xA8, 0xA8, 0xA8), kAccent, kAccent, QColor(0xCC, 0xCC, 0xCC)};
  for (int i = 0; i < 4; ++i) {
    p.setPen(borders[i]);
    p.setBrush(fills[i]);
    // The half-pixel inset puts the one-pixel border on whole pixels and inside its own frame:
    // frame 1 runs from 74.5 to 147.5 and so covers pixels 74 to 147.
    p.drawRoundedRect(QRectF(74 * i + 0.5, 0.5, 73, 26), 3, 3);
  }
  return image;
}

QImage MakeClose() {
  QImage image(40 * 3, 24, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  for (int i = 0; i < 3; ++i) {
    // Frame 0 keeps a transparent ground, so the white cross lies on whatever is drawn beneath it.
    if (i > 0) {
      p.fillRect(QRect(40 * i, 0, 40, 24),
                 i == 1 ? QColor(0xE8, 0x4C, 0x3D) : QColor(0xC0, 0x39, 0x2B));
    }
    p.setPen(QPen(Qt::white, 1.6));
    p.drawLine(QPointF(40 * i + 15, 7), QPointF(40 * i + 25, 17));
    p.drawLine(QPointF(40 * i + 25, 7), QPointF(40 * i + 15, 17));
  }
  return image;
}

QImage MakeChoice(bool round) {
  QImage image(16 * 8, 16, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  for (int i = 0; i < 8; ++i) {
    // The index holds both look and tick: frame 6 is look 2, ticked.
    const int look = i % 4;
    const bool ticked = i >= 4;
    const QRectF box(16 * i + 1.5, 1.5, 13, 13);
    p.setPen(look == 3 ? QColor(0xCC, 0xCC, 0xCC)
                       : (look == 0 ? QColor(0x99, 0x99, 0x99) : kAccent));
    p.setBrush(look == 3 ? QColor(0xF0, 0xF0, 0xF0) : QColor(Qt::white));
    if (round) {
      p.drawEllipse(box);
    } else {
      p.drawRoundedRect(box, 2, 2);
    }
    if (!ticked) {
      continue;
    }
    p.setBrush(kAccent);
    if (round) {
      p.setPen(Qt::NoPen);
      p.drawEllipse(box.center(), 3.5, 3.5);
    } else {
      p.setPen(QPen(kAccent, 2));
      p.setBrush(Qt::NoBrush);
      QPainterPath tick;
      tick.moveTo(16 * i + 4.5, 8);
      tick.lineTo(16 * i + 7, 11);
      tick.lineTo(16 * i + 12, 5);
      p.drawPath(tick);
    }
  }
  return image;
}

}  // namespace

const QImage* Image(Picture picture) {
  // The map has no lock, so calls must stay on one thread.
  static std::map<Picture, QImage> images;
  auto found = images.find(picture);
  if (found == images.end()) {
    QImage made;
    switch (picture) {
      case Picture::Button:
        made = MakeButton();
        break;
      case Picture::Close:
        made = MakeClose();
        break;
      case Picture::Check:
        made = MakeChoice(false);
        break;
      case Picture::Radio:
        made = MakeChoice(true);
        break;
    }
    found = images.emplace(picture, std::move(made)).first;
  }
  // Map entries do not move when others are added and none is erased, so the pointer stays valid.
  return &found->second;
}

}  // namespace InstallSkin
