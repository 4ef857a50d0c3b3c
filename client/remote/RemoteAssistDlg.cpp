/*
 * Holds one viewer session at a time and keeps its surface, title buttons and tool bar in step
 * with it. StartClient drops the earlier session, gives the new one to the surface and starts it;
 * Release undoes this in the opposite order. Events of the session reach the UI thread as messages
 * posted to the conversation window or through the surface's queued calls. What the user does to
 * end the session is only posted to the conversation window, while full-screen requests from the
 * surface are carried out here and reported back to it.
 */
#include "RemoteAssistDlg.h"

#include <QCloseEvent>
#include <QCursor>
#include <QIcon>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

#include <algorithm>

#include "ChatDlgMessages.h"
#include "RemoteAssistSubDlg.h"
#include "SkinFiles.h"
#include "ViewerSession.h"
#include "Wnd.h"

const QString RemoteAssistDlg::kCloseQuestion = QStringLiteral("您确定要关闭远程桌面吗？");

namespace {

constexpr int kTitleButton = 40;
const QColor kBand(86, 153, 196);

// The frame picture over the window as nine parts: the corners as they are, the edges and the
// middle stretched.
void DrawNineParts(QPainter& painter, const QRect& to, const QImage& from, int corner) {
  // A corner takes at most half of the source and half of the target, so opposite corners cannot
  // overlap: a target 100 wide gets corners of 50 instead of 80.
  const int cw = std::min({corner, from.width() / 2, to.width() / 2});
  const int ch = std::min({corner, from.height() / 2, to.height() / 2});
  const int xs[] = {0, cw, from.width() - cw, from.width()};
  const int ys[] = {0, ch, from.height() - ch, from.height()};
  // QRect::right() and bottom() name the last pixel inside, hence the + 1 to get the outer edge.
  const int xd[] = {to.left(), to.left() + cw, to.right() + 1 - cw, to.right() + 1};
  const int yd[] = {to.top(), to.top() + ch, to.bottom() + 1 - ch, to.bottom() + 1};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      painter.drawImage(QRect(xd[c], yd[r], xd[c + 1] - xd[c], yd[r + 1] - yd[r]), from,
                        QRect(xs[c], ys[r], xs[c + 1] - xs[c], ys[r + 1] - ys[r]));
}

// A title button: its looks (normal, hot) side by side at (left, top) of the skin's caption
// buttons when the skin has them, else its text.
QToolButton* TitleButton(QWidget* window, const QString& text, const QImage& looks, int left,
                         int top, std::function<void()> click) {
  auto* button = new QToolButton(window);
  button->setText(text);
  // With auto-raise on, the button uses the icon's Active picture while the pointer is over it.
  button->setAutoRaise(true);
  // A click must not take the keyboard focus from the surface, which sends the keys to the peer.
  button->setFocusPolicy(Qt::NoFocus);
  // Both looks have to lie within the picture: the maximize button, at (120, 40), needs at least
  // 200 by 80. A null picture has size 0 and so leaves the text.
  if (looks.width() >= left + 2 * kTitleButton && looks.height() >= top + kTitleButton) {
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(looks.copy(left, top, kTitleButton, kTitleButton)),
                   QIcon::Normal);
    icon.addPixmap(
        QPixmap::fromImage(looks.copy(left + kTitleButton, top, kTitleButton, kTitleButton)),
        QIcon::Active);
    button->setIcon(icon);
    button->setIconSize(QSize(kTitleButton, kTitleButton));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; }"));
  }
  QObject::connect(button, &QToolButton::clicked, window, [run = std::move(click)] { run(); });
  return button;
}

}  // namespace

