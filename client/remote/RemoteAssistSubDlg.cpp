/*
 * Shows the peer's screen and turns the user's mouse and keys into input events for the link. A
 * drawn frame comes in through FrameDrawn, which queues Refresh on the UI thread; Refresh takes a
 * snapshot of the screen buffer and paintEvent draws it, or the waiting page while there is
 * nothing to show. Pointer positions go the opposite way through RemotePoint. The link is
 * borrowed, so the owner must call Release before destroying it. Full screen, lock and hang-up are
 * passed to the host's callbacks.
 */
#include "RemoteAssistSubDlg.h"

#include <QIcon>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>

#include "AppPaths.h"
#include "SkinFiles.h"
#include "ViewerKeys.h"
#include "ViewerLink.h"

using namespace RemoteWire;

const QString RemoteAssistSubDlg::kWaitingText = QStringLiteral("正在等待对方回应...");

namespace {

// The link state in which input is sent; in other states the mouse and key handlers pass the event
// to the base class.
constexpr int kRunning = 3;
constexpr std::uint8_t kEscapeKey = 0x1B;

// The tool bar's face: the skin's picture, or the band colour where the skin has none.
class ToolBarFace final : public QWidget {
 public:
  explicit ToolBarFace(QWidget* parent)
      : QWidget(parent), m_face(AppPaths::ProgramPath(QStringLiteral("skin/remote_toolkit.png"))) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    if (m_face.isNull())
      painter.fillRect(rect(), QColor(86, 153, 196));
    else
      painter.drawImage(rect(), m_face);
  }

 private:
  const QImage m_face;
};

// A tool-bar button at x, with its four looks (normal, hot, pressed, disabled) side by side
// in the row of the skin's button strip that starts at top, when the skin has the strip; else
// its text shows.
QToolButton* ToolButton(QWidget* bar, const QString& text, int x, int width, int top,
                        const QImage& strip, std::function<void()> click) {
  auto* button = new QToolButton(bar);
  button->setText(text);
  button->setGeometry(x, 5, width, 27);
  // Without this a click on the bar would take the keyboard away from the surface.
  button->setFocusPolicy(Qt::NoFocus);
  // The whole row has to lie within the strip: the hang-up button, 57 wide at row 81, needs at
  // least 228 by 108. A missing strip has size 0 and leaves the text.
  if (strip.width() >= 4 * width && strip.height() >= top + 27) {
    QIcon looks;
    looks.addPixmap(QPixmap::fromImage(strip.copy(0, top, width, 27)), QIcon::Normal);
    looks.addPixmap(QPixmap::fromImage(strip.copy(width, top, width, 27)), QIcon::Active);
    looks.addPixmap(QPixmap::fromImage(strip.copy(3 * width, top, width, 27)), QIcon::Disabled);
    button->setIcon(looks);
    button->setIconSize(QSize(width, 27));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setAutoRaise(true);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; }"));
  }
  QObject::connect(button, &QToolButton::clicked, bar, [run = std::move(click)] { run(); });
  return button;
}

// Keys Windows gives as system keys (Alt held, or F10), which never reach the helped side.
bool SystemKey(const QKeyEvent& event) {
  return event.key() == Qt::Key_Alt || event.key() == Qt::Key_F10 ||
         event.modifiers().testFlag(Qt::AltModifier);
}

}  // namespace

