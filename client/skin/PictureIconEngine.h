#pragma once
// A window's icon made of one picture (a conversation window shows its partner's avatar), drawn
// at any size the window system asks for. Unlike an icon of a QPixmap, it keeps the scaled
// pictures it hands out nowhere but in the icon itself: Qt's pixmap icon puts each of them
// into the process-wide pixmap cache under the pixmap's own key, where a window's avatar stays
// after the window and its icon are gone, one more for every window opened.

#include <QIcon>
#include <QIconEngine>
#include <QImage>

class PictureIconEngine final : public QIconEngine {
 public:
  // The icon of the picture; a null icon for a null picture.
  static QIcon Make(const QImage& picture);

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
  QIconEngine* clone() const override;
  QString key() const override;
  bool isNull() override;

 private:
  explicit PictureIconEngine(const QImage& picture) : m_picture(picture) {}

  QImage m_picture;
};