// The surface refers to m_screen and the title buttons are cut from m_captionButtons, so both must
// stay declared ahead of them in the class. The callbacks also use members built later, such as
// the timer; that works because they run on user actions after construction.
RemoteAssistDlg::RemoteAssistDlg(HWND chat, RemoteEndpoint relay)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      m_chat(chat),
      m_relay(relay),
      m_form(LoadImageFromPack(QStringLiteral("kiv_msgbox_form.gif"), g_strSkinIndexPath,
                               g_strSkinDataPath)),
      m_captionButtons(LoadImageFromPack(QStringLiteral("V4_4_Btn_1.png"), g_strSkinIndexPath,
                                         g_strSkinDataPath)),
      m_surface(new RemoteAssistSubDlg(
          this, m_screen,
          {[this](bool locked) {
             if (locked) {
               // With the poll stopped nothing hides the bar, so it stays while locked. Unlocking
               // restarts the clock, which gives the bar its full two seconds before it may hide.
               m_toolBarTimer.stop();
             } else {
               m_pointerNear.restart();
               m_toolBarTimer.start(kToolBarPollMs);
             }
           },
           [this](bool on) { SetFullScreenMode(on); }, [this] { UserEnded(); }, nullptr})),
      m_minimize(TitleButton(this, QStringLiteral("—"), m_captionButtons, 0, 0,
                             [this] { showMinimized(); })),
      m_maximize(TitleButton(this, QStringLiteral("□"), m_captionButtons, 3 * kTitleButton,
                             kTitleButton, [this] { ToggleMaximized(); })),
      m_close(TitleButton(this, QStringLiteral("×"), m_captionButtons, 0, 2 * kTitleButton,
                          [this] { AskClose(); })) {
  setAttribute(Qt::WA_InputMethodEnabled, false);
  setWindowTitle(QStringLiteral("远程协助"));
  setMinimumSize(700, 520);
  // The clock has to be running before FollowPointer first reads its elapsed time.
  m_pointerNear.start();
  QObject::connect(&m_toolBarTimer, &QTimer::timeout, this,
                   [this] { FollowPointer(QCursor::pos()); });
  m_toolBarTimer.start(kToolBarPollMs);
  Layout();
}

// The surface is a child widget, deleted only after members such as m_screen are gone; Release has
// by then left it without a link or a picture. After EndSession the second Release finds no
// session to close.
RemoteAssistDlg::~RemoteAssistDlg() {
  CloseSubWindows();
  Release();
}

// Clearing m_ended lets EndSession work again for the new session.
void RemoteAssistDlg::StartClient(std::uint64_t sessionId) {
  Release();
  m_ended = false;
  ViewerSession::Events events;
  // The window handle is copied into the events, so those two do not touch this object from a
  // session thread.
  const HWND chat = m_chat;
  events.failed = [chat] { PostMessage(chat, kMsgRemoteAssistBroken); };
  events.incompatible = [chat] { PostMessage(chat, kMsgRemoteAssistVersion); };
  events.bandwidthLow = [surface = m_surface] { surface->BandwidthLow(); };
  // An end is handled like a new frame: the surface repaints and asks the link again whether there
  // is a picture to show.
  events.ended = [surface = m_surface] { surface->FrameDrawn(); };
  events.frameDrawn = [surface = m_surface] { surface->FrameDrawn(); };
  m_session = std::make_unique<ViewerSession>(m_relay, sessionId, m_screen, std::move(events));
  // The link is set before Start, since the surface ignores a frame that arrives while it has
  // none.
  m_surface->SetLink(m_session.get());
  // A failed start is told as a break; the session object stays until EndSession, the next
  // StartClient or the destructor releases it.
  if (!m_session->Start()) PostMessage(chat, kMsgRemoteAssistBroken);
  m_surface->setFocus();
}

// Closing either box gives a result other than Yes, so it neither ends the session nor switches
// the picture mode.
void RemoteAssistDlg::CloseSubWindows() {
  m_surface->ClosePrompt();
  if (m_closeBox) m_closeBox->close();
  m_closeBox = nullptr;
}

void RemoteAssistDlg::EndSession(bool notifyPeer) {
  if (m_ended) return;
  m_ended = true;
  // The peer is told while the session still exists; Release then closes and deletes it. A second
  // call returns above, so the peer is told at most once for each StartClient.
  if (notifyPeer && m_session) m_session->End();
  Release();
}

void RemoteAssistDlg::Release() {
  // The surface forgets the session before the session's threads are gone.
  m_surface->Release();
  if (m_session) m_session->Close();
  m_session.reset();
}

void RemoteAssistDlg::UserEnded() {
  // The conversation window ends the session and this window with it, out of this call.
  PostMessage(m_chat, kMsgRemoteAssistUserEnded);
}

void RemoteAssistDlg::AskClose() {
  // A new question replaces an open one. The box deletes itself on closing, and the QPointer then
  // turns null.
  if (m_closeBox) m_closeBox->close();
  auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("提示"), kCloseQuestion,
                              QMessageBox::Yes | QMessageBox::No, this);
  box->setAttribute(Qt::WA_DeleteOnClose);
  m_closeBox = box;
  QObject::connect(box, &QMessageBox::finished, this, [this](int result) {
    if (result == QMessageBox::Yes) UserEnded();
  });
  // open() returns at once; the answer comes later through finished.
  box->open();
}

void RemoteAssistDlg::closeEvent(QCloseEvent* event) {
  // Only the conversation window closes this window; the user is asked first.
  event->ignore();
  AskClose();
}

