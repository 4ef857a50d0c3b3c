#pragma once
// The first frame of a GIF file decoded in one pass over its bytes, for the picture viewer's
// first paint. Only a plain first frame is taken: a GIF87a or GIF89a header, a colour table,
// the frame inside the logical screen (a smaller frame with the global table only), a code
// size of 2 to 8 and codes that give exactly the frame's pixels. Anything else, damage
// included, is left to the general reader (QImageReader), whose picture this one matches
// byte for byte: RGB32, or ARGB32 when the frame has a transparent colour; the screen around
// a smaller frame filled with the transparent colour or else the background colour; indices
// beyond the colour table transparent white. The bytes are not trusted: every length is
// checked against what was read. Any thread.

#include <QIODevice>
#include <QImage>

#include <optional>

struct GifFirstFrame {
  QImage image;       // the logical screen with the first frame on it
  int delayMs = 100;  // the frame's delay as the general reader gives it
};

// Reads the first frame from the device's current position. Nothing when the file is not a
// plain GIF as above, or when the picture would pass allocationLimitMb (0: no limit), as the
// general reader would refuse it.
std::optional<GifFirstFrame> ReadGifFirstFrame(QIODevice& source, int allocationLimitMb);
