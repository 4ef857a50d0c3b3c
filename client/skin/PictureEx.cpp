/*
 * Loads a picture and composes it into m_memory, the image that paintEvent copies to the window.
 * Loading keeps either one still image or a list of GIF frames and then prepares m_memory; nothing
 * is drawn into it until Draw is called. For an animation, Draw shows the current frame and starts
 * a one-shot timer, whose timeout disposes of that frame, moves to the next and shows it. All of
 * this shares m_nCurrFrame, m_saved and m_bDisposalPending, so a shown frame must be disposed of
 * before the index moves.
 */
#include "PictureEx.h"

#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <limits>

#include "FileCook.h"
#include "GifBlocks.h"
#include "Log.h"
#include "PictureDecode.h"

namespace {

GifBytes BytesOf(const QByteArray& bytes) {
  return GifBytes(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                  static_cast<std::size_t>(bytes.size()));
}

}  // namespace

CPictureEx::CPictureEx(QWidget* parent) : QWidget(parent) {
  // Single shot, because frames differ in delay: ShowCurrentFrame starts it anew for each one.
  m_timer.setSingleShot(true);
  m_timer.setTimerType(Qt::PreciseTimer);
  connect(&m_timer, &QTimer::timeout, this, [this] { NextFrame(); });
}

CPictureEx::~CPictureEx() {
  UnLoad();
}

// A file that cannot be read leaves the earlier picture in place, since only LoadFromMemory
// unloads it.
bool CPictureEx::Load(const QString& path) {
  CFileCook file{QString()};
  if (!file.Open(path, CFileCook::modeRead | CFileCook::typeBinary)) {
    LogError(__FILE__, __LINE__, u"file open: %s %s\r\n", path, GetLastErrorText());
    return false;
  }
  const std::int64_t length = file.GetLength();
  if (length < 0 || length > std::numeric_limits<UINT>::max()) return false;
  QByteArray bytes(static_cast<qsizetype>(length), Qt::Uninitialized);
  if (file.Read(bytes.data(), static_cast<UINT>(length)) != static_cast<UINT>(length)) {
    return false;
  }
  return LoadFromMemory(bytes);
}

bool CPictureEx::LoadFromMemory(const QByteArray& bytes) {
  UnLoad();
  if (!IsGifData(BytesOf(bytes))) {
    m_still = DecodePicture(bytes);
    if (m_still.isNull()) return false;
    PrepareMemoryPicture(m_still.width(), m_still.height());
    return true;
  }
  m_bIsGif = true;
  return LoadGif(bytes);
}

bool CPictureEx::LoadGif(const QByteArray& bytes) {
  const GifBytes data = BytesOf(bytes);
  GifScreen screen;
  ReadGifScreen(data, screen);
  // The composed picture is as large as the logical screen: refuse what the image readers
  // would refuse to allocate.
  const qint64 limit = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
  // The 64-bit product cannot overflow as an int would. A limit of 0 means Qt sets none; at 256 MB
  // a screen of 8192 x 8192 needs exactly the limit and passes.
  if (limit > 0 && qint64(screen.width) * screen.height * 4 > limit) return false;
  const int count = CountGifFrames(data);
  if (count == 0) return false;
  if (count == 1) {
    m_still = DecodePicture(bytes);
    if (m_still.isNull()) return false;
    // The window takes the size of the logical screen, not of the decoded image; Draw scales the
    // image to it.
    PrepareMemoryPicture(screen.width, screen.height);
    return true;
  }
  for (GifFrameCut& cut : CutGifFrames(data)) {
    Frame frame;
    frame.picture = QImage::fromData(cut.gif, "GIF");
    if (frame.picture.isNull()) continue;  // a frame the decoder refuses is left out
    // A decoder may give the whole logical screen with the frame in place: keep the frame.
    const QRect area(cut.left, cut.top, cut.width, cut.height);
    if (frame.picture.size() != area.size()) frame.picture = frame.picture.copy(area);
    frame.left = cut.left;
    frame.top = cut.top;
    frame.width = cut.width;
    frame.height = cut.height;
    frame.delay = cut.delay;
    frame.disposal = cut.disposal;
    m_frames.push_back(std::move(frame));
  }
  if (m_frames.empty()) return false;
  PrepareMemoryPicture(screen.width, screen.height);
  return true;
}

