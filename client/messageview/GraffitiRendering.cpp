/*
 * Turns the drawing into pixels and files. RenderDrawing paints one picture frame and the visible
 * strokes; RunGifExport calls it for each frame of a job and hands the results to WriteGifFrames,
 * which SaveImageByExtension also uses for a one-frame GIF. Other formats go through QImage::save.
 */
#include "GraffitiRendering.h"

#include <QFileInfo>
#include <QPainter>

#include "GifWriter.h"
#include "Log.h"

QImage RenderDrawing(const QImage& picture, const QRect& frame,
                     const std::vector<std::unique_ptr<HStroke>>& strokes, const QRect& save) {
  if (save.width() <= 0 || save.height() <= 0) return {};
  QImage image(save.size(), QImage::Format_RGB32);
  // A QImage made from a size starts with undefined pixels, so the fill is needed wherever neither
  // picture nor strokes cover it.
  image.fill(Qt::white);
  QPainter dc(&image);
  // Moves window coordinates to the image: with save at (2, 82), the point (52, 182) lands on
  // pixel (50, 100).
  dc.translate(-save.topLeft());
  if (!picture.isNull() && frame.width() > 0 && frame.height() > 0) {
    dc.setRenderHint(QPainter::SmoothPixmapTransform, true);
    dc.drawImage(frame, picture);
  }
  for (const auto& stroke : strokes)
    if (!stroke->m_bHidden) stroke->Draw(&dc);
  return image;
}

bool SaveImageByExtension(const QImage& image, const QString& path) {
  if (image.isNull()) return false;
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == u"gif") {
    const std::atomic<bool> never{false};
    return WriteGifFrames(path, {image}, {0}, {}, never);
  }
  const char* format = "BMP";
  if (suffix == u"png") format = "PNG";
  if (suffix == u"jpg" || suffix == u"jpeg") format = "JPEG";
  if (image.save(path, format)) return true;
  LogError(__FILE__, __LINE__, u"save picture: %s\r\n", path);
  return false;
}

bool RunGifExport(GifExportJob& job, const std::function<void(int)>& progress,
                  const std::atomic<bool>& cancel) {
  // All frames are rendered before encoding begins, so a cancel noticed here or an empty save
  // rectangle ends the job before WriteGifFrames is called.
  std::vector<QImage> rendered;
  rendered.reserve(job.frames.size());
  for (const QImage& frame : job.frames) {
    if (cancel) return false;
    rendered.push_back(RenderDrawing(frame, job.frame, job.strokes, job.save));
    if (rendered.back().isNull()) return false;
  }
  if (rendered.empty()) return false;
  return WriteGifFrames(job.path, rendered, job.delays, progress, cancel);
}

bool WriteGifFrames(const QString& path, const std::vector<QImage>& frames,
                    const std::vector<int>& delays, const std::function<void(int)>& progress,
                    const std::atomic<bool>& cancel) {
  if (cancel) return false;
  std::vector<GifAnimationFrame> animation;
  animation.reserve(frames.size());
  // Frames beyond the end of delays get a delay of 0.
  for (std::size_t i = 0; i < frames.size(); ++i)
    animation.push_back({frames[i], i < delays.size() ? delays[i] : 0});
  return SaveGifAnimation(path, animation, progress).saved;
}
