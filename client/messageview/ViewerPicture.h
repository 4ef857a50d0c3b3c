#pragma once
// The picture the full-size viewer shows: read from its file (or any device), one frame
// decoded at a time and only as far into the file as that frame lies (an animation steps
// through its frames with a reader over the device, so neither the other frames nor their
// bytes wait in memory, and the first frame does not wait for the rest of the file). A plain
// GIF's first frame is decoded by a quick reader of its own (ReadGifFirstFrame), with the
// same pixels as the general reader's, which takes over at the first step. Received
// pictures are not trusted: the file's size, the size its header declares, its pixel count and
// frame count are checked before anything is decoded, and the decoder runs under an
// allocation limit. UI thread.

#include <QImage>
#include <QImageReader>
#include <QIODevice>
#include <QSize>
#include <QString>

#include <cstdint>
#include <memory>

struct ViewerPictureLimits {
  std::int64_t maxFileBytes = 64ll << 20;  // 64 MB
  int maxSide = 16384;
  std::int64_t maxPixels = 40'000'000;  // 160 MB as 32-bit pixels
  int maxFrames = 5000;
  int allocationLimitMb = 256;  // the decoder's own limit
};

class ViewerPicture {
 public:
  ViewerPicture();
  ~ViewerPicture();
  ViewerPicture(const ViewerPicture&) = delete;
  ViewerPicture& operator=(const ViewerPicture&) = delete;

  // Takes the picture's device, opened for reading (a file, or a buffer of bytes), and decodes
  // the first frame; false (and the reason in error) when it is beyond the limits or no
  // picture; the previous picture is gone either way.
  bool Load(std::unique_ptr<QIODevice> source, const ViewerPictureLimits& limits, QString& error);
  void Clear();

  bool IsLoaded() const { return !m_image.isNull(); }
  QSize Size() const { return m_size; }
  // A picture of a kind that animates, until its first step finds a single frame.
  bool IsAnimated() const { return m_animated; }
  // The frames read so far (all of them once the animation has wrapped).
  int FrameCount() const { return m_frameCount; }
  int CurrentFrame() const { return m_frame; }
  // The current frame, in a format painted without conversion.
  const QImage& Image() const { return m_image; }
  // The current frame's delay in hundredths of a second (0 when the file gives none).
  int CurrentDelay() const { return m_delay; }
  // Steps to the next frame, after the last back to the first; false when the frame cannot
  // be read (the current one stays).
  bool NextFrame();

 private:
  // A reader over the device from its start, under the allocation limit.
  void RestartReader();
  // Reads the reader's next frame into the current frame (made on the first call after a
  // first frame read without it).
  bool ReadFrame();
  // Makes frame, with its delay in milliseconds, the current frame.
  void TakeFrame(QImage frame, int delayMs);

  std::unique_ptr<QIODevice> m_source;
  std::unique_ptr<QImageReader> m_reader;
  int m_allocationLimitMb = 256;
  QImage m_image;
  QSize m_size;
  int m_frameCount = 0;
  int m_frame = 0;
  int m_delay = 0;
  bool m_animated = false;
  int m_maxFrames = 0;
};
