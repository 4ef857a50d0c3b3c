#pragma once
// The message view's side of a conversation window: the lines written into the view (its host,
// ChatMessageView), the tip band above it, the history page of stored messages at its top, the
// visitor's typing strip at its bottom and the window's read reports and calls for attention.
// Owned by the window (std::unique_ptr); the view, a child of the window, is attached when the
// window makes its controls, and until then nothing is written. UI thread.

#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

#include "Colorref.h"
#include "WinTypes.h"

class CNoSharkDlg;
class CRichEditCtrlEx;
class CWnd;
class ChatAttention;
class ChatConversation;
class ChatHistoryPage;
class ChatMessageView;
class ChatTipBand;
class ChatVisitorTyping;

class ChatViewHost {
 public:
  // What the view's side asks of its window.
  struct WindowCalls {
    std::function<void()> layoutControls;
    // Where the tip band stands now.
    std::function<QRect()> tipBandPlace;
    // A window in a tab container flashes its tab; false outside a container.
    std::function<bool(bool on)> flashTab;
    std::function<void()> focusInput;
    // The file notices the window keeps for the view before the stored messages.
    std::function<int()> queuedNoticeCount;
    // The history pane opens on its first page.
    std::function<void()> openHistory;
  };
  ChatViewHost(CWnd& window, ChatConversation& chat, WindowCalls calls);
  ~ChatViewHost();

  void Attach(CRichEditCtrlEx& view);

  // The lines of the view (ChatMessageView).
  ChatMessageView& MessageView() { return *m_messageView; }
  // The read reports and calls for attention (ChatAttention).
  ChatAttention& Attention() { return *m_attention; }
  const ChatAttention& Attention() const { return *m_attention; }
  // The visitor's typing strip (ChatVisitorTyping).
  ChatVisitorTyping& VisitorTyping() { return *m_visitorTyping; }
  const ChatVisitorTyping& VisitorTyping() const { return *m_visitorTyping; }
  // The history page: the newest stored messages above the view, more of them page by page.
  const ChatHistoryPage& HistoryPage() const { return *m_historyPage; }

  // Writes a notice line at the end of the message view in the colour and height (twips).
  void AppendHistoryLine(const QString& text, COLORREF colour, int height);
  // Writes a message body read back from the log at the end of the message view, in the font
  // of its style string ("bold,italic,underline,strikeout,size,colour,face"); its emoticon
  // codes and its "[PIC]" tags of pictures in the user's picture folders become pictures.
  void AppendStoredMessageBody(const QString& body, const QString& style);
  // Writes a notice in the style, then the link "不再提醒".
  void ShowNotRemindNotice(const QString& text, const QString& style);
  // A message arrived while the user has scrolled the message view up: the view stays where it
  // is and its new-message strip shows the sender and the message.
  void ShowNewMessageTip(std::int32_t sender, const QString& text);
  // The one-line tip in the band above the message view (a picture too large for the input,
  // the shake button used too often): the band opens and the tip shows for six seconds.
  void ShowNoShakeTip(const QString& text);
  CNoSharkDlg* NoShakeTip() const;
  bool TipBandOpen() const;
  // The tip hid itself: the band goes back to the message view.
  void OnNoShakeTipHidden();
  // The clear-screen button (element 13): the message view emptied, its new-message strip
  // hidden, the input focused.
  void ClearHistoryView();
  // The history page as the window opens (not in public groups).
  void ShowHistoryPage();

  // The view's links and its location maps (the window's messages).
  // The "更多" link of the history page (wParam 0): the next page, or the history pane when
  // the stored messages are all shown.
  LRESULT OnHistoryMoreClicked(WPARAM wParam);
  // A "详细" (wParam 1) or "收起" link of a file-result line was clicked.
  LRESULT OnDetailLinkClicked(WPARAM wParam);
  // A "不再提醒" link was clicked: the peer's automatic replies are hidden from now on and every
  // such link of the view turns grey, the view staying where it was.
  LRESULT OnNotRemindClicked();
  LRESULT OnLocationMapReady(WPARAM wParam, LPARAM lParam);

 private:
  ChatConversation& m_chat;
  WindowCalls m_calls;
  CRichEditCtrlEx* m_view = nullptr;
  std::unique_ptr<ChatMessageView> m_messageView;
  std::unique_ptr<ChatTipBand> m_tipBand;
  std::unique_ptr<ChatAttention> m_attention;
  std::unique_ptr<ChatVisitorTyping> m_visitorTyping;
  std::unique_ptr<ChatHistoryPage> m_historyPage;
};
