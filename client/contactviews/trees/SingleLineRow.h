#pragma once
// The single-line row of the general and the drag-and-drop trees: an expand arrow and an
// icon from the owner's images, then the text.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>

#include <vector>

inline constexpr int kNoImage = 1000;

struct SingleLineRow {
  QRect row;
  int x0 = 0;
  int image = 0;  // kNoImage: none
  bool hasChildren = false;
  bool expanded = false;
  bool arrowAndIcon = true;
  int iconOnlyOffset = 16;  // without arrows the icon is drawn this far left of x0
  const std::vector<QImage>* images = nullptr;  // 0 expanded, 1 collapsed arrow, then icons
  QString text;
  QColor colour;
  bool elide = false;
  int textShift = 0;  // added to the text's left
};

// Where the row's text starts after its arrow and icon.
int SingleLineTextLeft(const SingleLineRow& row);
void DrawSingleLineRow(QPainter& dc, const SingleLineRow& row);
