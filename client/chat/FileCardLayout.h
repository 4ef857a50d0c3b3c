#pragma once
// Where the parts of one file card go inside its row of the file list: a card is at most 175
// pixels wide (a wider row centres it), with its icon, status line, name, progress band,
// sizes line and the line of clickable words. Pure functions of the row's rectangle; tests
// check them by table.

#include <QPoint>
#include <QRect>

#include "FileTransferItem.h"

inline constexpr int kFileCardMaxWidth = 175;
inline constexpr int kFileCardHeight = 92;

struct FileCardGeometry {
  int left = 0;   // L: the card's sides
  int right = 0;  // R
  QPoint icon;
  QRect status;
  QRect name;
  QRect progressFrame;
  QRect progressFill;  // the filled part for the percentage
  QRect percentText;
  QRect sizes;
  QRect wordLine;  // bottom - 16 to bottom - 2
  // The band that a progress change repaints: the progress bar and the sizes line.
  QRect progressBand;
  QRect sizesBand;
};

FileCardGeometry PlaceFileCard(const QRect& row, int percent);

// Where a word is drawn.
QRect CardWordRect(const FileCardGeometry& card, const CardWord& word);
// The code of the word under the point, -1 for none: left words over their span, the
// right-hand word from R - 32 to R - 10, and only inside the word line.
int HitCardWord(const FileCardGeometry& card, const CardFace& face, QPoint point);
