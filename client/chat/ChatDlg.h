#pragma once
// The window of one conversation: a resizable skinned window with the message view, the input
// box, the toolbars and the right-hand panel, laid out by ChatLayout. The object exists, with
// its handle, from the first time something arrives for the conversation; its child windows are
// made when it is first shown, and then it shows what was kept for it meanwhile. UI thread.

#include <QString>

#include <memory>

#include "ChatConversation.h"
#include "ChatLayout.h"
#include "ChatTexts.h"
#include "ContactInfo.h"
#include "ExControl.h"
#include "TenSileDialog.h"

class CRichEditCtrlEx;

class CChatDlg : public CTenSileDialog {
 public:
  explicit CChatDlg(ChatConversation conversation);
  ~CChatDlg() override;

  ChatConversation& Conversation() { return m_chat; }
  const ChatConversation& Conversation() const { return m_chat; }

  // Shows the window, making it first when needed, and brings it to the front with the input
  // focused.
  void ShowAndActivate();
  // Focuses the input 100 ms later.
  void FocusInputSoon();
  // Keeps an item for the window while it does not exist, else shows it at once.
  void QueueOfflineMessage(const PendingChatItem& item);
  // Writes a notice line at the end of the message view in the colour and height (twips).
  void AppendHistoryLine(const QString& text, COLORREF colour, int height);
  // Recomputes and shows the caption texts.
  void UpdateTitle();
  void LayoutControls();

  CRichEditCtrlEx* History() const { return m_history; }
  CRichEditCtrlEx* InputBox() const { return m_input; }
  CExControl* Element(int id);
  const ChatCaption& Caption() const { return m_caption; }
  const ChatLayout::Result& Placed() const { return m_placed; }
  // Closed, and about to be deleted.
  bool IsClosing() const { return m_closing; }

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  bool OnControlClick(int id) override;
  QRect OnSizing(Qt::Edges edges, const QRect& rect) override;
  // Closing: the window goes, and the conversation with it.
  void OnCancel() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void InitToolbar();
  void InitControls();
  void ReplayPendingItems();
  // The records of the conversation: the members (or the peer), the user's own last.
  std::vector<ContactInfo> MemberRecords() const;
  ChatLayout::Input LayoutInput() const;

  ChatConversation m_chat;
  std::map<int, std::unique_ptr<CExControl>> m_elements;
  CRichEditCtrlEx* m_history = nullptr;
  CRichEditCtrlEx* m_input = nullptr;
  int m_rightLen = ChatSizes::kRightPanelWidth;
  int m_rememberedRight = ChatSizes::kRightPanelWidth;
  int m_inputHeight = ChatSizes::kInputHeight;
  ChatLayout::Result m_placed;
  ChatCaption m_caption;
  const QImage* m_background = nullptr;
  COLORREF m_frameColour = 0;
  COLORREF m_statusColour = 0;
  COLORREF m_panelTitleColour = 0;
  COLORREF m_fontBandColour = 0;
  bool m_closing = false;
};
