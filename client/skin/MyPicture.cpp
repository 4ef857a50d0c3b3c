/*
 * Shows one picture and steps through its frames on a window timer. Both loaders release the old
 * picture, fetch the bytes and hand them to Show, which decodes them and starts the timer only for
 * two or more frames. The timer moves the current frame index on, and painting draws that frame.
 */
#include "MyPicture.h"

#include <QFile>
#include <QPainter>

#include <optional>

#include "Log.h"
#include "SkinFiles.h"

CMyPicture::CMyPicture(QWidget* parent) : CWnd(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

CMyPicture::~CMyPicture() {
  Release();
}

void CMyPicture::Release() {
  if (m_bTimerRunning) KillTimer(kFrameTimer);
  m_bTimerRunning = false;
  m_frames = PictureFrames();
  m_nCurrentFrame = 0;
  m_nTicks = 0;
}

bool CMyPicture::LoadFile(const QString& path) {
  Release();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    LogError(__FILE__, __LINE__, u"file open: %s %s\r\n", path, GetLastErrorText());
    // The old frames are already gone, so a failed load must repaint too or the old picture would
    // stay on screen.
    Repaint();
    return false;
  }
  return Show(file.readAll());
}

bool CMyPicture::LoadFromPack(const QString& section, const QString& indexPath,
                              const QString& packPath) {
  Release();
  // An unreadable pack is logged there as "file open: <pack> <error>".
  const std::optional<QByteArray> bytes = ReadPackEntry(section, indexPath, packPath);
  if (!bytes) {
    Repaint();
    return false;
  }
  return Show(*bytes);
}

// Expects Release to have run: the frame index must be 0 and no timer running when new frames
// arrive.
bool CMyPicture::Show(const QByteArray& bytes) {
  m_frames = DecodePictureFrames(bytes);
  if (m_frames.images.size() > 1) {
    SetTimer(kFrameTimer, kFrameTimerMs);
    m_bTimerRunning = true;
  }
  Repaint();
  return HasImage();
}

int CMyPicture::GetImageWidth() const {
  return HasImage() ? m_frames.images.front().width() : 0;
}

int CMyPicture::GetImageHeight() const {
  return HasImage() ? m_frames.images.front().height() : 0;
}

void CMyPicture::SetDrawMode(int mode) {
  m_nDrawMode = mode;
  // Only mode 1 fills every pixel itself; in mode 2 Qt has to paint what lies behind the control
  // first.
  setAttribute(Qt::WA_OpaquePaintEvent, m_nDrawMode == 1);
  Repaint();
}

void CMyPicture::SetTargetRect(const QRect& target) {
  m_rcTarget = target;
  Repaint();
}

QRect CMyPicture::Target() const {
  return m_rcTarget.isEmpty() ? rect() : m_rcTarget;
}

void CMyPicture::Repaint() {
  if (m_nDrawMode == 2 && parentWidget()) {
    parentWidget()->update(geometry());
  } else {
    update();
  }
}

void CMyPicture::OnTimer(UINT_PTR id) {
  if (id != kFrameTimer) {
    CWnd::OnTimer(id);
    return;
  }
  if (m_frames.images.size() < 2) return;
  const int delay = m_frames.delaysMs[static_cast<std::size_t>(m_nCurrentFrame)];
  // Ticks are counted while hidden too, but the frame then stays. A 250 ms frame is due on its
  // second tick, as 250 / 100 is 2.
  if (!AdvanceFrameTick(delay, m_nTicks)) return;
  if (!isVisible()) return;
  m_nCurrentFrame = (m_nCurrentFrame + 1) % FrameCount();
  Repaint();
}

void CMyPicture::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (m_nDrawMode == 1) painter.fillRect(rect(), Qt::white);
  if (!HasImage()) return;
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(Target(), m_frames.images[static_cast<std::size_t>(m_nCurrentFrame)]);
}
