#pragma once
// Writing an animated GIF: each frame is reduced to at most 256 colours by the octree
// quantiser and written with its own colour table and delay; the file loops forever.
// Pure computation and sequential writes: any thread may use it, one writer per thread.

#include <QImage>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <vector>

class QIODevice;

// Time spent in the two stages, summed over the frames written.
struct GifTimings {
  std::chrono::nanoseconds quantize{0};  // colour reduction and index arrays
  std::chrono::nanoseconds lzw{0};       // LZW coding and the frame's blocks
};

class CGifWriter {
 public:
  // Bytes go to device, which the caller keeps open for writing until Finish.
  explicit CGifWriter(QIODevice& device);

  // Reduces and writes one frame with its delay in hundredths of a second; the first frame
  // also writes the header, with its size as the logical screen. Returns false with
  // errorString() set when the picture cannot be reduced (null, or a side above 65,535), its
  // size differs from the first frame's, or the device takes fewer bytes; after a failure
  // every call fails.
  bool AddFrame(const QImage& image, int delay);
  // Writes the trailer 0x3B. False when no frame was written or a write failed.
  bool Finish();

  const QString& errorString() const { return m_error; }
  int frameCount() const { return m_frames; }
  const GifTimings& timings() const { return m_timings; }

 private:
  bool Write(const QByteArray& bytes);
  bool Fail(const QString& error);

  QIODevice& m_device;
  int m_frames = 0;
  int m_width = 0;
  int m_height = 0;
  bool m_finished = false;
  QString m_error;
  GifTimings m_timings;
};

struct GifAnimationFrame {
  QImage image;
  int delay = 0;  // hundredths of a second
};

struct GifSaveResult {
  bool saved = false;
  QString error;  // empty when saved
  GifTimings timings;
};

// Writes the frames as an animated GIF file at path. The file appears (replacing one there)
// only when every frame and the trailer are written; on failure nothing is left and the
// error is logged. progress, when given, receives 100 × i / n after frame i of n and 100
// at the end. A cancel flag, when given, is read before each frame: once set, the save stops
// as a failure.
GifSaveResult SaveGifAnimation(const QString& path, const std::vector<GifAnimationFrame>& frames,
                               const std::function<void(int percent)>& progress = {},
                               const std::atomic<bool>* cancel = nullptr);
