#pragma once
// The window of one conversation: a resizable skinned window with the message view, the input
// box, the toolbars and the right-hand panel, laid out by ChatLayout. The object exists, with
// its handle, from the first time something arrives for the conversation; its child windows are
// made when it is first shown, and then it shows what was kept for it meanwhile. UI thread.

#include <QString>

#include <QTimer>

#include <functional>

#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "CallPanelHost.h"
#include "ChatConversation.h"
#include "ChatFont.h"
#include "ChatHistoryRows.h"
#include "ChatLayout.h"
#include "ChatOutgoing.h"
#include "ChatTexts.h"
#include "ChatVoiceCall.h"
#include "ChatWheelTarget.h"
#include "ContactInfo.h"
#include "ExControl.h"
#include "ImagePicker.h"
#include "RemoteAssistPanel.h"
#include "TenSileDialog.h"
#include "VoicePanel.h"
#include "contactviews/trees/ContactListPictures.h"

class BCMenu;
class CComboxDlg;
struct PublicGroupInfo;
class CUserInfoDlg;
class CQuickReplyDlg;
class QTextCursor;
class QWheelEvent;
class CNoSharkDlg;
class CSplitterDrag;
class ChatAttention;
class ChatCommands;
class ChatFiles;
class ChatFontBar;
class ChatHistoryPage;
class ChatHistoryTab;
class ChatInputBox;
class ChatMessageView;
class ChatPictures;
class ChatQuickReplyPage;
class ChatRightTabs;
class ChatSendRight;
class ChatShakes;
class ChatTipBand;
class ChatVisitorTyping;
class ChatVisitorReplies;
class ChatRemoteAssist;
class CRichEditCtrlEx;
class CUserList;
class ChatMemberTree;
class ChatMembership;
class ChatParticipantMenus;
class ChatParticipants;
class ChatPresence;
class ChatPublicGroup;

class CChatDlg : public CTenSileDialog, public ChatWheelTarget {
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
  // Recomputes and shows the caption texts.
  void UpdateTitle();
  // One-to-one and visitor windows: the peer's picture (grey while the peer cannot be reached),
  // the send-file button and the window icon follow the peer's record.
  void RefreshParticipants();
  // Group windows: the participants tree brought in line with the member ids in place (the
  // items of people who stay are kept), in presence order.
  void FillMemberTree();
  // The block-tips button: refresh only shows whether the person or public group is muted;
  // otherwise, signed in, the user confirms and the mute changes here and on the server.
  void ToggleBlockTips(bool refresh);
  // An element's click (a button, a tab, a picture), as the window's own elements report it.
  bool OnControlClick(int id) override;
  // The leave button: a multi-person session tells the server that the user leaves (after the
  // user confirms when the session is in the log) and closes; other windows just close.
  void LeaveSession();
  // Closes the window; force closes without any question. Otherwise the user first confirms
  // ending a call, meeting or remote assistance, then stopping running file transfers (unless
  // the window left its session); a window in a tab container then hands over to it.
  void CloseChatWindow(bool force);
  // The font bar over the input: face and size combos, bold, italic, underline and colour.
  void ToggleFontBar();
  bool FontBarShown() const;
  // Bold, italic or underline of the chat font (elements 15, 16, 17), applied to all the
  // input's text and kept for later windows.
  void ToggleFontEffect(int id);
  // The colour of the chat font (element 22) from the colour dialog, applied to the input's
  // text and kept for later windows; a cancelled dialog changes nothing.
  void ChooseFontColor();
  // The clear-screen button (element 13): the message view emptied, its new-message strip
  // hidden, the input focused.
  void ClearHistoryView();
  const ChatFont& Font() const;
  const ChatFontBar& FontBar() const { return *m_fontBar; }
  // The expand bar: collapses the right panel to the bar, or expands it to its width again.
  void ToggleRightPanel();
  // Maximises the window to its screen's work area, or restores it.
  void ToggleMaximize();
  const ChatHistoryTab& HistoryTab() const { return *m_historyTab; }

