#pragma once
// Where the parts of the conversation window's history pane go for its client size: the
// message view over all but the bottom 30 pixels (from x 10), and in that band the page
// buttons, "第", the page box, "页/n页" and the link "更多>>". Pure; tested by table.

#include <QRect>
#include <QSize>

struct ChatRecordGeometry {
  QRect view;
  QRect band;  // the bottom 30 pixels, filled with the background colour
  QRect firstPage, previousPage, nextPage, lastPage;
  QRect pageWord;   // "第"
  QRect pageBox;    // the page number box
  QRect pageCount;  // "页/n页"
  QRect more;       // "更多>>"
};

// digitWidth: the pixels the page count's extra digits take (ChatRecordPages::DigitWidth).
ChatRecordGeometry PlaceChatRecord(QSize client, int digitWidth);
