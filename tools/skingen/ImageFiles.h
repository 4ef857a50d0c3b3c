#pragma once
// Encoders for the file formats Qt does not write: GIF (still and animated) and Windows icon
// files holding several sizes.

#include <QByteArray>
#include <QImage>

#include <vector>

// A GIF89a file of the frames (all the same size), with one palette of at most 256 colours
// shared by every frame; pixels with alpha below 128 become transparent. More than one
// frame makes an endlessly looping animation with the given delay per frame.
QByteArray EncodeGif(const std::vector<QImage>& frames, int delayCentiseconds);

// A .ico file with one 32-bit image per entry (sizes up to 256).
QByteArray EncodeIco(const std::vector<QImage>& images);
