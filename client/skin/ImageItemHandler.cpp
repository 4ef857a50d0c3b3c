/*
 * Links text positions to embedded items. The id written into a character format is read back when
 * the layout asks for a size or a drawing, and the owner's lookup turns it into the item that
 * answers.
 */
#include "ImageItemHandler.h"

#include <cstring>

#include "ImageItem.h"

QTextCharFormat ImageItemFormat(std::int32_t id) {
  QTextCharFormat format;
  format.setObjectType(kImageItemObjectType);
  format.setProperty(kImageItemIdProperty, id);
  return format;
}

// An item format without the id property also gives 0, since an invalid QVariant converts to 0.
std::int32_t ImageItemIdOf(const QTextFormat& format) {
  if (format.objectType() != kImageItemObjectType) return 0;
  return format.property(kImageItemIdProperty).toInt();
}

CImageItemHandler::CImageItemHandler(Lookup lookup, QObject* parent)
    : QObject(parent), m_lookup(std::move(lookup)) {}

// The class has no Q_OBJECT macro, so without this override qobject_cast would not find the
// interface. The static_cast matters because the interface is the second base and its address
// differs from the QObject's.
void* CImageItemHandler::qt_metacast(const char* name) {
  if (name && std::strcmp(name, qobject_interface_iid<QTextObjectInterface*>()) == 0)
    return static_cast<QTextObjectInterface*>(this);
  return QObject::qt_metacast(name);
}

// An id the lookup answers with null takes no room here and draws nothing in drawObject.
QSizeF CImageItemHandler::intrinsicSize(QTextDocument*, int, const QTextFormat& format) {
  const CImageItem* item = m_lookup(ImageItemIdOf(format));
  return item ? QSizeF(item->Size()) : QSizeF();
}

void CImageItemHandler::drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int,
                                   const QTextFormat& format) {
  if (CImageItem* item = m_lookup(ImageItemIdOf(format))) item->Draw(*painter, rect);
}
