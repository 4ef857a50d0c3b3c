/*
 * Turns a picture into palette indices plus a padded colour table, by one of two routes.
 * QuantizeGifFrame picks the route from the pixel format: QuantizeIndexed copies existing indices
 * and gives up when the table does not cover them, while QuantizeColours builds an octree palette
 * and looks pixels up in it. Both end in FillPalette, which derives the depth through GifDepthFor.
 */
#include "GifQuantize.h"

#include "ColorOctree.h"

namespace {

constexpr int kMaxGifSide = 65535;

void FillPalette(const QList<QRgb>& colours, QuantizedGifFrame& frame) {
  frame.colourCount = static_cast<int>(colours.size());
  frame.depth = GifDepthFor(frame.colourCount);
  // Three bytes for each of 2^depth entries, zeroed first: 20 colours give depth 5, so 96 bytes,
  // of which the first 60 are filled.
  frame.palette.assign(3u << frame.depth, 0);
  for (int i = 0; i < frame.colourCount; ++i) {
    frame.palette[3 * i] = static_cast<std::uint8_t>(qRed(colours[i]));
    frame.palette[3 * i + 1] = static_cast<std::uint8_t>(qGreen(colours[i]));
    frame.palette[3 * i + 2] = static_cast<std::uint8_t>(qBlue(colours[i]));
  }
}

bool QuantizeIndexed(const QImage& image, QuantizedGifFrame& frame) {
  const QImage indexed = image.format() == QImage::Format_Indexed8
                             ? image
                             : image.convertToFormat(QImage::Format_Indexed8);
  const QList<QRgb> colours = indexed.colorTable();
  if (colours.isEmpty() || colours.size() > 256) return false;
  const int width = indexed.width();
  // Indices gather in a local, so a bad one found halfway leaves frame as it was for the octree
  // route.
  std::vector<std::uint8_t> indices(static_cast<std::size_t>(width) * indexed.height());
  for (int y = 0; y < indexed.height(); ++y) {
    const uchar* row = indexed.constScanLine(y);
    for (int x = 0; x < width; ++x) {
      if (row[x] >= colours.size()) return false;
      indices[static_cast<std::size_t>(y) * width + x] = row[x];
    }
  }
  frame.indices = std::move(indices);
  FillPalette(colours, frame);
  return true;
}

void QuantizeColours(const QImage& image, QuantizedGifFrame& frame) {
  // Rows are read as QRgb below, so the picture must have a 32-bit layout; alpha plays no part in
  // the lookup.
  const QImage rgb =
      image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
          ? image
          : image.convertToFormat(QImage::Format_RGB32);
  ColorOctree tree;
  tree.FeedBitmap(rgb);
  const std::vector<QRgb> colours = tree.BuildPalette();

  const int width = rgb.width();
  frame.indices.assign(static_cast<std::size_t>(width) * rgb.height(), 0);
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    std::uint8_t* out = frame.indices.data() + static_cast<std::size_t>(y) * width;
    // Differs from the first pixel in every bit, which forces a lookup there; after that a run of
    // equal pixels reuses index without walking the tree again.
    QRgb last = ~row[0];
    int index = 0;
    for (int x = 0; x < width; ++x) {
      if (row[x] != last) {
        last = row[x];
        index = 0;
        tree.FindPaletteIndex(qRed(last), qGreen(last), qBlue(last), index);
      }
      out[x] = static_cast<std::uint8_t>(index);
    }
  }
  FillPalette(QList<QRgb>(colours.begin(), colours.end()), frame);
}

}  // namespace

int GifDepthFor(int colours) {
  int depth = 3;
  while (depth < 8 && colours > (1 << depth))
    ++depth;
  return depth;
}

bool QuantizeGifFrame(const QImage& image, QuantizedGifFrame& frame) {
  if (image.isNull() || image.width() > kMaxGifSide || image.height() > kMaxGifSide) return false;
  QuantizedGifFrame result;
  result.width = image.width();
  result.height = image.height();
  switch (image.format()) {
    case QImage::Format_Indexed8:
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
      // A table Qt would complete (none, or indices beyond it) is read as Qt shows it.
      if (!QuantizeIndexed(image, result)) QuantizeColours(image, result);
      break;
    default:
      QuantizeColours(image, result);
  }
  frame = std::move(result);
  return true;
}