  // The right panel's tabs, where its pages meet, and the history pane (ChatRightTabs).
  ChatRightTabs& RightTabs() { return *m_rightTabs; }
  const ChatRightTabs& RightTabs() const { return *m_rightTabs; }
  // The wheel scrolls the list under the cursor (ChatRightTabs).
  bool RouteWheel(const QWheelEvent& event) override;
  // The pages other parts of the program put into the panel, children of the window (null
  // while absent): the voice page (tab 4, the voice call's) and the remote-assistance page
  // (tab 1 of a one-to-one window, the remote assistance's); the quick replies (tab 6) are the
  // window's own. Whoever sets or clears one runs RightTabs().Update().
  ChatVoiceCall& VoiceCall() { return *m_voiceCall; }
  const ChatVoiceCall& VoiceCall() const { return *m_voiceCall; }
  ChatRemoteAssist& RemoteAssist() { return *m_remoteAssist; }
  const ChatRemoteAssist& RemoteAssist() const { return *m_remoteAssist; }
  // The picture of the conversation (element 26) and the window icon.
  const QImage& Picture() const { return m_picture; }
  void LayoutControls();

  // Sending (ChatDlgSend.cpp) ------------------------------------------------------------
  // The send button and the send key: the input's content as one message, after the checks
  // that may refuse it with a notice in the message view.
  void SendChatMessage();
  // Whether the service bars the user from sending to a receiver of the conversation
  // (ChatSendRight).
  ChatSendRight& SendRight() { return *m_sendRight; }
  // The record of an object the input box or the window put into the input.
  void AddInputItem(std::int32_t itemId, const InputItem& item);
  const std::map<std::int32_t, InputItem>& InputItems() const;
  // The ticket of the picture queued last for the picture worker from the input.
  void SetPackTicket(int ticket);
  // A message waits for the picture worker before it goes.
  bool SendWaitsForPictures() const;
  // The input box's records and its wait for the picture worker.
  const ChatInputBox& InputRecords() const { return *m_inputBox; }

  // Shakes (ChatShakes) and the automatic reply (ChatDlgSend.cpp) -------------------------
  ChatShakes& Shakes() { return *m_shakes; }
  void SendShake();
  // Answers the peer with "[自动回复]" and the phrase; the own view does not show it.
  void SendAutoReply(const QString& phrase);
  // From a shake's start until its last step.
  bool Shaking() const;

  // Pictures into the input and the screen capture (ChatPictures).
  // The chosen file into the input after its checks; false when it was refused.
  bool InsertPictureFile(const QString& path);
  // The capture button (mode 0: its arrow opens the capture menu), the menu command or the
  // hot key (1), the deferred capture after hiding the window (2).
  void StartScreenCapture(int mode);
  ChatPictures& Pictures() { return *m_pictures; }
  // The emoticon button: opens the shared picker above it; when the
  // picker reports a pick (the same element click, posted back) the emoticon goes into the
  // input, a system one recorded with its code, a custom one as a picture.
  void OnEmoticonCommand();
  CImagePicker& EmoticonPicker() { return m_emoticonPicker; }

  // The members of multi-person conversations (ChatMembership).
  ChatMembership& Membership() { return *m_membership; }

  // A public group's window keeping up with its group (ChatPublicGroup).
  ChatPublicGroup& PublicGroup() { return *m_publicGroup; }
  const ChatPublicGroup& PublicGroup() const { return *m_publicGroup; }

  // The window's menu commands and the menus of the send key and the participants list
  // (ChatCommands).
  ChatCommands& Commands() { return *m_commands; }
  // The participants' menus and their commands (ChatParticipantMenus).
  ChatParticipantMenus& ParticipantMenus() { return *m_participantMenus; }

  CRichEditCtrlEx* History() const { return m_history; }
  CRichEditCtrlEx* InputBox() const { return m_input; }
  CUserList* MemberList() const { return m_memberList; }
  const ChatMemberTree* MemberTree() const;
  CExControl* Element(int id);
  const ChatCaption& Caption() const { return m_caption; }
  const ChatLayout::Result& Placed() const { return m_placed; }
  // Where the title and the status text are drawn in the title band.
  struct TitleTexts {
    QString title;
    QRect titleRect;
    QRect statusText;  // the status's own text, inside its place
  };
  TitleTexts PlaceTitleTexts() const;
  // Closed, and about to be deleted.
  bool IsClosing() const { return m_closing; }

  // The read reports and calls for attention (ChatAttention) and the visitor's typing strip
  // (ChatVisitorTyping).
  ChatAttention& Attention() { return *m_attention; }
  const ChatAttention& Attention() const { return *m_attention; }
  ChatVisitorTyping& VisitorTyping() { return *m_visitorTyping; }

  // The history page: the newest stored messages above the view, more of them page by page.
  const ChatHistoryPage& HistoryPage() const { return *m_historyPage; }

