#pragma once
// Reading a picture file for a message item with bounds: the size in the file's header is
// checked before anything is decoded, and a picture too large on a side, in pixels or in
// frames is refused, so that a received file cannot make the program decode hundreds of
// megabytes. Any thread (each call uses its own reader).

#include <QIODevice>
#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>

struct PictureLimits {
  int maxSide = 8192;                   // width and height each
  std::int64_t maxPixels = 16'777'216;  // width x height (64 MB as 32-bit pixels)
  int maxFrames = 400;                  // frames of an animated picture
};

struct LoadedPicture {
  QImage firstFrame;   // null when the picture was refused or could not be read
  QSize size;          // the size the file declares
  int frameCount = 0;  // 1 for a still picture
  bool animated = false;
  QString error;  // why the picture was refused or not read; empty on success
  bool ok() const { return !firstFrame.isNull(); }
};

// Reads the first frame of the picture in the device after checking its declared size and
// frame count against the limits.
LoadedPicture ReadBoundedPicture(QIODevice& device, const PictureLimits& limits = {});
// The same checks without decoding anything: size, frame count and animation, firstFrame
// stays null; error is empty when the picture is within the limits.
LoadedPicture ProbeBoundedPicture(const QString& path, const PictureLimits& limits = {});
// The same for a file. With a valid fit, a picture larger than it is decoded straight to the
// size that fits into it, aspect kept (a JPEG then decodes only the pixels it needs); size
// stays the declared size.
LoadedPicture LoadBoundedPicture(const QString& path, const PictureLimits& limits = {},
                                 QSize fit = {});
// Whether a picture of this declared size and frame count is within the limits.
bool PictureWithinLimits(QSize size, int frameCount, const PictureLimits& limits);
