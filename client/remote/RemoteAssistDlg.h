#pragma once
// The remote-desktop window of the viewer: a 40-pixel title band ("远程桌面", minimize,
// maximize and close, in the skin's frame and caption buttons) above the surface that shows and
// drives the peer's desktop, with a full-screen mode and a tool bar that shows itself when the
// pointer reaches the middle of the surface's top edge. It holds the viewer's session and its
// screen buffer, and tells its conversation window of a break (WM_USER+100), an incompatible peer
// (WM_USER+101) and an end the user asked for here (the hang-up button, or a confirmed close). UI
// thread.

#include <QElapsedTimer>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

#include "RemoteAssistViewer.h"
#include "RemoteEndpoint.h"
#include "ScreenBuffer.h"
#include "WinTypes.h"

class QToolButton;
class RemoteAssistSubDlg;
class ViewerSession;

class RemoteAssistDlg final : public QWidget, public RemoteAssistViewer {
 public:
  static constexpr int kTitleHeight = 40;
  static constexpr int kToolBarPollMs = 100;
  static constexpr qint64 kToolBarHideMs = 2000;
  static const QString kCloseQuestion;  // "您确定要关闭远程桌面吗？"

  // chat: the conversation window told of the session's breaks and of the user's end.
  RemoteAssistDlg(HWND chat, RemoteEndpoint relay);
  ~RemoteAssistDlg() override;

  QWidget* Widget() override { return this; }
  void StartClient(std::uint64_t sessionId) override;
  void CloseSubWindows() override;
  void EndSession(bool notifyPeer) override;

  RemoteAssistSubDlg* Surface() const { return m_surface; }
  ViewerSession* Session() const { return m_session.get(); }
  bool FullScreenMode() const { return m_fullScreen; }
  void SetFullScreenMode(bool on);
  // Asks "您确定要关闭远程桌面吗？"; a confirmation ends the session as the hang-up button does.
  void AskClose();
  QMessageBox* CloseQuestion() const { return m_closeBox; }
  // One look at the pointer for the tool bar (the timer's tick).
  void FollowPointer(QPoint globalPointer);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void Layout();
  void Release();
  void UserEnded();
  void ToggleMaximized();

  const HWND m_chat;
  const RemoteEndpoint m_relay;
  // The skin's frame (kiv_msgbox_form.gif) and caption buttons (V4_4_Btn_1.png); null where the
  // skin has none: the band colour and the buttons' texts show instead.
  const QImage m_form;
  const QImage m_captionButtons;
  ScreenBuffer m_screen;
  RemoteAssistSubDlg* m_surface;
  std::unique_ptr<ViewerSession> m_session;
  QToolButton* m_minimize;
  QToolButton* m_maximize;
  QToolButton* m_close;
  QTimer m_toolBarTimer;
  QElapsedTimer m_pointerNear;
  QPoint m_dragFrom;
  bool m_fullScreen = false;
  bool m_maximizedBefore = false;
  bool m_ended = false;
  QPointer<QMessageBox> m_closeBox;
};