RemoteAssistSubDlg::RemoteAssistSubDlg(QWidget* parent, const ScreenBuffer& screen, Host host)
    : QAbstractScrollArea(parent),
      m_screen(screen),
      m_host(std::move(host)),
      m_toolBar(new ToolBarFace(this)),
      m_waiting(AppPaths::ProgramPath(QStringLiteral("skin/remote_assist_connecting.gif"))) {
  setAttribute(Qt::WA_InputMethodEnabled, false);
  viewport()->setAttribute(Qt::WA_InputMethodEnabled, false);
  // Without tracking, moves arrive only while a button is held, and the peer's pointer would not
  // follow.
  viewport()->setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setFrameShape(QFrame::NoFrame);
  horizontalScrollBar()->setSingleStep(kLineStep);
  verticalScrollBar()->setSingleStep(kLineStep);
  m_toolBar->resize(kToolBarWidth, kToolBarHeight);
  const QImage strip = LoadImageFromPack(QStringLiteral("remote_assist_toolkit_btn.png"),
                                         g_strSkinIndexPath, g_strSkinDataPath);
  m_lockButton = ToolButton(m_toolBar, QStringLiteral("锁"), 8, 27, 0, strip, [this] {
    // The flag flips first, so that the tool tip and the host both see the new state.
    m_locked = !m_locked;
    UpdateToolTips();
    if (m_host.lockChanged) m_host.lockChanged(m_locked);
  });
  m_fullButton = ToolButton(m_toolBar, QStringLiteral("全"), 43, 27, 27, strip, [this] {
    // m_fullScreen is not changed here: the host switches the window and reports the result
    // through SetFullScreen.
    if (m_host.fullScreen) m_host.fullScreen(!m_fullScreen);
  });
  m_modeButton = ToolButton(m_toolBar, QString(), 78, 27, 54, strip, [this] { SwitchMode(); });
  m_hangUpButton = ToolButton(m_toolBar, QStringLiteral("挂断"), 113, 57, 81, strip, [this] {
    if (m_host.hangUp) m_host.hangUp();
  });
  // The waiting animation repaints its own place while it runs (only while nothing is shown).
  m_waiting.setCacheMode(QMovie::CacheAll);
  QObject::connect(&m_waiting, &QMovie::frameChanged, this,
                   [this](int) { viewport()->update(WaitingRect()); });
  // The mode can be switched once Refresh has a picture.
  m_modeButton->setEnabled(false);
  UpdateToolTips();
  m_toolBar->hide();
  QObject::connect(&m_heartbeat, &QTimer::timeout, this, [this] { Heartbeat(); });
}

// The prompt's parent is the top-level window, not this widget, so it would otherwise stay open
// after the surface is gone.
RemoteAssistSubDlg::~RemoteAssistSubDlg() {
  ClosePrompt();
}

// Takes a link without owning it; null detaches the surface and stops the heartbeat. Forgetting
// the last move lets the first move of a new session go out even at the same point.
void RemoteAssistSubDlg::SetLink(ViewerLink* link) {
  m_link = link;
  m_lastMove.reset();
  if (m_link)
    m_heartbeat.start(kHeartbeatMs);
  else
    m_heartbeat.stop();
  viewport()->update();
}

void RemoteAssistSubDlg::Release() {
  SetLink(nullptr);
  // The image uses the pixels held by m_picture, so it is dropped before they are.
  m_image = QImage();
  m_picture = {};
  UpdateScrollBars();
}

// May be called from a session thread. While one refresh is queued further calls do nothing, so
// five frames drawn before the UI thread gets to run cost one snapshot.
void RemoteAssistSubDlg::FrameDrawn() {
  if (m_refreshPosted.exchange(true)) return;
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Cleared before the snapshot: a frame drawn during Refresh then queues another one
        // instead of being missed.
        m_refreshPosted = false;
        Refresh();
      },
      Qt::QueuedConnection);
}

void RemoteAssistSubDlg::BandwidthLow() {
  // Message boxes belong to the UI thread, so the question is queued to it.
  QMetaObject::invokeMethod(
      this, [this] { AskBandwidth(); }, Qt::QueuedConnection);
}

void RemoteAssistSubDlg::Refresh() {
  // A refresh queued before Release can still run after it, and is dropped here.
  if (!m_link) return;
  m_picture = m_screen.Snapshot();
  // This QImage does not copy: it reads m_picture's pixels, which must stay unchanged as long as
  // the image is in use. The row length is given because the rows have no padding: at a width of
  // 1366 a row is 4098 bytes, while QImage would by default expect 4100.
  m_image = m_picture.width > 0 && m_picture.height > 0
                ? QImage(m_picture.pixels.data(), m_picture.width, m_picture.height,
                         m_picture.width * 3, QImage::Format_BGR888)
                : QImage();
  m_modeButton->setEnabled(!m_image.isNull());
  UpdateScrollBars();
  viewport()->update();
}

// Also false once the link is closed, although the last picture is still held; paintEvent then
// goes back to the waiting page.
bool RemoteAssistSubDlg::Showing() const {
  return m_link && !m_link->Closed() && m_link->State() != 0 && m_link->State() != 1 &&
         m_link->FirstFrameDrawn() && !m_image.isNull();
}

