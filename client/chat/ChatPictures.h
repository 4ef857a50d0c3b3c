#pragma once
// The pictures a conversation window puts into its input besides pasting and emoticons: a
// picture file chosen in the file dialog (refused when missing, empty or over 5 MB), and a
// screen shot taken with the capture window, saved in the user's screenpicture folder. The
// capture button's arrow opens the capture menu; the menu's item captures 50 ms later, once the
// menu has gone; while the user setting hides the window, the window is minimised first and
// the capture runs 50 ms later, the window coming back after it. One capture runs at a time in
// the whole program. Owned by the window (std::unique_ptr). UI thread.

#include <QImage>
#include <QRect>
#include <QString>
#include <QTimer>

#include <functional>

class ChatConversation;
class ChatInputBox;
class QWidget;

class ChatPictures {
 public:
  // What the pictures ask of their window.
  struct WindowCalls {
    // The one-line tip in the band above the message view.
    std::function<void(const QString& text)> tip;
    // A refusal as a notice line in the message view, the input focused.
    std::function<void(const QString& text)> notice;
    // The window shown and brought to the front (after a capture it hid for).
    std::function<void()> showAndActivate;
    // The input takes the focus.
    std::function<void()> focusInput;
    // The capture button's client rectangle; empty while the button does not exist.
    std::function<QRect()> captureButton;
  };
  // window: the parent of the dialogs and the menu's owner (its commands come back to it);
  // chat: the window's conversation; input: the records of the window's input.
  ChatPictures(QWidget& window, const ChatConversation& chat, ChatInputBox& input,
               WindowCalls calls);

  // The insert-picture button: a picture file chosen in the file dialog.
  void InsertPictureFromFile();
  // The chosen file into the input after its checks; false when it was refused.
  bool InsertPictureFile(const QString& path);

  // The capture button (mode 0: a click on its arrow opens the capture menu), the menu's
  // command or the hot key (1), the deferred capture after hiding the window (2).
  void StartScreenCapture(int mode);
  // The capture menu's item: the capture 50 ms later, after the menu has gone.
  void CaptureSoon();
  // A captured picture, saved and put into the input; a picture that cannot be saved is
  // logged, and told when the disk is full.
  void InsertCapturedPicture(const QImage& picture);
  // A capture window runs for some conversation window.
  static bool CaptureRunning();

 private:
  // The capture, unless another runs; a window hidden for it comes back then.
  void StartDeferredCapture(bool afterHiding);
  void ShowCaptureMenu(const QRect& button);

  QWidget& m_window;
  const ChatConversation& m_chat;
  ChatInputBox& m_input;
  WindowCalls m_calls;
  QTimer m_fromMenu;     // the menu's item
  QTimer m_afterHiding;  // the capture once the window is hidden
};
