#pragma once
// Drawing and shaping helpers of the skinned windows: bitmap blits, sliced image frames, the
// nine-grid skin strip, frames around child windows, window shapes and monitor fitting.
// Null images or painters draw nothing.

#include <QImage>
#include <QMargins>
#include <QPainter>
#include <QRect>
#include <QWidget>

#include <vector>

#include "SkinGeometry.h"
#include "WinTypes.h"

// Bitmap blits (pixels copied, not blended).
// The part of bmp at (sx, sy) with dest's size, unscaled.
void DrawImageListTile(const QRect& dest, const QImage* bmp, int sx, int sy, QPainter* dc);
// The part of bmp at (0, 0) with dest's size, unscaled.
void DrawBitmapTile(const QRect& dest, const QImage* bmp, QPainter* dc);
// The source rectangle of bmp scaled into dest.
void StretchBitmapPart(const QRect& dest, const QImage* bmp, int sx, int sy, int sw, int sh,
                       QPainter* dc);
// The first 20 x 20 cell of bmp scaled into dest, whatever the bitmap's size.
void StretchImageListTile(const QRect& dest, const QImage* bmp, QPainter* dc);

// Image drawing (blended): the part of image at (sx, 0) with dest's size, unscaled.
void DrawImagePart(const QRect& dest, QPainter* dc, const QImage* image, int sx);
// Draws the pieces of ComputeFrameSlices or ComputeSkinStripPieces. blend false copies the
// pixels (bitmaps), true blends them (images with transparency).
void DrawSlicePieces(QPainter* dc, const QImage& image, const std::vector<SlicePiece>& pieces,
                     bool blend);

// The bitmap (BW x BH) as a nine-grid over the whole client area of window.
void DrawSkinStrip(const QWidget* window, QPainter* dc, const QImage* bmp, int BW, int BH, int T,
                   int L, int R, int B);

// The rectangle of a descendant widget in the dialog's client coordinates.
QRect ChildRectInDialog(const QWidget* dialog, const QWidget* child);
// A one-pixel frame around a child window: the child's rectangle grown by the margins is
// filled with the border colour, then that rectangle less one pixel on every side with the
// fill colour.
void DrawWindowBorder(const QWidget* dialog, const QWidget* child, QPainter* dc,
                      const QMargins& margins, COLORREF border, COLORREF fill);
// Repaints the child's rectangle grown by the margins.
void InvalidateAroundWindow(QWidget* dialog, const QWidget* child, const QMargins& margins);

// The window's shape: whole, a rounded rectangle over the client area (one pixel larger to
// the right and down) with corner ellipses of the given size; otherwise only the top corners
// are rounded (the rounded rectangle ends 20 pixels above the bottom, a plain rectangle
// covers the bottom 29 pixels). A corner size of 0 changes nothing.
void SetRoundRegion(int corner, QWidget* window, bool whole);
// The region SetRoundRegion gives a w x h window.
QRegion RoundRegion(int corner, int w, int h, bool whole);

// Shows the window maximised and fits it to the work area of its monitor.
void MaximizeToWorkArea(QWidget* window);
// Fits the window to the work area of its monitor.
void FitToWorkArea(QWidget* window);