// Centres a picture smaller than the viewport: 800 in 1000 starts at 100. On an axis where the
// picture is larger the offset is 0 and the scroll bar takes over.
QPoint RemoteAssistSubDlg::Offset() const {
  const QSize area = viewport()->size();
  return QPoint(area.width() > m_image.width() ? (area.width() - m_image.width()) / 2 : 0,
                area.height() > m_image.height() ? (area.height() - m_image.height()) / 2 : 0);
}

// The reverse of the position used in paintEvent. With a picture of 800 in a viewport of 1000, x
// 150 is remote x 50; with a picture of 1600 scrolled by 200, it is 350.
QPoint RemoteAssistSubDlg::RemotePoint(QPoint viewportPoint) const {
  return viewportPoint + QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()) -
         Offset();
}

// The range is the part that does not fit: 1600 in 1000 scrolls from 0 to 600. Without a picture
// the content counts as the viewport's size, which leaves nothing to scroll.
void RemoteAssistSubDlg::UpdateScrollBars() {
  const QSize area = viewport()->size();
  const QSize content = m_image.isNull() ? area : m_image.size();
  horizontalScrollBar()->setPageStep(area.width());
  verticalScrollBar()->setPageStep(area.height());
  horizontalScrollBar()->setRange(0, std::max(0, content.width() - area.width()));
  verticalScrollBar()->setRange(0, std::max(0, content.height() - area.height()));
}

void RemoteAssistSubDlg::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
  PlaceToolBar();
}

void RemoteAssistSubDlg::hideEvent(QHideEvent* event) {
  // A hidden surface needs no animation; the next paint of the waiting page starts it again.
  m_waiting.stop();
  QAbstractScrollArea::hideEvent(event);
}

void RemoteAssistSubDlg::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  const QRect area = viewport()->rect();
  if (Showing()) {
    // Painting itself starts and stops the animation, so it follows Showing() without a state of
    // its own.
    if (m_waiting.state() == QMovie::Running) m_waiting.stop();
    painter.fillRect(area, Qt::black);
    const QPoint at =
        Offset() - QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    painter.drawImage(at, m_image);
    return;
  }
  painter.fillRect(area, Qt::white);
  if (m_waiting.isValid()) {
    if (m_waiting.state() != QMovie::Running) m_waiting.start();
    const QImage frame = m_waiting.currentImage();
    // A frame of another size than the waiting place is centred in it.
    painter.drawImage(WaitingRect().topLeft() + QPoint((kWaitingWidth - frame.width()) / 2,
                                                       (kWaitingHeight - frame.height()) / 2),
                      frame);
  }
  // Animation and text form a block 223 high, centred in the viewport; the text takes its last 13
  // pixels, from 210 on. A viewport 423 high puts the text at 310.
  const int top = (area.height() - 223) / 2 + 210;
  painter.setPen(QColor(43, 43, 41));
  painter.drawText(QRect(0, top, area.width(), 13), Qt::AlignCenter | Qt::TextSingleLine,
                   kWaitingText);
}

bool RemoteAssistSubDlg::Within(QPoint remote) const {
  return remote.x() >= 0 && remote.x() <= m_image.width() && remote.y() >= 0 &&
         remote.y() <= m_image.height();
}

// Callers check m_link first; it is used here without a test.
void RemoteAssistSubDlg::Send(std::uint16_t code, QPoint remote, std::int32_t delta) {
  m_link->SendInput(InputEvent{code, remote.x(), remote.y(), delta});
}

void RemoteAssistSubDlg::mousePressEvent(QMouseEvent* event) {
  if (!m_link || m_link->State() != kRunning) return QAbstractScrollArea::mousePressEvent(event);
  // Keys go to the peer only while this widget has the focus, so a press takes it, even in the
  // margin around the picture.
  setFocus(Qt::MouseFocusReason);
  const QPoint remote = RemotePoint(event->position().toPoint());
  if (!Within(remote)) return;
  if (event->button() == Qt::LeftButton) Send(kLeftDown, remote);
  if (event->button() == Qt::RightButton) Send(kRightDown, remote);
  if (event->button() == Qt::MiddleButton) Send(kMiddleDown, remote);
}

