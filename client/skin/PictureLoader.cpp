#include "PictureLoader.h"

#include <QFile>
#include <QImageReader>

bool PictureWithinLimits(QSize size, int frameCount, const PictureLimits& limits) {
  if (!size.isValid() || size.isEmpty()) return false;
  if (size.width() > limits.maxSide || size.height() > limits.maxSide) return false;
  if (std::int64_t(size.width()) * size.height() > limits.maxPixels) return false;
  return frameCount >= 1 && frameCount <= limits.maxFrames;
}

namespace {

// Checks the declared size and frame count; decodes the first frame when asked, scaled to fit
// when the fit is valid and smaller.
LoadedPicture ReadWithin(QIODevice& device, const PictureLimits& limits, bool decode,
                         QSize fit = {}) {
  LoadedPicture result;
  QImageReader reader(&device);
  reader.setAutoTransform(true);
  // Qt's own bound, in megabytes, as a second guard behind the size check.
  reader.setAllocationLimit(int(limits.maxPixels * 4 / (1024 * 1024)) + 1);
  if (!reader.canRead()) {
    result.error = QStringLiteral("not a picture");
    return result;
  }
  result.size = reader.size();
  // A picture turned by its own metadata is shown turned.
  if (reader.transformation() & QImageIOHandler::TransformationRotate90) result.size.transpose();
  // A format that counts its frames reports a number; one that cannot (or a still picture)
  // reports 0 or 1.
  const int count = reader.supportsAnimation() ? reader.imageCount() : 1;
  result.frameCount = std::max(count, 1);
  if (!PictureWithinLimits(result.size, result.frameCount, limits)) {
    result.error = QStringLiteral("picture of %1 x %2 in %3 frames is over the limits")
                       .arg(result.size.width())
                       .arg(result.size.height())
                       .arg(result.frameCount);
    return result;
  }
  result.animated = reader.supportsAnimation() && result.frameCount > 1;
  if (!decode) return result;
  if (fit.isValid() && !fit.isEmpty() &&
      (result.size.width() > fit.width() || result.size.height() > fit.height())) {
    QSize scaled = result.size.scaled(fit, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    // The reader scales before it turns the picture by its metadata.
    if (reader.transformation() & QImageIOHandler::TransformationRotate90) scaled.transpose();
    reader.setScaledSize(scaled);
  }
  QImage frame;
  if (!reader.read(&frame) || frame.isNull()) {
    result.error = reader.errorString();
    if (result.error.isEmpty()) result.error = QStringLiteral("picture not decoded");
    return result;
  }
  // A decoder may produce more than its header promised; such a frame is refused too.
  if (!PictureWithinLimits(frame.size(), result.frameCount, limits)) {
    result.error = QStringLiteral("decoded frame is over the limits");
    return result;
  }
  result.firstFrame = std::move(frame);
  return result;
}

LoadedPicture ReadFile(const QString& path, const PictureLimits& limits, bool decode,
                       QSize fit = {}) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    LoadedPicture result;
    result.error = file.errorString();
    return result;
  }
  return ReadWithin(file, limits, decode, fit);
}

}  // namespace

LoadedPicture ReadBoundedPicture(QIODevice& device, const PictureLimits& limits) {
  return ReadWithin(device, limits, true);
}

LoadedPicture ProbeBoundedPicture(const QString& path, const PictureLimits& limits) {
  return ReadFile(path, limits, false);
}

LoadedPicture LoadBoundedPicture(const QString& path, const PictureLimits& limits, QSize fit) {
  return ReadFile(path, limits, true, fit);
}
