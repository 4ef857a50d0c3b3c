/*
 * Gives a list view one fixed font and behaviour and returns that font to the caller.
 */
#include "MessageListLook.h"

#include <QListView>

QFont SetUpMessageList(QListView& list) {
  QFont font;
  font.setFamilies({QStringLiteral("宋体")});
  font.setPixelSize(12);
  font.setWeight(QFont::Normal);
  list.setFont(font);
  // Qt may then measure one row for all, so rows must not differ in height.
  list.setUniformItemSizes(true);
  list.setSelectionMode(QAbstractItemView::SingleSelection);
  list.setEditTriggers(QAbstractItemView::NoEditTriggers);
  list.setFrameShape(QFrame::NoFrame);
  list.setMouseTracking(true);
  list.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  return font;
}