void RemoteAssistSubDlg::mouseReleaseEvent(QMouseEvent* event) {
  if (!m_link || m_link->State() != kRunning) return QAbstractScrollArea::mouseReleaseEvent(event);
  const QPoint remote = RemotePoint(event->position().toPoint());
  // A button let go outside the screen still lets it go there.
  if (event->button() == Qt::LeftButton) Send(kLeftUp, remote);
  if (event->button() == Qt::RightButton && Within(remote)) Send(kRightUp, remote);
  // The point is brought back to the picture's edge: let go at 850 over a picture 800 wide, it is
  // sent as 800.
  if (event->button() == Qt::MiddleButton)
    Send(kMiddleUp, QPoint(std::clamp(remote.x(), 0, m_image.width()),
                           std::clamp(remote.y(), 0, m_image.height())));
}

// Qt reports a double click as press, release, double click, release, so this event stands in
// place of the second press. The middle button sends a plain press here, which the following
// release completes.
void RemoteAssistSubDlg::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!m_link || m_link->State() != kRunning)
    return QAbstractScrollArea::mouseDoubleClickEvent(event);
  const QPoint remote = RemotePoint(event->position().toPoint());
  if (!Within(remote)) return;
  if (event->button() == Qt::LeftButton) Send(kLeftDouble, remote);
  if (event->button() == Qt::RightButton) Send(kRightDouble, remote);
  if (event->button() == Qt::MiddleButton) Send(kMiddleDown, remote);
}

void RemoteAssistSubDlg::mouseMoveEvent(QMouseEvent* event) {
  if (!m_link || m_link->State() != kRunning) return QAbstractScrollArea::mouseMoveEvent(event);
  const QPoint remote = RemotePoint(event->position().toPoint());
  // A move within the same remote pixel is not sent again. Leaving the picture keeps the last
  // point, so coming back to exactly that point sends nothing either.
  if (!Within(remote) || m_lastMove == remote) return;
  m_lastMove = remote;
  Send(kMouseMove, remote);
}

void RemoteAssistSubDlg::wheelEvent(QWheelEvent* event) {
  if (!m_link || m_link->State() != kRunning) return QAbstractScrollArea::wheelEvent(event);
  const QPoint remote = RemotePoint(event->position().toPoint());
  if (!Within(remote)) return;
  // Qt counts 120 for one notch of a common wheel, the same unit as the desktop's wheel delta, so
  // the value is passed on unscaled. Horizontal scrolling is not sent.
  Send(kWheel, remote, static_cast<std::int16_t>(event->angleDelta().y()));
}

void RemoteAssistSubDlg::keyPressEvent(QKeyEvent* event) {
  if (!m_link || m_link->State() != kRunning) return QAbstractScrollArea::keyPressEvent(event);
  // Escape leaves full screen here, and its press is not sent to the peer.
  if (event->key() == Qt::Key_Escape) {
    if (m_fullScreen && m_host.fullScreen) m_host.fullScreen(false);
    return;
  }
  if (SystemKey(*event)) return;
  // A key without a virtual-key code gives 0 and is not sent. The code travels in the event's x
  // field, where ApplyInputEvent reads it.
  if (const std::uint8_t key =
          VirtualKeyOfKey(event->key(), event->modifiers(), event->nativeScanCode()))
    m_link->SendInput(InputEvent{kKeyDown, key, 0, 0});
}

void RemoteAssistSubDlg::keyReleaseEvent(QKeyEvent* event) {
  if (!m_link || m_link->State() != kRunning) return QAbstractScrollArea::keyReleaseEvent(event);
  // A held key repeats its presses alone, as the helped side's keyboard would.
  if (event->isAutoRepeat() || SystemKey(*event)) return;
  const std::uint8_t key =
      VirtualKeyOfKey(event->key(), event->modifiers(), event->nativeScanCode());
  if (key == 0) return;
  if (key == kEscapeKey && event->modifiers().testFlag(Qt::ShiftModifier)) return;
  m_link->SendInput(InputEvent{kKeyUp, key, 0, 0});
}

bool RemoteAssistSubDlg::focusNextPrevChild(bool) {
  // Tab goes to the helped side.
  return false;
}

bool RemoteAssistSubDlg::event(QEvent* event) {
  // While input goes to the helped side, no shortcut of the program takes a key.
  if (event->type() == QEvent::ShortcutOverride && m_link && m_link->State() == kRunning) {
    // Accepting the override makes Qt deliver the key as an ordinary press, which then reaches
    // keyPressEvent.
    event->accept();
    return true;
  }
  return QAbstractScrollArea::event(event);
}

