#pragma once
// Where the full-size viewer draws its picture: the display rectangle in the window (client
// coordinates) and the source rectangle of the picture drawn into it, fitted to the window or
// at a zoom; the zoom steps and the places of the viewer's elements. The picture's area is
// the client area less 5 pixels at the sides and bottom and the 45-pixel band at the top.

#include <QPoint>
#include <QRect>
#include <QSize>

enum class FitMode {
  kFit,   // the whole picture, scaled down to the area when it is larger
  kZoom,  // the picture at the zoom; the area shows the part of it that fits
};

struct PictureFit {
  QRect display;
  QRect source;
  bool operator==(const PictureFit&) const = default;
};

inline constexpr int kMinZoom = 10;
inline constexpr int kMaxZoom = 500;
inline constexpr int kZoomStep = 10;

// The display and source rectangles for a client size, a picture size and a zoom in percent
// (zoom mode). In zoom mode the source keeps its origin where the zoomed picture is larger
// than the area (the panning), and covers the whole picture where it fits.
PictureFit FitPicture(FitMode mode, QSize client, QSize picture, int zoom, const QRect& source);
// The zoom a fitted picture shows at (integer percent of the side that fills the area).
int FittedZoom(const QRect& display, QSize client, QSize picture);
// The source pulled back inside the picture (never before its origin).
QRect ClampSource(const QRect& source, QSize picture);
// The source moved by a drag from `from` to `to`: the picture follows the pointer.
QRect PanSource(const QRect& source, QPoint from, QPoint to, QSize picture);
int ZoomedIn(int zoom);
int ZoomedOut(int zoom);
