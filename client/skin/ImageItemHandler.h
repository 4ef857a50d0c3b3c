#pragma once
// The drawing of the rich edits' embedded items. Each item is one object replacement
// character (U+FFFC) whose character format carries the item's id; the handler, registered
// with the document's layout, asks its owner for the item of an id and lets the item size
// and draw itself. UI thread.

#include <QObject>
#include <QTextCharFormat>
#include <QTextObjectInterface>

#include <cstdint>
#include <functional>

class CImageItem;

// The object type and the format property of the embedded items.
inline constexpr int kImageItemObjectType = QTextFormat::UserObject + 1;
inline constexpr int kImageItemIdProperty = QTextFormat::UserProperty + 1;

// The character format of the item with this id.
QTextCharFormat ImageItemFormat(std::int32_t id);
// The item id a format carries; 0 when it is not an item's.
std::int32_t ImageItemIdOf(const QTextFormat& format);

class CImageItemHandler : public QObject, public QTextObjectInterface {
 public:
  using Lookup = std::function<CImageItem*(std::int32_t id)>;
  explicit CImageItemHandler(Lookup lookup, QObject* parent = nullptr);

  QSizeF intrinsicSize(QTextDocument* document, int positionInDocument,
                       const QTextFormat& format) override;
  void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document,
                  int positionInDocument, const QTextFormat& format) override;
  // The document's layout finds the interface through qobject_cast, which asks this.
  void* qt_metacast(const char* name) override;

 private:
  Lookup m_lookup;
};