// In state 0 the timer keeps running and tries again at the next tick. A closed link or a failed
// send stops it until SetLink is called with a link again.
void RemoteAssistSubDlg::Heartbeat() {
  if (!m_link || m_link->Closed()) {
    m_heartbeat.stop();
    return;
  }
  // Nothing to beat for before the relay answered.
  if (m_link->State() == 0) return;
  if (!m_link->SendHeartbeat()) m_heartbeat.stop();
}

// Used by the mode button and by a Yes to the bandwidth question; the link and the host both get
// the new mode.
void RemoteAssistSubDlg::SwitchMode() {
  m_highDefinition = !m_highDefinition;
  UpdateToolTips();
  if (m_link) m_link->SetHighDefinition(m_highDefinition);
  if (m_host.modeChanged) m_host.modeChanged(m_highDefinition);
}

void RemoteAssistSubDlg::AskBandwidth() {
  ClosePrompt();
  // The link may have been released between the queued call and this one, in which case the text
  // names no rate. A rate of 12.5 shows as 12.50.
  const QString text = m_link
                           ? QStringLiteral("检测到您当前的网络不佳，是否切换到顺畅模式？(%1KB/S)")
                                 .arg(m_link->Rate(), 0, 'f', 2)
                           : QStringLiteral("检测到您当前的网络不佳，是否切换到顺畅模式？");
  auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("远程协助"), text,
                              QMessageBox::Yes | QMessageBox::No, window());
  box->setAttribute(Qt::WA_DeleteOnClose);
  m_prompt = box;
  QObject::connect(box, &QMessageBox::finished, this, [this](int result) {
    // The mode may have changed while the question was open. SwitchMode only toggles, so without
    // this test a Yes could turn high definition on.
    if (result == QMessageBox::Yes && m_highDefinition) SwitchMode();
  });
  box->open();
}

void RemoteAssistSubDlg::ClosePrompt() {
  if (m_prompt) m_prompt->close();
  m_prompt = nullptr;
}

// Given in this widget's coordinates and valid while the bar is hidden too; FollowPointer maps it
// to the screen for its pointer test.
QRect RemoteAssistSubDlg::ToolBarRect() const {
  return QRect((width() - kToolBarWidth) / 2, 0, kToolBarWidth, kToolBarHeight);
}

QRect RemoteAssistSubDlg::WaitingRect() const {
  const QSize area = viewport()->size();
  return QRect((area.width() - kWaitingWidth) / 2, (area.height() - 223) / 2, kWaitingWidth,
               kWaitingHeight);
}

void RemoteAssistSubDlg::PlaceToolBar() {
  m_toolBar->setGeometry(ToolBarRect());
  // The bar is a sibling of the viewport and must lie above it to be seen.
  m_toolBar->raise();
}

bool RemoteAssistSubDlg::ToolBarShown() const {
  return m_toolBar->isVisible();
}

void RemoteAssistSubDlg::ShowToolBar(bool shown) {
  // In states 0 and 1 the bar stays hidden even when asked to show.
  const bool running = m_link && m_link->State() != 0 && m_link->State() != 1;
  m_toolBar->setVisible(shown && running);
  if (shown) PlaceToolBar();
}

void RemoteAssistSubDlg::SetFullScreen(bool on) {
  m_fullScreen = on;
  UpdateToolTips();
}

// Must run after each change of the three flags. The texts name what a click will do, not the
// present state: while locked, the lock button offers to unlock.
void RemoteAssistSubDlg::UpdateToolTips() {
  m_lockButton->setToolTip(m_locked ? QStringLiteral("任务栏解锁") : QStringLiteral("任务栏锁定"));
  m_fullButton->setToolTip(m_fullScreen ? QStringLiteral("退出全屏") : QStringLiteral("全屏模式"));
  const QString mode = m_highDefinition ? QStringLiteral("顺畅模式") : QStringLiteral("高清模式");
  m_modeButton->setToolTip(mode);
  m_modeButton->setText(m_highDefinition ? QStringLiteral("顺") : QStringLiteral("清"));
  m_hangUpButton->setToolTip(QStringLiteral("挂断"));
}
