#pragma once
// What a conversation window sends: the input box's records and its wait for the picture
// worker, the pictures and screen captures put into the input, the emoticon picker, the right
// to send to the conversation's receivers and the shakes; and the send itself: the checks that
// may refuse a message with a notice in the message view, the text with its codes and pictures
// (copied by the picture copier away from the window when there are any), the own copy in the
// message view, the request and the chat log row; and the automatic reply sent for the user.
// Owned by the window (std::unique_ptr); the input view, a child of the window, is attached
// when the window makes its controls. UI thread.

#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "ChatOutgoing.h"
#include "ImagePicker.h"
#include "WinTypes.h"

class CExControl;
class CRichEditCtrlEx;
class CWnd;
class ChatConversation;
class ChatFontBar;
class ChatInputBox;
class ChatPictures;
class ChatSendRight;
class ChatShakes;
struct PendingChatItem;

class ChatComposer {
 public:
  // What the sending asks of its window.
  struct WindowCalls {
    // A line at the end of the message view in the colour and height (twips).
    std::function<void(const QString& text, COLORREF colour, int height)> line;
    // The one-line tip in the band above the message view.
    std::function<void(const QString& text)> tip;
    std::function<void()> showAndActivate;
    // An item kept for the window while it was never shown.
    std::function<void(const PendingChatItem& item)> keep;
    std::function<bool()> signedIn;
    // Sending reports the conversation's messages read.
    std::function<void()> reportRead;
    // Whether a visitor window may still answer its visitor (the check tells why not).
    std::function<bool()> replyable;
    // A multi-person window with no one to talk to offers to invite people.
    std::function<void()> offerInvitation;
    // The own message's body in the message view, with its pictures' codes, in the style.
    std::function<void(const QString& text,
                       const std::vector<std::pair<QString, QString>>& pictureCodes,
                       const QString& style)>
        appendOwnBody;
    // A message went into the chat log.
    std::function<void()> historyStored;
    // The window's elements (null while absent) and its message view (null until made).
    std::function<CExControl*(int id)> element;
    std::function<CRichEditCtrlEx*()> history;
    // Local files and folders, as if dropped on the window.
    std::function<void(const QStringList& paths)> dropFiles;
    // The history pane opened on its first page.
    std::function<void()> openHistory;
  };
  // window: the parent of the dialogs and menus, whose handle the picture copier and the
  // emoticon picker answer; fontBar: the chat font the messages go in.
  ChatComposer(CWnd& window, ChatConversation& chat, const ChatFontBar& fontBar, WindowCalls calls);
  ~ChatComposer();

  // The input view, once the window made it.
  void Attach(CRichEditCtrlEx& input);

  // The send button and the send key: the input's content as one message, after the checks
  // that may refuse it with a notice in the message view.
  void SendChatMessage();
  // Answers the peer with "[自动回复]" and the phrase; the own view does not show it.
  void SendAutoReply(const QString& phrase);
  // The picture copier prepared the pictures of the composed message (its record posted with
  // the window's message): it goes.
  void OnOutgoingPrepared(LPARAM lParam);
  // With the demo's screenshots on, a one-to-one window sends the demo's line as it opens.
  void SendDemoLine();
  // A refusal or result as a notice line; the input gets the focus.
  void AppendNotice(const QString& text);
  // Whether the service bars the user from sending a message to the receivers: the notice of
  // the barred receivers is written (saying that the work failed, when one is named), and when
  // none may be reached the input takes the focus.
  bool SendBarred(const QString& failedWork = QString());

  // The record of an object the input box or the window put into the input.
  void AddInputItem(std::int32_t itemId, const InputItem& item);
  const std::map<std::int32_t, InputItem>& InputItems() const;
  // The ticket of the picture queued last for the picture worker from the input.
  void SetPackTicket(int ticket);
  // A message waits for the picture worker before it goes.
  bool SendWaitsForPictures() const;

  void SendShake();
  // From a shake's start until its last step.
  bool Shaking() const;

  // The chosen file into the input after its checks; false when it was refused.
  bool InsertPictureFile(const QString& path);
  // The capture button (mode 0: its arrow opens the capture menu), the menu command or the
  // hot key (1), the deferred capture after hiding the window (2).
  void StartScreenCapture(int mode);
  // The emoticon button: opens the shared picker above it; when the picker reports a pick (the
  // same element click, posted back) the emoticon goes into the input, a system one recorded
  // with its code, a custom one as a picture.
  void OnEmoticonCommand();

  // The input box's records and its wait for the picture worker.
  ChatInputBox& InputBox() { return *m_inputBox; }
  const ChatInputBox& InputBox() const { return *m_inputBox; }
  // Pictures into the input and the screen capture.
  ChatPictures& Pictures() { return *m_pictures; }
  CImagePicker& EmoticonPicker() { return m_emoticonPicker; }
  // Whether the service bars the user from sending to a receiver of the conversation.
  ChatSendRight& SendRight() { return *m_sendRight; }
  // The shakes sent and received, with the window's jump.
  ChatShakes& Shakes() { return *m_shakes; }

 private:
  // The message of the input once the pictures it holds are ready: refused with a notice, or
  // sent at once, or after the picture copier prepared its pictures.
  void ComposeAndSend();
  // The message shown in the window's own view, sent, logged, and the input emptied.
  void SendComposed(const OutgoingMessage& message);
  // The window's own header line of a message sent now.
  void AppendOwnHeader(std::int64_t now);
  // A notice line at the end of the message view.
  void NoticeLine(const QString& line);
  void FocusInput();

  CWnd& m_window;
  ChatConversation& m_chat;
  const ChatFontBar& m_fontBar;
  WindowCalls m_calls;
  CRichEditCtrlEx* m_input = nullptr;  // a child of the window
  std::unique_ptr<ChatInputBox> m_inputBox;
  std::unique_ptr<ChatPictures> m_pictures;
  CImagePicker m_emoticonPicker;
  std::unique_ptr<ChatSendRight> m_sendRight;
  std::unique_ptr<ChatShakes> m_shakes;
};
