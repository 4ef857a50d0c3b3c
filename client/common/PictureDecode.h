#pragma once
// Decoding a picture held in memory. Qt, given bytes without their format, asks every image
// plugin installed whether it can read them, and so loads each plugin (and the libraries it
// links) before it tries its own PNG reader. Here the format is read from the picture's first
// bytes (PNG, GIF, JPEG, BMP) and only its reader is used; bytes of another kind, or that do
// not decode as their first bytes say, are decoded by Qt's probe as before. The result is the
// same picture either way.

#include <QByteArray>
#include <QImage>

// The picture the bytes hold; a null picture when they hold none.
QImage DecodePicture(const QByteArray& bytes);
