#pragma once
// What the drawing editor makes of its drawing area, apart from the window: the rendered
// picture (a frame of the picture in its frame rectangle with the visible strokes over it, on
// white), the file encoded by its extension, and the animated GIF written frame by frame on
// a worker from a snapshot that shares nothing with the window.

#include <QImage>
#include <QRect>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "HStroke.h"

// The part at save (window coordinates) of the drawing: the picture scaled into frame, then
// every stroke that is not hidden. A null image when save is empty.
QImage RenderDrawing(const QImage& picture, const QRect& frame,
                     const std::vector<std::unique_ptr<HStroke>>& strokes, const QRect& save);

// Writes the image in the format its extension names (png, jpg or jpeg, gif, bmp; any other
// extension gives BMP). False when it could not be written.
bool SaveImageByExtension(const QImage& image, const QString& path);

// Everything the GIF worker needs: the picture's frames and delays (hundredths of a second),
// copies of the strokes, the frame and save rectangles and the file.
struct GifExportJob {
  std::vector<QImage> frames;
  std::vector<int> delays;
  std::vector<std::unique_ptr<HStroke>> strokes;
  QRect frame;
  QRect save;
  QString path;
};

// Renders and writes every frame; progress gets 100 x i / n after frame i. Stops when cancel
// is set. True when the whole file was written; otherwise no file of it is left.
bool RunGifExport(GifExportJob& job, const std::function<void(int)>& progress,
                  const std::atomic<bool>& cancel);

// The encoder: the frames (same size) with their delays as a looping animated GIF.
bool WriteGifFrames(const QString& path, const std::vector<QImage>& frames,
                    const std::vector<int>& delays, const std::function<void(int)>& progress,
                    const std::atomic<bool>& cancel);
