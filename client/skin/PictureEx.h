#pragma once
// A child window that shows a picture file and plays an animated GIF.
//
// A GIF with more than one frame is cut into stand-alone GIFs, one per frame, each decoded on
// its own; the frames are composed into the window's picture by their position, delay and
// disposal, on the UI thread by a timer. Any other picture, and a GIF with one frame, is
// shown still. The window takes the size of the picture.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <vector>

class CPictureEx : public QWidget {
 public:
  struct Frame {
    QImage picture;  // the decoded stand-alone GIF
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int delay = -1;  // hundredths of a second, -1 without a graphic control extension
    int disposal = 0;
  };

  explicit CPictureEx(QWidget* parent = nullptr);
  ~CPictureEx() override;

  // Reads the file and loads it; false when it cannot be read (logged) or is no picture.
  bool Load(const QString& path);
  bool LoadFromMemory(const QByteArray& bytes);
  // Starts the animation (false) or shows the still picture (true); false when nothing is
  // loaded. After Stop the animation resumes at the frame where it stopped.
  bool Draw();
  void Stop();
  void UnLoad();

  bool IsGif() const { return m_bIsGif; }
  bool IsPlaying() const { return m_bIsPlaying; }
  bool IsReady() const { return m_bReady; }
  int CurrentFrame() const { return m_nCurrFrame; }
  const std::vector<Frame>& Frames() const { return m_frames; }
  QSize PictureSize() const { return QSize(m_nWidth, m_nHeight); }
  // The composed picture that the window shows.
  const QImage& Picture() const { return m_memory; }
  QColor BackgroundColour() const { return m_clrBackground; }
  // How long the current frame stays, in ms; 0 while the animation does not run.
  int FrameIntervalMs() const { return m_timer.isActive() ? m_timer.interval() : 0; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool LoadGif(const QByteArray& bytes);
  void PrepareMemoryPicture(int width, int height);
  QRect FrameRect(const Frame& frame) const;
  // Draws the current frame and waits its delay.
  void ShowCurrentFrame();
  // Undoes what the current frame's disposal asks for.
  void DisposeCurrentFrame();
  void NextFrame();

  std::vector<Frame> m_frames;
  QImage m_still;
  bool m_bIsGif = false;
  int m_nWidth = 0;
  int m_nHeight = 0;
  QColor m_clrBackground = Qt::white;
  QImage m_memory;  // the composed picture
  QImage m_saved;   // what lies under a frame whose disposal is 3
  int m_nCurrFrame = 0;
  bool m_bReady = false;
  bool m_bIsPlaying = false;
  bool m_bDisposalPending = false;  // the current frame is drawn and not yet disposed of
  QTimer m_timer;                   // the current frame's delay
};