void CPictureEx::PrepareMemoryPicture(int width, int height) {
  m_nWidth = width;
  m_nHeight = height;
  resize(width, height);
  // At least 1 x 1, because an image with a zero side would be null and could not be painted on.
  m_memory = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
  m_clrBackground = palette().color(QPalette::Button);
  m_memory.fill(palette().color(QPalette::Window));
  m_bReady = true;
}

bool CPictureEx::Draw() {
  if (!m_bReady) return false;
  if (m_bIsGif && m_frames.size() >= 2) {
    // A second call while playing must not draw the frame again or restart its delay.
    if (m_bIsPlaying) return false;
    m_bIsPlaying = true;
    // After Stop the current frame is still in m_memory. It is undone before being drawn again;
    // otherwise a frame with disposal 3 would save itself as its own background.
    if (m_bDisposalPending) DisposeCurrentFrame();
    ShowCurrentFrame();
    return false;
  }
  QPainter painter(&m_memory);
  painter.drawImage(QRect(0, 0, m_nWidth, m_nHeight), m_still);
  painter.end();
  update();
  return true;
}

void CPictureEx::Stop() {
  m_bIsPlaying = false;
  m_timer.stop();
}

void CPictureEx::UnLoad() {
  // The timer stops before the frames go, since a late timeout would index an empty list.
  Stop();
  m_frames.clear();
  m_still = QImage();
  m_memory = QImage();
  m_saved = QImage();
  m_bIsGif = false;
  m_nWidth = 0;
  m_nHeight = 0;
  m_nCurrFrame = 0;
  m_bDisposalPending = false;
  m_bReady = false;
  m_clrBackground = Qt::white;
}

QRect CPictureEx::FrameRect(const Frame& frame) const {
  return QRect(frame.left, frame.top, frame.width, frame.height);
}

void CPictureEx::ShowCurrentFrame() {
  const Frame& frame = m_frames[static_cast<std::size_t>(m_nCurrFrame)];
  const QRect target = FrameRect(frame);
  // Saved before the frame is drawn, while the area still holds what lies beneath it.
  if (frame.disposal == 3) m_saved = m_memory.copy(target);
  QPainter painter(&m_memory);
  painter.drawImage(target.topLeft(), frame.picture);
  painter.end();
  m_bDisposalPending = true;
  update();
  m_timer.start(GifFrameDelayMs(frame.delay));
}

// Disposal 2 fills the frame's area with the background colour and 3 puts the saved area back;
// with other values the frame stays as the base for the next one.
void CPictureEx::DisposeCurrentFrame() {
  const Frame& frame = m_frames[static_cast<std::size_t>(m_nCurrFrame)];
  QPainter painter(&m_memory);
  if (frame.disposal == 2) {
    painter.fillRect(FrameRect(frame), m_clrBackground);
  } else if (frame.disposal == 3 && !m_saved.isNull()) {
    painter.drawImage(frame.left, frame.top, m_saved);
    m_saved = QImage();
  }
  m_bDisposalPending = false;
}

void CPictureEx::NextFrame() {
  DisposeCurrentFrame();
  // With three frames the index goes from 2 to 3 and so back to 0.
  if (++m_nCurrFrame >= static_cast<int>(m_frames.size())) {
    // Every pass starts on a clear picture.
    m_nCurrFrame = 0;
    m_memory.fill(m_clrBackground);
  }
  ShowCurrentFrame();
}

void CPictureEx::paintEvent(QPaintEvent*) {
  if (m_memory.isNull()) return;
  QPainter painter(this);
  painter.drawImage(QRect(0, 0, m_nWidth, m_nHeight), m_memory, QRect(0, 0, m_nWidth, m_nHeight));
}
