#pragma once
// The surface of the remote-desktop window: the helped side's screen from the screen buffer at
// 1:1, centred while it is smaller than the surface and scrolled while it is larger, and
// "正在等待对方回应..." under the skin's waiting animation until the session runs and a first
// frame was drawn. The pointer and
// the keys become the session's input events while it runs (the input method is off here),
// the heartbeat goes every second, and the floating tool bar at the top locks itself, toggles
// full screen, switches between fluent and high-definition mode and hangs up; it wears the
// skin's face and button pictures, or plain texts where the skin has none. When the rate
// falls low in high definition the user is asked to switch to fluent mode. UI thread; the
// buffer is filled by the session's decoder, which tells the surface through FrameDrawn.

#include <QAbstractScrollArea>
#include <QImage>
#include <QMessageBox>
#include <QMovie>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <functional>
#include <optional>

#include "RemoteWire.h"
#include "ScreenBuffer.h"

class QToolButton;
class ViewerLink;

class RemoteAssistSubDlg : public QAbstractScrollArea {
 public:
  static constexpr int kHeartbeatMs = 1000;
  static constexpr int kToolBarWidth = 178;
  static constexpr int kToolBarHeight = 36;
  static constexpr int kLineStep = 60;
  // The waiting animation's place: centred across, (height - 223) / 2 from the top.
  static constexpr int kWaitingWidth = 250;
  static constexpr int kWaitingHeight = 200;

  // What the tool bar asks of the remote-desktop window.
  struct Host {
    std::function<void(bool locked)> lockChanged;
    std::function<void(bool on)> fullScreen;
    std::function<void()> hangUp;
    std::function<void(bool highDefinition)> modeChanged;
  };

  RemoteAssistSubDlg(QWidget* parent, const ScreenBuffer& screen, Host host);
  ~RemoteAssistSubDlg() override;

  // The session the input goes to (null: none); starts the heartbeat.
  void SetLink(ViewerLink* link);
  // From any thread: a rectangle was drawn into the screen buffer.
  void FrameDrawn();
  // From any thread: the rate fell low; the prompt is asked on the UI thread.
  void BandwidthLow();
  // Closes the bandwidth prompt when open.
  void ClosePrompt();
  // Forgets the session and the picture; the heartbeat stops.
  void Release();

  // Whether the session runs with a first frame drawn: only then the screen is shown and input
  // is sent.
  bool Showing() const;
  // The remote screen's point under a point of the viewport.
  QPoint RemotePoint(QPoint viewportPoint) const;
  // Where the remote screen's top left corner lies in the viewport (its centring).
  QPoint Offset() const;

  bool HighDefinition() const { return m_highDefinition; }
  void SwitchMode();
  bool ToolBarShown() const;
  void ShowToolBar(bool shown);
  bool ToolBarLocked() const { return m_locked; }
  QRect ToolBarRect() const;
  void SetFullScreen(bool on);
  bool FullScreen() const { return m_fullScreen; }
  QMessageBox* Prompt() const { return m_prompt; }
  bool HeartbeatRunning() const { return m_heartbeat.isActive(); }
  QRect WaitingRect() const;
  // Whether the skin's waiting animation runs (it does while the surface waits).
  bool WaitingAnimated() const { return m_waiting.state() == QMovie::Running; }

  static const QString kWaitingText;  // "正在等待对方回应..."

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // The waiting animation stops while the surface is hidden (its next paint starts it again).
  void hideEvent(QHideEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  bool event(QEvent* event) override;

 private:
  void Refresh();
  void UpdateScrollBars();
  void AskBandwidth();
  bool Within(QPoint remote) const;
  void Send(std::uint16_t code, QPoint remote, std::int32_t delta = 0);
  void Heartbeat();
  void PlaceToolBar();
  void UpdateToolTips();

  const ScreenBuffer& m_screen;
  Host m_host;
  ViewerLink* m_link = nullptr;
  ScreenBuffer::Picture m_picture;
  QImage m_image;  // over m_picture's pixels
  std::atomic<bool> m_refreshPosted{false};
  std::optional<QPoint> m_lastMove;
  QTimer m_heartbeat;
  bool m_highDefinition = true;
  bool m_locked = false;
  bool m_fullScreen = false;
  QWidget* m_toolBar;
  QToolButton* m_lockButton;
  QToolButton* m_fullButton;
  QToolButton* m_modeButton;
  QToolButton* m_hangUpButton;
  QMovie m_waiting;  // the skin's remote_assist_connecting.gif
  QPointer<QMessageBox> m_prompt;
};
