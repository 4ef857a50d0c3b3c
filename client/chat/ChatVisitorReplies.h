#pragma once
// The replies of a visitor conversation window: whether the visitor can still be answered, the
// pictures scaled for him, the transfer button enabled while his session is open, and the
// phrases and files of the quick-reply panel going into the input or to the visitor as offline
// files, shown and logged as the user's messages. Owned by the window (std::unique_ptr).
// UI thread.

#include <QString>

#include <functional>

#include "WinTypes.h"

class CExControl;
class CRichEditCtrlEx;
class CWnd;
class ChatConversation;
class ChatInputBox;
struct ChatFont;
struct QuickReplyGroupRecord;

class ChatVisitorReplies {
 public:
  // What the replies ask of their window.
  struct WindowCalls {
    // A line at the end of the message view in the colour and height (twips).
    std::function<void(const QString& text, COLORREF colour, int height)> line;
    // A message body in the font of its style string at the end of the message view.
    std::function<void(const QString& body, const QString& style)> body;
    // The chat font.
    std::function<const ChatFont&()> font;
    // One of the window's elements (null for one it lacks).
    std::function<CExControl*(int id)> element;
    // The message view and the input, null until the window's controls are made.
    std::function<CRichEditCtrlEx*()> messageView;
    std::function<CRichEditCtrlEx*()> input;
    std::function<bool()> signedIn;
  };

  ChatVisitorReplies(CWnd& window, const ChatConversation& chat, ChatInputBox& inputBox,
                     WindowCalls calls);

  // False, with a notice, when the visitor of a visitor window can no longer be answered.
  bool Replyable();
  // The picture to send to a visitor: one wider than 640 pixels scaled to 640 wide.
  QString Thumbnail(const QString& path) const;
  // The transfer button enabled or not (while it shows).
  void SetTools(bool enabled);
  // A phrase or a file chosen in the quick-reply panel (message kMsgQuickReplyItem): the phrase
  // goes into the input; the file, signed in and the visitor answerable, is refused, goes into
  // the input as a picture or is offered as an offline file. 1 when refused.
  LRESULT OnQuickReplyItem(WPARAM wParam, LPARAM lParam);

 private:
  // A public file of the quick-reply list offered to the peer as an offline file, shown and
  // logged as the user's message.
  void SendQuickReplyFile(const QuickReplyGroupRecord& record, const QString& path);

  CWnd& m_window;
  const ChatConversation& m_chat;
  ChatInputBox& m_inputBox;
  WindowCalls m_calls;
};