  // The stranger state.
  // 1: the one-to-one peer is no friend (the toolbar offers "加好友"); 0: a friend.
  void SetStrangerState(int state);
  // The peer does not accept messages from strangers.
  void OnTempSessionRefused();
  // The replies of a visitor window: the checks, the thumbnails, the transfer button and the
  // quick replies (ChatVisitorReplies).
  ChatVisitorReplies& VisitorReplies() { return *m_visitorReplies; }

  // Files and folders: the file page of the right panel with its cards and transfers, and the
  // sending of files and folders (ChatFiles).
  ChatFiles& Files() { return *m_files; }
  const ChatFiles& Files() const { return *m_files; }
  // The user card of a one-to-one or visitor window's right panel (null in group windows).
  CUserInfoDlg* UserCard() const { return m_userCard; }
  // The quick-reply panel of a visitor window (null in other windows).
  CQuickReplyDlg* QuickReplyPanel() const;
  // The window following its contacts' presence (ChatPresence).
  ChatPresence& Presence() { return *m_presence; }

 protected:
  DECLARE_MESSAGE_MAP()
  // The tip hid itself: the band goes back to the message view.
  LRESULT OnNoShakeTipHidden(WPARAM wParam, LPARAM lParam);
  bool OnInitDialog() override;
  // The window's timers.
  void OnTimer(UINT_PTR id) override;
  // Activation reports the conversation read and ends a call for attention.
  void changeEvent(QEvent* event) override;
  LRESULT OnHistoryMoreClicked(WPARAM wParam, LPARAM lParam);
  LRESULT OnHistoryPaneClosed(WPARAM wParam, LPARAM lParam);
  // A "详细" (wParam 1) or "收起" link of a file-result line was clicked.
  LRESULT OnDetailLinkClicked(WPARAM wParam, LPARAM lParam);
  // A "不再提醒" link was clicked: the peer's automatic replies are hidden from now on and every
  // such link of the view turns grey, the view staying where it was.
  LRESULT OnNotRemindClicked(WPARAM wParam, LPARAM lParam);
  LRESULT OnLocationMapReady(WPARAM wParam, LPARAM lParam);
  LRESULT OnQuickReplyItem(WPARAM wParam, LPARAM lParam);
  LRESULT OnDrawingSaved(WPARAM wParam, LPARAM lParam);
  // The picture copier prepared the pictures of the message the window composed: it goes.
  LRESULT OnOutgoingPrepared(WPARAM wParam, LPARAM lParam);
  // A menu command (ChatCommands).
  LRESULT OnCommandMessage(WPARAM wParam, LPARAM lParam);
  // A card's word and the files pasted into the input (ChatFiles).
  LRESULT OnFileButton(WPARAM wParam, LPARAM lParam);
  LRESULT OnPasteFilesMessage(WPARAM wParam, LPARAM lParam);
  // The remote-assistance sessions' breaks (ChatRemoteAssist).
  LRESULT OnRemoteAssistNetworkError(WPARAM wParam, LPARAM lParam);
  LRESULT OnRemoteAssistVersionError(WPARAM wParam, LPARAM lParam);
  LRESULT OnRemoteAssistUserEnded(WPARAM wParam, LPARAM lParam);
  // A participant was double-clicked (wParam the participants list): the conversation with
  // him opens, unless it is the user.
  LRESULT OnParticipantDblClick(WPARAM wParam, LPARAM lParam);
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  QRect OnSizing(Qt::Edges edges, const QRect& rect) override;
  // Escape closes, the send key sends, a double click on the caption band maximises.
  bool PreTranslateMessage(const InputMessage& msg) override;
  // The splitters are client area, so a press on one drags it rather than the window.
  int OnNcHitTest(const QPoint& screenPt) override;
  // A font combo's choice.
  bool OnChildSelChanged(QWidget* child) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  // Closing: the window goes, and the conversation with it.
  void OnCancel() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // A refusal or result as a notice line; the input gets the focus.
  void AppendNotice(const QString& text);
  // With the demo's screenshots on, a one-to-one window sends the demo's line as it opens.
  void SendDemoLine();
  // The message of the input once the pictures it holds are ready: refused with a notice, or
  // sent at once, or after the picture copier prepared its pictures.
  void ComposeAndSend();
  // The message shown in the window's own view, sent, logged, and the input emptied.
  void SendComposed(const OutgoingMessage& message);
  // The window's own header line of a message sent now.
  void AppendOwnHeader(std::int64_t now);
  // The question of closing the window while a call, meeting or remote assistance runs
  // (the assistance's first); empty when closing ends none.
  QString CloseQuestion() const;
  void InitToolbar();
  void InitControls();
  // The splitters above the input and before the right panel.
  void InitSplitters();
  bool RouteToSplitters(const InputMessage& msg);
  void DropSplitter(ChatLayout::Splitter splitter, int at);
  // Takes what the message box kept for the conversation; when it kept at least as many items
  // as the window's own pending items (headers not counted), they replace those.
  void ShowOfflineFileNotices();
  void ReplayPendingItems();
  // Tells the server that the user leaves the multi-person session.
  void SendLeaveSession();
  bool SignedIn() const;
  ChatLayout::Input LayoutInput() const;
  // What the block-tips button mutes: kind 1 a public group's number, kind 0 the peer; none
  // in a multi-person session.
  struct TipsTarget {
    bool group = false;
    std::uint32_t id = 0;
  };
  std::optional<TipsTarget> BlockTipsTarget() const;
  // Group windows: the group's picture from the program folder.
  void LoadGroupPicture();
  void ShowPicture(const QImage& picture);