void RemoteAssistDlg::SetFullScreenMode(bool on) {
  // A repeated request must stop here, or isMaximized() would be read in full screen and the state
  // to return to would be lost.
  if (on == m_fullScreen) return;
  m_fullScreen = on;
  m_surface->SetFullScreen(on);
  if (on) {
    // Read before showFullScreen() changes the window's state.
    m_maximizedBefore = isMaximized();
    showFullScreen();
  } else if (m_maximizedBefore) {
    showMaximized();
  } else {
    showNormal();
  }
  // The buttons and the surface's place depend on m_fullScreen as well as on the size, so the
  // layout is not left to a resize event.
  Layout();
  update();
}

void RemoteAssistDlg::ToggleMaximized() {
  if (isMaximized())
    showNormal();
  else
    showMaximized();
}

// Shows the bar when the pointer enters the hot zone and hides it after two seconds away from both
// zone and bar. Nothing happens while the bar is locked or before the first frame is drawn.
void RemoteAssistDlg::FollowPointer(QPoint globalPointer) {
  const ViewerSession* session = m_session.get();
  if (m_surface->ToolBarLocked() || !session || session->State() != ViewerSession::kStateRunning ||
      !session->FirstFrameDrawn())
    return;
  const QPoint top = m_surface->mapToGlobal(QPoint(0, 0));
  const int third = m_surface->width() / 3;
  // The middle third of the top edge, from 3 pixels above the surface to 9 below: a surface 900
  // wide reacts from x 300 to 599.
  const QRect hotZone(top.x() + third, top.y() - 3, third, 13);
  const QRect bar(m_surface->mapToGlobal(m_surface->ToolBarRect().topLeft()),
                  m_surface->ToolBarRect().size());
  if (m_surface->ToolBarShown()) {
    if (hotZone.contains(globalPointer) || bar.contains(globalPointer))
      m_pointerNear.restart();
    else if (m_pointerNear.elapsed() >= kToolBarHideMs)
      m_surface->ShowToolBar(false);
  } else if (hotZone.contains(globalPointer)) {
    m_pointerNear.restart();
    m_surface->ShowToolBar(true);
  }
}

// In a window 700 wide the buttons start at 580, 620 and 660. The surface leaves one pixel of the
// frame visible left, right and below; in full screen it covers the whole window.
void RemoteAssistDlg::Layout() {
  const int w = width();
  m_minimize->setVisible(!m_fullScreen);
  m_maximize->setVisible(!m_fullScreen);
  m_close->setVisible(!m_fullScreen);
  m_close->setGeometry(w - kTitleButton, 0, kTitleButton, kTitleButton);
  m_maximize->setGeometry(w - 2 * kTitleButton, 0, kTitleButton, kTitleButton);
  m_minimize->setGeometry(w - 3 * kTitleButton, 0, kTitleButton, kTitleButton);
  m_surface->setGeometry(m_fullScreen ? rect()
                                      : QRect(1, kTitleHeight, w - 2, height() - kTitleHeight - 1));
}

void RemoteAssistDlg::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Layout();
}

void RemoteAssistDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (m_form.isNull())
    painter.fillRect(rect(), kBand);
  else
    DrawNineParts(painter, rect(), m_form, 80);
  painter.setPen(Qt::white);
  QFont font(QStringLiteral("宋体"));
  font.setPixelSize(12);
  painter.setFont(font);
  // drawText takes the baseline, so the 12-pixel font height is added to the top at 15.
  painter.drawText(QPoint(20, 15 + 12), QStringLiteral("远程桌面"));
}

void RemoteAssistDlg::mousePressEvent(QMouseEvent* event) {
  const bool onBand = event->button() == Qt::LeftButton && event->position().y() < kTitleHeight;
  // Keeps the pointer's offset from the window's corner; a null point means that no drag is on.
  m_dragFrom = onBand ? event->globalPosition().toPoint() - frameGeometry().topLeft() : QPoint();
}

void RemoteAssistDlg::mouseMoveEvent(QMouseEvent* event) {
  if ((event->buttons() & Qt::LeftButton) && !m_dragFrom.isNull() && !m_fullScreen &&
      !isMaximized())
    move(event->globalPosition().toPoint() - m_dragFrom);
}

void RemoteAssistDlg::mouseDoubleClickEvent(QMouseEvent* event) {
  // The three title buttons at the right are left out of the double-click area.
  if (event->position().y() < 30 && event->position().x() < width() - 3 * kTitleButton)
    ToggleMaximized();
}
