#pragma once
// The blocks of a GIF89a file: the header with the looping extension, one frame, the trailer.

#include <QByteArray>

struct QuantizedGifFrame;

// "GIF89a", the logical screen (width, height, colour resolution depth - 1, no global colour
// table) and the NETSCAPE2.0 extension that loops forever.
void WriteGifHeader(QByteArray& out, int width, int height, int depth);

// One frame at (0, 0): the graphic control extension (disposal "restore to background", the
// delay in hundredths of a second, cut to 0..65535, and no transparent colour: frames are
// opaque renders), the image descriptor with the frame's local colour table, and its LZW data.
void WriteGifFrame(QByteArray& out, const QuantizedGifFrame& frame, int delay);

// The trailer byte 0x3B after the last frame.
void WriteGifTrailer(QByteArray& out);
