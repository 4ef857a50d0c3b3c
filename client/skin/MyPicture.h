#pragma once
// A picture control: shows an image file (a loose file or an entry of the skin pack) scaled
// into its target rectangle and plays multi-frame pictures on timer 1 (every 100 ms).
//
// Mode 1 (the default) paints into a buffer filled white (also without a picture) and shows
// the buffer; mode 2 paints the picture straight over whatever the parent painted.

#include <QRect>
#include <QString>

#include "PictureFrames.h"
#include "Wnd.h"

class CMyPicture : public CWnd {
 public:
  explicit CMyPicture(QWidget* parent = nullptr);
  ~CMyPicture() override;

  // Shows the picture of the file. A file that cannot be read is logged and leaves the
  // control without a picture; false then, and when the bytes are no picture.
  bool LoadFile(const QString& path);
  // Shows the picture of a pack entry: the bytes of packPath from the index's [section]
  // "start" (default 1), "offset" bytes long (default 0: nothing is read). False when the
  // control is left empty.
  bool LoadFromPack(const QString& section, const QString& indexPath, const QString& packPath);

  int GetImageWidth() const;
  int GetImageHeight() const;
  bool HasImage() const { return !m_frames.images.empty(); }
  int FrameCount() const { return static_cast<int>(m_frames.images.size()); }
  int CurrentFrame() const { return m_nCurrentFrame; }
  bool IsAnimating() const { return m_bTimerRunning; }

  // 1: buffered over white; 2: straight over the parent.
  void SetDrawMode(int mode);
  int GetDrawMode() const { return m_nDrawMode; }
  // Where the picture goes in the control; an empty rectangle means the whole control.
  void SetTargetRect(const QRect& target);

  static constexpr UINT_PTR kFrameTimer = 1;
  static constexpr UINT kFrameTimerMs = 100;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void OnTimer(UINT_PTR id) override;

 private:
  void Release();
  bool Show(const QByteArray& bytes);
  void Repaint();
  QRect Target() const;

  PictureFrames m_frames;
  int m_nCurrentFrame = 0;
  int m_nTicks = 0;
  bool m_bTimerRunning = false;
  int m_nDrawMode = 1;
  QRect m_rcTarget;
};
