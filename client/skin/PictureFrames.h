#pragma once
// The frames of a picture file and the rule by which a 100 ms timer steps through them.

#include <QByteArray>
#include <QImage>

#include <vector>

struct PictureFrames {
  std::vector<QImage> images;  // in file order; empty when the bytes are no picture
  std::vector<int> delaysMs;   // one per frame; 0 where the file gives none
};

// Decodes every frame of the bytes (any format Qt reads; GIF delays are hundredths of a
// second in the file and milliseconds here).
PictureFrames DecodePictureFrames(const QByteArray& bytes);

// One tick of the 100 ms animation timer for a frame that lasts delayMs. A frame of more than
// 98 ms changes on the (delayMs / 100)-th tick, a shorter one on every tick; `ticks` counts the
// ticks since the last change and restarts at every change. True when the frame changes.
bool AdvanceFrameTick(int delayMs, int& ticks);
