#pragma once
// Hand-made picture files for tests: GIF files with a logical screen, a global colour table
// and frames that each fill a rectangle with one colour of the table; one-colour PNG files.

#include <QByteArray>
#include <QColor>
#include <QRect>
#include <QSize>

#include <vector>

struct GifFixtureFrame {
  QRect rect;            // position and size in the logical screen
  int colour = 0;        // index into the colour table
  int delay = -1;        // hundredths of a second; -1 writes no graphic control extension
  int disposal = 0;      // 0 to 7
  bool comment = false;  // a comment extension between the control extension and the image
};

struct GifFixture {
  QByteArray bytes;
  // Per frame: the offset of its first block and of its image descriptor.
  std::vector<int> frameStarts;
  std::vector<int> images;
};

// A GIF89a file; colours holds 2, 4, 8 ... 256 entries. With loop set an application
// extension (the usual loop count) comes before the first frame.
GifFixture MakeGif(QSize screen, const std::vector<QColor>& colours,
                   const std::vector<GifFixtureFrame>& frames, bool loop = true);

// A PNG file of one colour.
QByteArray MakePng(QSize size, const QColor& colour);
