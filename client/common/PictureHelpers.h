#pragma once
// Picture files and bitmaps: loading, saving as PNG or 24-bit BMP, greying, stretching, icons,
// decoding from memory, telling a picture's type from its first bytes, and re-encoding large
// pictures into smaller files before they are sent. No state; any one thread at a time.
//
// A null QImage stands for "no bitmap".

#include <QIcon>
#include <QImage>
#include <QString>

#include <cstdint>

// The picture in the file (BMP, GIF, JPEG, PNG, ICO, whatever its extension says), or null.
QImage LoadImageFile(const QString& path);
// The same for a UTF-8 path.
QImage LoadImageFileA(const char* path);

// Saves the bitmap as PNG. False for a null bitmap or when the file cannot be written.
bool SaveBitmapAsPng(const QImage& bitmap, const QString& path);

// Every pixel replaced by its grey value g = (3 red + 6 green + blue) / 10; alpha is kept.
// Null for a null bitmap.
QImage MakeBitmapGray(const QImage& bitmap);

// The whole bitmap drawn stretched (smoothly) to width x height; null for a null source.
QImage StretchBitmap(const QImage& bitmap, int width, int height);

// An icon of the bitmap stretched to width x height: with alpha when flag is 1, opaque
// 24-bit colour otherwise. Null when the stretch fails.
QIcon BitmapToIcon(const QImage& bitmap, int width, int height, int flag);

// Writes the bitmap as a 24-bit bottom-up BMP file (54-byte headers, rows padded to 4 bytes).
// False for a null bitmap or when the file cannot be written.
bool SaveBitmapToFile(const QImage& bitmap, const QString& path);

// The picture held in the bytes of a picture file, or null.
QImage ImageFromMemory(std::uint32_t count, const void* bytes);

// "gif", "jpg" or "png" from the file's first bytes; "png" when no signature matches or the
// file cannot be read (logged).
QString GetImageFileType(const QString& path);

// Re-encodes a picture of more than 200 KB and less than 5 MB into <data folder>/screenpicture
// (JPEG stays JPEG, other pictures but GIF and PNG become PNG; the copy's extension names the
// format written, and "_1", "_2", ... keep copies apart). When the copy is smaller, path
// becomes the copy's path; otherwise the copy is deleted and path is unchanged. ICO files,
// GIF and PNG files and failures leave path unchanged.
void CompressPictureFile(QString& path);