  ChatConversation m_chat;
  std::map<int, std::unique_ptr<CExControl>> m_elements;
  CRichEditCtrlEx* m_history = nullptr;
  CRichEditCtrlEx* m_input = nullptr;
  CUserList* m_memberList = nullptr;   // group windows
  CUserInfoDlg* m_userCard = nullptr;  // one-to-one and visitor windows
  std::unique_ptr<CSplitterDrag> m_inputSplitter;
  std::unique_ptr<CSplitterDrag> m_panelSplitter;
  ContactListPictures m_listPictures;
  int m_rightLen = ChatSizes::kRightPanelWidth;
  int m_rememberedRight = ChatSizes::kRightPanelWidth;
  int m_inputHeight = ChatSizes::kInputHeight;
  std::optional<QSize> m_lastClientSize;  // of the window while neither maximised nor docked
  ChatLayout::Result m_placed;
  ChatCaption m_caption;
  const QImage* m_background = nullptr;
  QImage m_picture;
  COLORREF m_frameColour = 0;
  COLORREF m_statusColour = 0;
  COLORREF m_panelTitleColour = 0;
  COLORREF m_fontBandColour = 0;
  COLORREF m_tabBackColour = 0;  // the strip the right panel's tabs stand on
  bool m_closing = false;
  std::unique_ptr<ChatFontBar> m_fontBar;
  // Sending.
  std::unique_ptr<ChatInputBox> m_inputBox;
  std::unique_ptr<ChatPictures> m_pictures;
  CImagePicker m_emoticonPicker;
  std::unique_ptr<ChatSendRight> m_sendRight;
  // The shakes sent and received, with the window's jump.
  std::unique_ptr<ChatShakes> m_shakes;

  std::unique_ptr<ChatAttention> m_attention;

  std::unique_ptr<ChatHistoryPage> m_historyPage;

  // Dropped files (ChatFiles).
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

  std::unique_ptr<ChatHistoryTab> m_historyTab;
  std::unique_ptr<ChatMessageView> m_messageView;
  std::unique_ptr<ChatQuickReplyPage> m_quickReplies;  // visitor windows: made with the controls
  std::unique_ptr<ChatVisitorTyping> m_visitorTyping;
  std::unique_ptr<ChatVoiceCall> m_voiceCall;
  std::unique_ptr<ChatRemoteAssist> m_remoteAssist;
  std::unique_ptr<ChatParticipants> m_participants;
  std::unique_ptr<ChatParticipantMenus> m_participantMenus;
  std::unique_ptr<ChatFiles> m_files;
  std::unique_ptr<ChatTipBand> m_tipBand;

  // Calls and remote assistance.
  CallPanelHost CallHost();
  // Whether the service bars the user from sending a message to the receivers: the notice of
  // the barred receivers is written (saying that the work failed, when one is named), and when
  // none may be reached the input takes the focus.
  bool SendBarred(const QString& failedWork = QString());
  std::unique_ptr<ChatPresence> m_presence;
  std::unique_ptr<ChatPublicGroup> m_publicGroup;
  std::unique_ptr<ChatMembership> m_membership;
  std::unique_ptr<ChatRightTabs> m_rightTabs;
  std::unique_ptr<ChatVisitorReplies> m_visitorReplies;
  std::unique_ptr<ChatCommands> m_commands;
};
