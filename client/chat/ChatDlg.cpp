/*
 * Ties the parts of one conversation window together and passes clicks, keys, menu commands and
 * posted messages on to the part that carries them out. The constructor builds the parts and gives
 * them callbacks that reach one another through the window's members, so no callback may run
 * before the member it uses exists. The first showing creates the elements, then the views, then
 * the skin and the layout, and after that replays what the conversation kept. Layout goes through
 * one method that asks the frame for places. Closing first asks its questions, then ends transfers
 * and calls, and deletes the window later from the event loop.
 */
#include "ChatDlg.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

#include <algorithm>

#include "BoxedItems.h"
#include "ChatAttention.h"
#include "ChatCalls.h"
#include "ChatCommands.h"
#include "ChatComposer.h"
#include "ChatDlgMessages.h"
#include "ChatElementIds.h"
#include "ChatFiles.h"
#include "ChatFontBar.h"
#include "ChatFrame.h"
#include "ChatGroupTransfers.h"
#include "ChatHistoryPane.h"
#include "ChatHistoryTab.h"
#include "ChatInputBox.h"
#include "ChatLocations.h"
#include "ChatMemberTree.h"
#include "ChatMembership.h"
#include "ChatMessageView.h"
#include "ChatPanel.h"
#include "ChatParticipantMenus.h"
#include "ChatParticipants.h"
#include "ChatPeople.h"
#include "ChatPictures.h"
#include "ChatPresence.h"
#include "ChatPromptDialogs.h"
#include "ChatPublicGroup.h"
#include "ChatRemoteAssist.h"
#include "ChatRightTabs.h"
#include "ChatSendRight.h"
#include "ChatTabHost.h"
#include "ChatTimerIds.h"
#include "ChatViewHost.h"
#include "ChatVisitorReplies.h"
#include "ChatVisitorTyping.h"
#include "ChatVoiceCall.h"
#include "ChatWheelFilter.h"
#include "ChatWindowSizes.h"
#include "ComboxDlg.h"
#include "ContactDirectory.h"
#include "ContactListFunctions.h"
#include "ContactModelCalls.h"
#include "ContactPaneCalls.h"
#include "ContactViewWindowCalls.h"
#include "ConversationRequests.h"
#include "FileControl.h"
#include "FontStyle.h"
#include "FriendFollowUps.h"
#include "GoogleMapInfo.h"
#include "InputMessage.h"
#include "MessageBoxCounts.h"
#include "MessageCodes.h"
#include "MessageViewMessages.h"
#include "NamedMutex.h"
#include "NoSharkDlg.h"
#include "NoticeLine.h"
#include "RichEditCtrlEx.h"
#include "SessionPaths.h"
#include "SharedPictures.h"
#include "SkinFiles.h"
#include "SkinGeometry.h"
#include "StoredBodyFormat.h"
#include "TransferTree.h"
#include "UserInfoDlg.h"
#include "UserSetup.h"
#include "contactviews/trees/ContactViewMessages.h"
#include "contactviews/trees/TreeItems.h"
#include "contactviews/trees/UserList.h"

namespace {

using namespace ChatElement;

// Where each element's pictures are: file, frame size, source origin, frames.
struct ElementPicture {
  int id;
  const char* file;
  int width, height, x, y, frames;
};
// LoadSkin uses the element of each row without testing it, so an id listed here must also stand
// in kElementIds or kTabIds. Several rows share a file and differ in the origin of their strip.
constexpr ElementPicture kPictures[] = {
    {kMinimise, "V4_4_Btn1.png", 35, 35, 0, 35, 3},
    {kMaximise, "V4_4_Btn1.png", 35, 35, 0, 70, 3},
    {kCaptionClose, "V4_4_Btn1.png", 35, 35, 0, 105, 3},
    {kClose, "V4_4_Btn4.png", 78, 30, 0, 0, 3},
    {kSend, "V4_4_Btn4.png", 78, 30, 0, 30, 3},
    {kSendKey, "V4_4_Btn4.png", 23, 30, 0, 60, 3},
    {kHistory, "V4_4_Btn3.png", 105, 25, 0, 300, 3},
    {kExpandBar, "kiv_btn_expand.png", 12, 135, 0, 0, 2},
    {kFont, "V4_4_Btn3.png", 25, 25, 0, 0, 4},
    {kClearScreen, "V4_4_Btn3.png", 25, 25, 0, 25, 4},
    {kEmoticons, "V4_4_Btn3.png", 25, 25, 0, 50, 4},
    {kShake, "V4_4_Btn3.png", 25, 25, 0, 75, 4},
    {kInsertPicture, "V4_4_Btn3.png", 30, 25, 0, 100, 4},
    {kScreenCapture, "V4_4_Btn3.png", 40, 25, 0, 125, 4},
    {kSendFile, "V4_4_Btn3.png", 40, 25, 0, 150, 4},
    {kLeave, "V4_4_Btn3.png", 25, 25, 0, 175, 4},
    {kBold, "V4_4_Btn3.png", 25, 25, 0, 200, 4},
    {kItalic, "V4_4_Btn3.png", 25, 25, 0, 225, 4},
    {kUnderline, "V4_4_Btn3.png", 25, 22, 0, 250, 4},
    {kFontColour, "V4_4_Btn3.png", 25, 25, 0, 275, 4},
    {kVideo, "V4_4_Btn2.png", 50, 40, 0, 0, 4},
    {kVoice, "V4_4_Btn2.png", 50, 40, 0, 40, 4},
    {kRemoteAssist, "V4_4_Btn2.png", 50, 40, 0, 120, 4},
    {kGroupSettings, "V4_4_Btn2.png", 50, 40, 0, 160, 4},
    {kAddFriend, "V4_4_Btn2.png", 85, 30, 0, 80, 3},
    {kParticipants, "V4_4_Btn2.png", 45, 40, 0, 200, 4},
    {kAddTo, "V4_4_Btn2.png", 90, 40, 0, 240, 3},
    {kVote, "V4_4_Btn2.png", 45, 40, 0, 280, 4},
    {kTransferVisitor, "V4_4_Btn2.png", 45, 40, 0, 320, 4},
    {kPictureRing, "V4_4_CircleBack_4.png", 110, 110, 0, 0, 1},
    {kTabParticipants, "kiv_btn_tab.png", 90, 28, 0, 0, 3},
    {kTabFiles, "kiv_btn_tab.png", 90, 28, 0, 0, 3},
    {kTabHistory, "kiv_btn_tab.png", 90, 28, 0, 0, 3},
    {kTabVoice, "kiv_btn_tab.png", 90, 28, 0, 0, 3},
    {kTabRemote, "kiv_btn_tab.png", 90, 28, 0, 0, 3},
    {kTabQuickReply, "kiv_btn_tab.png", 90, 28, 0, 0, 3},
    {kCloseFilesTab, "closetab2.png", 14, 14, 0, 0, 4},
    {kCloseHistoryTab, "closetab2.png", 14, 14, 0, 0, 4},
    {kCloseVoiceTab, "closetab2.png", 14, 14, 0, 0, 4},
};

// The tip is set for each row, even an empty one; an empty caption leaves the element's text
// untouched.
struct ElementText {
  int id;
  const char* tip;
  const char* caption;
};
// InitToolbar uses the element of each row without testing it, so a new row needs its id in
// kElementIds or kTabIds as well.
constexpr ElementText kTexts[] = {
    {kClose, "", "关闭(&C)"},
    {kSend, "", "发送(&S)"},
    {kHistory, "", "消息记录"},
    {kClearScreen, "清屏", ""},
    {kScreenCapture, "截图", ""},
    {kBold, "粗体", ""},
    {kItalic, "斜体", ""},
    {kUnderline, "下划线", ""},
    {kInsertPicture, "插入图片", ""},
    {kSendFile, "发送文件", ""},
    {kLeave, "退出本次会话", ""},
    {kFont, "字体", ""},
    {kFontColour, "字体颜色", ""},
    {kShake, "窗口抖动", ""},
    {kEmoticons, "表情", ""},
    {kAddTo, "", "添加到"},
    {kGroupSettings, "群设置", ""},
    {kVoice, "语音会话", ""},
    {kVideo, "视频会话", ""},
    {kBlockTips, "屏蔽此人", ""},
    {kAddFriend, "加为好友", "加好友"},
    {kRemoteAssist, "远程协助", ""},
    {kVote, "发起投票", ""},
    {kTransferVisitor, "客服转换", ""},
    {kTabParticipants, "", "参与人"},
    {kTabFiles, "", "文件收发"},
    {kTabHistory, "", "消息记录"},
    {kTabVoice, "", "语音"},
    {kTabRemote, "", "远程协助"},
    {kTabQuickReply, "", "快捷回复"},
};

// InitToolbar makes the elements in this order. kPicture and kBlockTips have no row in the picture
// table: the first is drawn by DrawDialog, the second gets its picture at the end of LoadSkin.
constexpr int kElementIds[] = {
    kMinimise,        kMaximise,   kCaptionClose,  kClose,       kSend,          kSendKey,
    kHistory,         kExpandBar,  kParticipants,  kClearScreen, kScreenCapture, kBold,
    kItalic,          kUnderline,  kInsertPicture, kSendFile,    kLeave,         kFont,
    kFontColour,      kShake,      kEmoticons,     kAddTo,       kPicture,       kGroupSettings,
    kVoice,           kVideo,      kBlockTips,     kAddFriend,   kRemoteAssist,  kVote,
    kTransferVisitor, kPictureRing};

// The right panel's tabs and the close marks of the file, history and voice tabs, made hidden.
constexpr int kTabIds[] = {kTabParticipants, kTabFiles,        kTabHistory,
                           kTabVoice,        kTabRemote,       kTabQuickReply,
                           kCloseFilesTab,   kCloseHistoryTab, kCloseVoiceTab};
// Each tab with its close mark. InitToolbar links the pairs and LoadSkin sets the frames of the
// marks, so a tab that gets a close mark needs a pair here.
constexpr std::pair<int, int> kClosableTabs[] = {
    {kTabFiles, kCloseFilesTab}, {kTabHistory, kCloseHistoryTab}, {kTabVoice, kCloseVoiceTab}};

constexpr UINT_PTR kFocusInputMs = 100;
// How long the members' results of a file sent to several people wait to be written together.

ContactInfo LookUp(std::int32_t id) {
  ContactInfo info;
  ContactDirectory::Current().GetContactInfo(id, info, true);
  return info;
}

// Takes what the message box kept for the conversation; when it kept at least as many items
// as the window's own pending items (headers not counted), they replace those.
void ShowOfflineFileNotices(ChatConversation& chat) {
  const bool oneToOne = chat.Kind() == ChatKind::OneToOne || chat.Kind() == ChatKind::Visitor;
  const bool publicGroup = chat.Kind() == ChatKind::PublicGroup;
  // The message box files its items under two numbers: the peer and 0 for one person, 0 and the
  // server id for a public group, the creator and the chat id for a multi-person session. Peer 12
  // is thus asked for as (12, 0), and session 31 of creator 7 as (7, 31).
  const std::int32_t first = oneToOne ? chat.PeerId() : publicGroup ? 0 : chat.CreatorId();
  const std::int32_t second = oneToOne      ? 0
                              : publicGroup ? static_cast<std::int32_t>(chat.GroupFields().id)
                                            : chat.ChatId();
  const std::vector<MessageBoxWaitingItem> boxed =
      MessageBoxCounts::Current().TakeWaitingItems(oneToOne ? 1 : 2, first, second);
  // With four own items of which one is a header, three count: a box with three items replaces
  // them, a box with two does not.
  const auto own = std::count_if(
      chat.PendingItems().begin(), chat.PendingItems().end(),
      [](const PendingChatItem& item) { return item.kind != PendingChatItem::kHeaderNotice; });
  // The window's own items stay when the box kept fewer.
  if (boxed.empty() || static_cast<std::ptrdiff_t>(boxed.size()) < own) return;
  BoxedItemsFacts facts;
  facts.oneToOne = oneToOne;
  facts.peerId = chat.PeerId();
  facts.pictureFolder = SessionPaths::UserFolder() + QStringLiteral("/recvpic");
  // Names are looked up when an item needs one, and the lambda captures nothing, so it can be kept
  // with the facts.
  facts.nameOf = [](std::int32_t id) {
    ContactInfo person;
    ContactDirectory::Current().GetContactInfo(id, person, true);
    return FormatUserDisplayName(person);
  };
  // Has to happen before ItemsToReplay copies the list, or the window would show its own items
  // instead of these.
  chat.ReplacePendingItems(PendingItemsOfBox(boxed, facts));
}

// Any state of the own record other than 0 counts as signed in. It is read anew at each call, so
// the parts' callbacks answer for the moment they run.
bool SignedIn() {
  return ContactModelCalls::Current().OwnRecord().m_nState != 0;
}

// Tells the server that the user leaves the multi-person session.
void SendLeaveSession(ChatConversation& chat) {
  // The list sent with the session's ids holds the user alone, not the members who stay.
  const std::uint32_t self[] = {static_cast<std::uint32_t>(chat.OwnId())};
  SendMultiChatMembers(static_cast<std::uint32_t>(chat.CreatorId()),
                       static_cast<std::uint32_t>(chat.ChatId()), self);
  // Keeps a close that follows the leave from asking about the transfers again.
  chat.State().askOnTransfers = false;
  ContactPaneCalls::Current().DeleteRecentGroup(chat.CreatorId(), chat.ChatId());
}

}  // namespace

// These are the messages that views, pages and workers send to the window's handle. Picks from
// menus arrive as WM_COMMAND and go through ChatCommands, whereas clicks on the drawn elements
// come in through OnControlClick.
BEGIN_MESSAGE_MAP(CChatDlg, CTenSileDialog)
ON_MESSAGE(kMsgNoShakeTipHidden, OnNoShakeTipHidden)
ON_MESSAGE(kMsgHistoryLinkClicked, OnHistoryMoreClicked)
ON_MESSAGE(kMsgHistoryPaneClosed, OnHistoryPaneClosed)
ON_MESSAGE(kMsgDetailLinkClicked, OnDetailLinkClicked)
ON_MESSAGE(kMsgNotRemindClicked, OnNotRemindClicked)
ON_MESSAGE(UM_USERLIST_DBLCLICK, OnParticipantDblClick)
ON_MESSAGE(kMapPictureMessage.id, OnLocationMapReady)
ON_MESSAGE(kMsgQuickReplyItem.id, OnQuickReplyItem)
ON_MESSAGE(kMsgDrawingSaved.id, OnDrawingSaved)
ON_MESSAGE(kMsgOutgoingPrepared.id, OnOutgoingPrepared)
ON_MESSAGE(WM_COMMAND, OnCommandMessage)
ON_MESSAGE(kMsgFileButton, OnFileButton)
ON_MESSAGE(kMsgPasteFiles, OnPasteFilesMessage)
ON_MESSAGE(kMsgRemoteAssistBroken, OnRemoteAssistNetworkError)
ON_MESSAGE(kMsgRemoteAssistVersion, OnRemoteAssistVersionError)
ON_MESSAGE(kMsgRemoteAssistUserEnded, OnRemoteAssistUserEnded)
END_MESSAGE_MAP()

CChatDlg::CChatDlg(ChatConversation conversation)
    : m_chat(std::move(conversation)),
      m_frame(std::make_unique<ChatFrame>(
          *this, m_chat,
          ChatFrame::WindowCalls{[this](ChatLayout::Input& in) {
                                   // These parts are made after the frame, so the frame may ask
                                   // for its layout input only once the constructor is through.
                                   // LayoutControls sees to that by returning while there is no
                                   // message view.
                                   in.fontBar = m_fontBar->Shown();
                                   in.noticeStrip = m_viewHost->TipBandOpen();
                                   in.fileItems = m_files->FilePage().FileItems();
                                   in.transferItems = m_files->FilePage().TransferItems();
                                 },
                                 [this] { return m_panel->HistoryTab().Shown(); },
                                 [this](int id) { return Element(id); },
                                 [this] { LayoutControls(); }})),
      m_fontBar(std::make_unique<ChatFontBar>([this] { LayoutControls(); })),
      m_composer(std::make_unique<ChatComposer>(
          *this, m_chat, *m_fontBar,
          ChatComposer::WindowCalls{
              [this](const QString& text, COLORREF colour, int height) {
                m_viewHost->AppendHistoryLine(text, colour, height);
              },
              [this](const QString& text) { m_viewHost->ShowNoShakeTip(text); },
              [this] { ShowAndActivate(); },
              [this](const PendingChatItem& item) { QueueOfflineMessage(item); },
              [this] { return SignedIn(); },
              [this] { m_viewHost->Attention().ReportMessagesRead(); },
              [this] { return m_panel->VisitorReplies().Replyable(); },
              [this] { m_people->Membership().OfferInvitation(2); },
              [this](const QString& text,
                     const std::vector<std::pair<QString, QString>>& pictureCodes,
                     const QString& style) {
                m_viewHost->MessageView().AppendOwnBody(text, pictureCodes, style);
              },
              [this] { m_panel->RightTabs().HistoryMessageStored(); },
              [this](int id) { return Element(id); }, [this] { return m_history; },
              [this](const QStringList& paths) { m_files->OnDropFiles(paths); },
              [this] { m_panel->RightTabs().OpenHistory(1); }})),
      m_viewHost(std::make_unique<ChatViewHost>(
          *this, m_chat,
          ChatViewHost::WindowCalls{[this] { LayoutControls(); },
                                    [this] { return m_frame->Placed().noticeStrip; },
                                    [this](bool on) {
                                      // The result says whether a tab container took the flashing
                                      // over; without one nothing flashes here and false goes
                                      // back.
                                      ChatTabHost* host = ChatTabHost::Of(*this);
                                      if (host) host->FlashTab(this, on);
                                      return host != nullptr;
                                    },
                                    [this] {
                                      if (m_input) m_input->setFocus();
                                    },
                                    [this] { return m_files->FileCards().QueuedNoticeCount(); },
                                    [this] { m_panel->RightTabs().OpenHistory(1); }})),
      m_calls(std::make_unique<ChatCalls>(
          *this, m_chat,
          ChatVoiceCall::WindowCalls{
              [this] {
                // Page 4 is the voice page. The first page is chosen only if the voice page was
                // showing, so a user who reads another page is not moved when the call ends.
                if (m_panel->RightTabs().Tab() == 4) m_panel->RightTabs().SetTab(1);
                m_panel->RightTabs().Update();
              },
              [this](const QString& line) {
                m_viewHost->AppendHistoryLine(line, kNoticeColour, kNoticeHeight);
              },
              [this] { m_panel->RightTabs().Update(); },
              [this](const QString& text) { m_composer->AppendNotice(text); },
              [this](const QString& text) { m_viewHost->ShowNoShakeTip(text); },
              [this] { return m_composer->SendBarred(QStringLiteral("语音操作失败")); },
              [this] { return SignedIn(); }, [this] { m_people->Membership().OfferInvitation(1); },
              [this] { ShowAndActivate(); },
              [this] {
                // The page is chosen before the panel opens, so it opens on the call. The toggle
                // runs just for a collapsed panel, since it would collapse one that is already
                // open.
                m_panel->RightTabs().SetTab(4);
                if (!m_chat.State().rightPanelShown) m_frame->ToggleRightPanel();
                m_panel->RightTabs().Update();
                if (m_input) m_input->setFocus();
              },
              [this]() -> std::optional<QRect> {
                // A disabled button gives no place, just as an absent one does, so the caller can
                // treat both as no button to open a menu at.
                const CExControl* button = Element(kVoice);
                if (!button || !button->m_bEnabled) return std::nullopt;
                return button->ClientRect();
              },
              [this](bool enabled) {
                // The element is used without a test, so the voice part may call this only after
                // InitToolbar has run.
                Element(kVoice)->m_bEnabled = enabled;
                Element(kVoice)->Invalidate();
              },
              [this] { m_viewHost->Attention().FlashForMessage(1); }, nullptr},
          ChatRemoteAssist::WindowCalls{
              [this](const QString& text) { m_composer->AppendNotice(text); },
              [this](const QString& line) {
                m_viewHost->AppendHistoryLine(line, kNoticeColour, kNoticeHeight);
              },
              [this] { return m_composer->SendBarred(); }, [this] { return SignedIn(); },
              [this] { ShowAndActivate(); },
              [this] {
                // Remote assistance opens the first page, not one of its own, and expands the
                // panel only when it is collapsed.
                m_panel->RightTabs().SetTab(1);
                if (!m_chat.State().rightPanelShown) m_frame->ToggleRightPanel();
                m_panel->RightTabs().Update();
              },
              [this] { m_panel->RightTabs().Update(); },
              [this] {
                const CExControl* button = Element(kRemoteAssist);
                return button ? button->ClientRect() : QRect();
              },
              [this](bool enabled) {
                // Needs the toolbar, as the voice button's callback does. OnControlClick swallows
                // clicks on the button while it is disabled.
                Element(kRemoteAssist)->m_bEnabled = enabled;
                Element(kRemoteAssist)->Invalidate();
              },
              nullptr})),
      m_people(std::make_unique<ChatPeople>(
          *this, m_chat,
          ChatPeople::WindowCalls{
              [this] { return SignedIn(); }, [this] { UpdateTitle(); },
              [this] { ShowAndActivate(); }, [this](int id) { return Element(id); },
              [this](const QString& text) { m_composer->AppendNotice(text); },
              [this](const QString& line) {
                m_viewHost->AppendHistoryLine(line, kNoticeColour, kNoticeHeight);
              },
              [this] { return m_input; }, [this] { CloseChatWindow(true); },
              [this] { return m_commands->ParticipantMenuHere(); },
              [this](std::uint32_t userId) { m_files->FilePage().StopTransfersWithUser(userId); },
              [this] { m_frame->RepaintCaption(); }, [this] { LayoutControls(); }})),
      m_files(std::make_unique<ChatFiles>(
          *this, m_chat, m_people->Participants(),
          ChatFiles::WindowCalls{
              [this](const QString& text) { m_composer->AppendNotice(text); },
              [this](const QString& line) {
                // False tells the file part that the line was not written because the window has
                // no message view yet.
                if (!m_history) return false;
                m_viewHost->AppendHistoryLine(line, kNoticeColour, kNoticeHeight);
                return true;
              },
              [this](const QString& text) { m_viewHost->ShowNoShakeTip(text); },
              [this] { ShowAndActivate(); }, [this] { return SignedIn(); },
              [this] {
                if (m_input) m_input->setFocus();
              },
              [this] { return m_panel->VisitorReplies().Replyable(); },
              [this] { m_people->Membership().OfferInvitation(2); },
              [this] { return m_composer->SendRight().Barred(true); },
              [this]() -> std::optional<QRect> {
                const CExControl* button = Element(kSendFile);
                if (!button) return std::nullopt;
                return button->ClientRect();
              },
              [this]() -> const ChatFont& { return m_fontBar->Font(); },
              ChatFilePage::WindowCalls{[this] { return m_panel->RightTabs().Tab(); },
                                        [this](int tab) { m_panel->RightTabs().SetTab(tab); },
                                        [this] { LayoutControls(); },
                                        [this] { m_frame->ToggleRightPanel(); }}})),
      m_panel(std::make_unique<ChatPanel>(
          *this, m_chat, m_files->FilePage(), m_calls->VoiceCall(), m_calls->RemoteAssist(),
          m_composer->InputBox(), m_frame->RightLen(), m_frame->RememberedRight(),
          ChatPanel::WindowCalls{
              ChatRightTabs::WindowCalls{
                  [this](int id) { return Element(id); },
                  [this]() -> const ChatLayout::Result& { return m_frame->Placed(); },
                  [this]() -> QWidget* { return m_history; },
                  [this]() -> QWidget* { return m_input; },
                  [this]() -> QWidget* { return m_people->MemberList(); },
                  [this]() -> QWidget* { return m_people->UserCard(); },
                  [this] { LayoutControls(); }},
              ChatVisitorReplies::WindowCalls{
                  [this](const QString& text, COLORREF colour, int height) {
                    m_viewHost->AppendHistoryLine(text, colour, height);
                  },
                  [this](const QString& body, const QString& style) {
                    m_viewHost->AppendStoredMessageBody(body, style);
                  },
                  [this]() -> const ChatFont& { return m_fontBar->Font(); },
                  [this](int id) { return Element(id); }, [this] { return m_history; },
                  [this] { return m_input; }, [this] { return SignedIn(); }}})) {
  // The people part is made before the files part, which takes its participants, so its link to
  // the file cards and the group transfers can only be made here, when both exist.
  m_people->Follow(m_files->FileCards(), m_files->GroupTransfers(), m_calls->RemoteAssist());
  // Made last because it takes references into five other parts. The people part's menu callback
  // reaches back to it through m_commands, so no participant menu may be asked for before this
  // line.
  m_commands = std::make_unique<ChatCommands>(
      m_chat, m_people->Participants(), m_people->ParticipantMenus(), m_people->PublicGroup(),
      m_panel->RightTabs(), m_composer->Pictures(), *m_files, m_calls->VoiceCall(),
      m_calls->RemoteAssist(),
      ChatCommands::WindowCalls{[this] { return SignedIn(); },
                                [this] { return m_people->MemberList() != nullptr; },
                                [this] { m_people->FillMemberTree(); }, [this] { UpdateTitle(); }});
}

CChatDlg::~CChatDlg() {
  // CloseChatWindow takes its tab out itself; this covers a window that is deleted in another way,
  // whose container would otherwise keep a pointer to it.
  if (ChatTabHost* host = ChatTabHost::Of(*this)) host->DropDeletedTab(this);
}

CExControl* CChatDlg::Element(int id) {
  // The map owns the elements, so the pointer lasts as long as the window. An unknown id, or any
  // id before InitToolbar, gives null.
  const auto found = m_elements.find(id);
  return found == m_elements.end() ? nullptr : found->second.get();
}

// The order counts: the kind is settled first, since size, input limit and skin depend on it;
// elements come before the views that are handed some of them; pictures and layout follow, and the
// replay comes when there is a view to write into.
bool CChatDlg::OnInitDialog() {
  CTenSileDialog::OnInitDialog();
  ChatWheelFilter::Install();
  if (m_chat.Kind() == ChatKind::OneToOne || m_chat.Kind() == ChatKind::Visitor) {
    // A visitor's window takes the visitor's type (WeChat, web site, app) from the record.
    const ContactInfo peer = LookUp(m_chat.PeerId());
    // Comes before anything else reads the kind, so that the opening size and the input limit are
    // those of a visitor window.
    if (peer.m_bIsVisitor) m_chat.MarkVisitor(peer.m_nVisitorType);
  }
  // The window opens at least at the size the user left the last one at, with its input height.
  const ChatWindowSizes::Saved saved = ChatWindowSizes::Read();
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QSize size = ChatWindowSizes::OpeningSize(
      m_chat.Kind(), saved.client, screen ? screen->availableGeometry().size() : QSize());
  m_frame->Open(saved.inputHeight);
  if (screen) {
    // Windows opened one after another (the message box's "打开全部") cascade.
    std::vector<QPoint> taken;
    // Other chat windows that are visible count as taken places; a hidden one leaves its place
    // free.
    for (const QWidget* other : QApplication::topLevelWidgets()) {
      if (other != this && other->isVisible() && dynamic_cast<const CChatDlg*>(other))
        taken.push_back(other->pos());
    }
    move(ChatWindowSizes::OpeningPlace(screen->availableGeometry(), size, taken));
  }
  // The resize event this causes lays nothing out, because the views do not exist yet; the layout
  // is done further down.
  resize(size);
  setMinimumSize(ChatLayout::MinimumSize(false));
  m_chat.State().stranger = false;
  InitToolbar();
  InitControls();
  m_frame->InitSplitters();
  LoadSkin();
  LayoutControls();
  m_people->ShowPeople();
  UpdateTitle();
  // From here on ShowAndActivate shows the window instead of creating it, and closing it stores
  // its sizes.
  m_chat.State().created = true;
  m_people->ApplyRights();
  // The page from the log is written before the waiting items are replayed, so the older messages
  // stand above them.
  m_viewHost->ShowHistoryPage();
  ReplayPendingItems();
  m_files->FileCards().InsertPendingFileItems();
  m_people->Presence().RememberPresences();
  m_people->Presence().ApplyPeerTools();
  // Stands last because it sends through the ordinary path and needs the views, the font and the
  // session in place.
  m_composer->SendDemoLine();
  return true;
}

// Makes the elements without pictures or places; LoadSkin and LayoutControls supply those. Running
// it first lets the later steps look any listed element up without testing for null.
void CChatDlg::InitToolbar() {
  auto add = [&](int id) {
    auto element = std::make_unique<CExControl>();
    element->m_nID = id;
    element->m_nKind =
        (id == kPicture || id == kPictureRing) ? CExControl::kPicture : CExControl::kPushButton;
    // The dialog gets a plain pointer while the map takes the ownership in the next step; moving
    // the unique_ptr does not change the address, so the pointer stays good.
    AddControl(id, element.get());
    m_elements[id] = std::move(element);
  };
  for (int id : kElementIds)
    add(id);
  for (int id : kTabIds) {
    add(id);
    Element(id)->SetVisible(false);
  }
  // Choosing a tab shows its close mark, which takes clicks before its tab.
  for (const auto& [tab, mark] : kClosableTabs) {
    Element(tab)->m_pLinked = Element(mark);
    Element(tab)->m_bLinkBySelection = true;
    Element(mark)->m_bTopLayer = true;
  }
  for (const ElementText& text : kTexts) {
    CExControl* element = Element(text.id);
    // The table's texts are UTF-8 literals, so they go through fromUtf8; a Latin-1 conversion
    // would garble the Chinese.
    element->SetTipText(QString::fromUtf8(text.tip));
    if (*text.caption) element->SetText(QString::fromUtf8(text.caption));
  }
  const bool multi = m_chat.Kind() == ChatKind::MultiPerson;
  Element(kParticipants)
      ->SetTipText(multi ? QStringLiteral("添加参与人") : QStringLiteral("多人会话"));
  // The two keys match the letters after the & in the captions of kTexts, so a changed caption
  // letter has to be changed here too.
  m_mapAccel[Qt::Key_C] = Element(kClose);
  m_mapAccel[Qt::Key_S] = Element(kSend);
  m_fontBar->CreateCombos(this);
}

bool CChatDlg::OnChildSelChanged(QWidget* child) {
  m_fontBar->OnSelChanged(child);
  return true;
}

// Input passes in a fixed order: a splitter being used takes it first, then the drawn elements,
// then the keys below, and what is left goes to the dialog. True means that the message ends here.
bool CChatDlg::PreTranslateMessage(const InputMessage& msg) {
  if (m_frame->RouteToSplitters(msg)) return true;
  if (RouteInputToControls(msg)) return true;
  if (msg.message == WM_KEYDOWN) {
    const bool inInput = QApplication::focusWidget() == m_input;
    const bool ctrl = msg.modifiers & Qt::ControlModifier;
    switch (msg.key) {
      case Qt::Key_Escape:
        // Escape closes like the close button, so the questions about calls and transfers are
        // still asked.
        CloseChatWindow(false);
        return true;
      case Qt::Key_Return:
      case Qt::Key_Enter: {
        const int sendKey = UserSetup::Instance().nSendKey;
        // Setting 1 sends with Enter and 2 with Ctrl+Enter. With setting 2, Ctrl+Enter compares 2
        // with 2 and sends, while plain Enter compares 2 with 1 and falls through to the text
        // view, which breaks the line. After the user left the session neither key sends.
        if (inInput && !m_chat.State().left && sendKey == (ctrl ? 2 : 1)) {
          m_composer->SendChatMessage();
          return true;
        }
        // Ctrl+Enter breaks the line when Enter sends, as plain Enter does otherwise.
        if (inInput && ctrl) {
          m_input->textCursor().insertBlock();
          return true;
        }
        break;
      }
      case Qt::Key_Space:
        // A space typed while neither text view has the focus is swallowed here and reaches no
        // other control.
        if (!inInput && QApplication::focusWidget() != m_history) return true;
        break;
      default:
        break;
    }
  }
  return CTenSileDialog::PreTranslateMessage(msg);
}

void CChatDlg::mouseDoubleClickEvent(QMouseEvent* event) {
  // The caption band left of the caption buttons maximises and restores; the frame does not.
  const QPoint at = event->position().toPoint();
  const CExControl* minimise = Element(kMinimise);
  // With the minimise button starting at x 600, a double click counts up to x 589 in the top 30
  // pixel rows. Elsewhere the base class handles it.
  if (event->button() == Qt::LeftButton && at.y() < 30 && minimise &&
      at.x() < minimise->ClientRect().left() - 10) {
    m_frame->ToggleMaximize();
    return;
  }
  CTenSileDialog::mouseDoubleClickEvent(event);
}

void CChatDlg::InitControls() {
  // Both views are children of the window, so Qt deletes them with it. Once m_history is set,
  // LayoutControls no longer returns early and expects the input too, so no layout may run between
  // the two.
  m_history = new CRichEditCtrlEx(this);
  m_viewHost->Attach(*m_history);
  m_history->setReadOnly(true);
  m_history->m_owner = GetSafeHwnd();
  m_input = new CRichEditCtrlEx(this);
  m_composer->Attach(*m_input);
  m_input->m_owner = GetSafeHwnd();
  // The limit depends on the kind of conversation, which OnInitDialog has settled by now, a
  // visitor included.
  m_input->SetLimitText(ChatSizes::InputLimit(m_chat.Kind()));
  // The input is typed and pasted into: within its limit, typed text in the input's format,
  // pasted pictures and emoticons as items recorded by the window, pictures up to 5 MB.
  m_input->m_readOnly = 0;
  m_input->m_limitPictureSize = true;
  m_history->m_keepPositionIndex = true;
  m_input->m_keepPositionIndex = true;
  // Received pictures fit the view's width and show once their download ends.
  m_history->m_fitPictures = true;
  m_history->m_receivesDownloads = true;
  // Pictures of both views may become custom emoticons; the input offers a plain paste.
  m_history->m_allowAddEmoticon = true;
  m_input->m_allowAddEmoticon = true;
  m_input->m_offerPlainPaste = true;
  m_history->EnsureItemToolBar();
  m_history->EnsureNewMessageStrip();
  // The two views share their frameless look and a timer of their own, each with the period the
  // view itself names.
  for (CRichEditCtrlEx* view : {m_history, m_input}) {
    view->setFrameShape(QFrame::NoFrame);
    view->SetTimer(kViewTimer, view->m_timerPeriod);
    view->show();
  }
  // The style buttons are handed over as pointers, so InitToolbar must have made them before.
  m_fontBar->Attach(*m_input, {Element(kBold), Element(kItalic), Element(kUnderline)});
  m_people->Make();
  m_panel->Make(GetSafeHwnd());
  m_files->FilePage().Make(m_input);
  // Without this Qt delivers no drag events, and dragEnterEvent and dropEvent would not run.
  setAcceptDrops(true);
}

void CChatDlg::LoadSkin() {
  m_frame->LoadSkin(LoadSkinImage(QStringLiteral("V4_4_chatBack.png")));
  // Each file once: loading a name again replaces the picture the elements hold.
  std::map<QString, const QImage*> files;
  for (const ElementPicture& picture : kPictures) {
    const QString file = QString::fromLatin1(picture.file);
    // The whole table is loaded before the second loop hands out the pointers, so each element
    // gets the picture that stays.
    if (!files.contains(file)) files[file] = LoadSkinImage(file);
  }
  for (const ElementPicture& picture : kPictures) {
    CExControl* element = Element(picture.id);
    const QImage* image = files[QString::fromLatin1(picture.file)];
    // The sheet holds several strips, and the fields set next choose one: the send button's frames
    // are 78 wide and start at y 30, so they lie at x 0, 78 and 156.
    element->SetImage(image, picture.frames);
    element->m_nFrameWidth = picture.width;
    element->m_nFrameHeight = picture.height;
    element->m_nSrcX = picture.x;
    element->m_nSrcY = picture.y;
    element->m_nFrameCount = picture.frames;
  }
  // The add-friend label stands in white on the title band, beside its picture's plus.
  CExControl* addFriend = Element(kAddFriend);
  // All three states could differ; here normal and hover share white, and the assignment runs from
  // right to left.
  addFriend->m_clrText = addFriend->m_clrHover = RGB(255, 255, 255);
  addFriend->m_nTextDX = -14;
  // The block-tips button has a picture except in a multi-person session.
  if (m_chat.Kind() != ChatKind::MultiPerson) {
    CExControl* block = Element(kBlockTips);
    // Relies on rows of the picture table having loaded this file; a name missing from the map
    // would yield a null picture.
    block->SetImage(files[QStringLiteral("V4_4_Btn2.png")], 3);
    block->m_nFrameWidth = 35;
    block->m_nFrameHeight = 30;
    block->m_nSrcX = 0;
    block->m_nSrcY = 360;
    block->m_nFrameCount = 3;
  }
  // The expand bar shows its expanded pair of frames.
  CExControl* bar = Element(kExpandBar);
  // The pair for the expanded panel follows the collapsed pair: two frames of 12 pixels give the
  // offset 24.
  bar->m_nFrameOffset = m_chat.State().rightPanelShown ? 24 : 0;
  // The pair has just a normal and a second frame, so pressed borrows the second and disabled the
  // first; a higher index would reach into the other pair or past the picture.
  bar->m_nPressedFrame = 1;
  bar->m_nDisabledFrame = 0;
  // The maximise frames while the window is normal, the restore frames while maximised.
  Element(kMaximise)->m_nFrameOffset = isMaximized() ? 0 : 105;
  // The tabs: normal, hover and chosen frames, their captions in the panel title's colour.
  for (int id : kTabIds) {
    CExControl* element = Element(id);
    // The strip has no frame for a disabled tab, so that state shows the normal one.
    element->m_nDisabledFrame = 0;
    element->m_clrText = element->m_clrHover = element->m_clrPressed = m_frame->PanelTitleColour();
  }
  // The close marks show their last two frames: normal, then hover and pressed.
  for (const auto& [tab, mark] : kClosableTabs) {
    CExControl* element = Element(mark);
    // The marks are 14 wide, so the offset is 28, where the third of the four frames begins.
    element->m_nFrameOffset = 2 * element->m_nFrameWidth;
    element->m_nHoverFrame = element->m_nPressedFrame = 1;
  }
}

void CChatDlg::LayoutControls() {
  // The frame, the splitters and the font bar may ask for a layout before the controls exist; the
  // missing message view stands for that time.
  if (!m_history) return;
  const ChatLayout::Result& placed = m_frame->Lay();
  // An empty result means there is nothing to place, so the controls keep the places they had.
  if (placed.empty) return;
  for (const auto& [id, place] : placed.elements) {
    CExControl* element = Element(id);
    // The layout may name an element that the window does not have; it is passed over.
    if (!element) continue;
    element->MoveTo(place.rect);
    // A tab of a container leaves minimising, maximising and closing to the container.
    const bool caption = id == kMinimise || id == kMaximise || id == kCaptionClose;
    element->SetVisible(place.visible && !(caption && m_chat.State().docked));
  }
  // The visitor's typing strip takes the bottom of the view's place.
  m_history->setGeometry(m_viewHost->VisitorTyping().Shown()
                             ? placed.view.adjusted(0, 0, 0, -ChatSizes::kTypingStripHeight)
                             : placed.view);
  m_history->PlaceInputTip();
  m_input->setGeometry(placed.input);
  m_fontBar->Place(placed.faceCombo, placed.sizeCombo);
  m_people->Place(placed.memberTree, placed.userCard);
  // The panel gets its place before its tabs are updated, since the update reads the same layout
  // result.
  m_panel->Place(placed.sidePane);
  // The pages and the tabs follow the chosen tab and the panel's width.
  m_panel->RightTabs().Update();
  update();
}

int CChatDlg::OnNcHitTest(const QPoint& screenPt) {
  // Reports a splitter as client area, so the press comes in as ordinary mouse input. Otherwise
  // the dialog could take a spot near the edge for its own border and resize the window.
  if (m_frame->OnSplitter(screenPt)) return HTCLIENT;
  return CTenSileDialog::OnNcHitTest(screenPt);
}

void CChatDlg::resizeEvent(QResizeEvent* event) {
  CTenSileDialog::resizeEvent(event);
  // The right panel is fitted to the new width first, because the layout that follows uses its
  // width.
  m_frame->FitRightPanel();
  LayoutControls();
}

QRect CChatDlg::OnSizing(Qt::Edges edges, const QRect& rect) {
  return KeepMinimumSize(edges, rect, m_frame->MinimumSize());
}

void CChatDlg::UpdateTitle() {
  ChatCaptionFacts facts;
  facts.kind = m_chat.Kind();
  facts.peerId = m_chat.PeerId();
  // A public group's caption names no member; a multi-person one counts the shown records.
  const ChatParticipants& participants = m_people->Participants();
  // Before the tree exists a multi-person window falls through to the next branch and takes the
  // participants' own records.
  if (m_chat.Kind() == ChatKind::MultiPerson && participants.Tree()) {
    facts.members = participants.Tree()->Records();
  } else if (m_chat.Kind() != ChatKind::PublicGroup) {
    facts.members = participants.Records();
  }
  facts.groupName = m_chat.GroupFields().name;
  // This is the size of the raw id list, with the creator and the chat id counted in: {7, 31, 12}
  // gives 3.
  facts.memberIdCount = m_chat.MemberIds().size();
  facts.groupNumber = m_chat.GroupFields().number;
  m_frame->SetCaption(MakeChatCaption(facts));
}

void CChatDlg::DrawDialog(QPainter* dc) {
  // Drawn from back to front: the background, then the round picture, then the elements with the
  // ring among them. Another order would hide the picture or cover its ring.
  m_frame->Draw(dc);
  // The round picture is drawn here, under its ring.
  if (CExControl* picture = Element(kPicture); picture && picture->m_bVisible) picture->Draw(dc);
  DrawControls(dc);
}

bool CChatDlg::OnControlClick(int id) {
  // A click on a disabled element is taken and ends here, so it does not pass on to whatever lies
  // behind.
  if (const CExControl* element = Element(id); element && !element->m_bEnabled) return true;
  // The panel sees the click before the window does; its tabs, close marks and history button have
  // no case in the switch for that reason.
  if (m_panel->OnElementClick(id)) return true;
  switch (id) {
    case kMinimise:
      showMinimized();
      break;
    case kMaximise:
      m_frame->ToggleMaximize();
      break;
    case kFont:
      m_fontBar->Toggle();
      break;
    case kExpandBar:
      m_frame->ToggleRightPanel();
      break;
    case kBold:
    case kItalic:
    case kUnderline:
      m_fontBar->ToggleEffect(id);
      break;
    case kCaptionClose:
    case kClose:
      // Both close elements go through the unforced close, which asks its questions and, for a
      // tab, hands over to the container.
      CloseChatWindow(false);
      break;
    case kLeave:
      LeaveSession();
      break;
    case kParticipants:
      m_people->Membership().InviteToMultiChat();
      break;
    case kBlockTips:
      m_people->ToggleBlockTips(false);
      break;
    case kSend:
      m_composer->SendChatMessage();
      break;
    case kShake:
      m_composer->SendShake();
      break;
    case kInsertPicture:
      m_composer->Pictures().InsertPictureFromFile();
      break;
    case kEmoticons:
      m_composer->OnEmoticonCommand();
      break;
    case kScreenCapture:
      m_composer->StartScreenCapture(0);
      break;
    case kSendFile:
      m_files->ShowSendFileMenu();
      break;
    case kVoice:
      m_calls->VoiceCall().OnVoiceButton();
      break;
    case kRemoteAssist:
      if (Element(kRemoteAssist)->m_bEnabled) m_calls->RemoteAssist().OnRemoteAssistButton();
      break;
    case kAddTo:
      m_people->ParticipantMenus().ShowAddToGroupMenu();
      break;
    case kSendKey:
      ChatFontBar::ShowSendKeyMenu(this, Element(kSendKey));
      break;
    case kClearScreen:
      m_viewHost->ClearHistoryView();
      break;
    case kFontColour:
      m_fontBar->ChooseColour(this);
      break;
    case kGroupSettings:
      m_people->PublicGroup().OnGroupSettingsButton();
      break;
    case kAddFriend:
      AddPendingContactQuery(static_cast<std::uint32_t>(m_chat.PeerId()));
      break;
    case kVote:
      // The client has no vote windows: the user is told so.
      ChatPromptDialogs(this).Tell(QStringLiteral("投票功能暂不可用。"), QStringLiteral("提示"));
      break;
    case kTransferVisitor:
      ContactViewWindowCalls::Current().TransferVisitor(m_chat.PeerId(), this);
      break;
    default:  // the pictures and the video button do nothing
      break;
  }
  return true;
}

void CChatDlg::ShowAndActivate() {
  // For a tab the container does the showing, and nothing below runs: the window is neither
  // created nor raised on its own.
  if (ChatTabHost* host = ChatTabHost::Of(*this)) {
    host->ShowTab(this);
    return;
  }
  if (!m_chat.State().created) {
    // Creating runs OnInitDialog, so the views and the panel exist when the waiting call or
    // request is opened after it.
    Create();
    // What waited for the window: an incoming call, a remote-assistance request.
    if (m_chat.State().pendingVoice) m_calls->VoiceCall().StartVoiceSession(false);
    // Type 0 is a request too, as -1 stands for none, hence the comparison with 0. Group windows
    // do not open the panel.
    if (m_chat.State().pendingAssistType >= 0 && !ChatSizes::IsGroupKind(m_chat.Kind()))
      m_calls->RemoteAssist().ShowRemoteAssistPanel(m_chat.State().pendingAssistType);
  } else if (isMinimized()) {
    showNormal();
  } else {
    show();
  }
  raise();
  activateWindow();
  // Comes after the activation, so that typing goes into the input as soon as the window is in
  // front.
  if (m_input) m_input->setFocus();
}

void CChatDlg::FocusInputSoon() {
  // The window is the timer's context, so a window deleted within the 100 ms drops the call.
  QTimer::singleShot(kFocusInputMs, this, [this] {
    if (m_input) m_input->setFocus();
  });
}

void CChatDlg::QueueOfflineMessage(const PendingChatItem& item) {
  // The item is kept in any case; before the window exists this is all that happens, and
  // OnInitDialog shows it later.
  m_chat.QueueOfflineMessage(item);
  if (m_chat.State().created) ReplayPendingItems();
}

void CChatDlg::ReplayPendingItems() {
  // The message box is asked before the first replay and not again, because its items are merged
  // into the pending list and ItemsToReplay copies that list once.
  if (!m_chat.Replayed()) ShowOfflineFileNotices(m_chat);
  // Items keep the order in which they were stored. One whose kind is not named in this chain
  // writes nothing here.
  for (const PendingChatItem& item : m_chat.ItemsToReplay()) {
    if (item.kind == PendingChatItem::kHeaderNotice ||
        item.kind == PendingChatItem::kColouredNotice) {
      const NoticeLook look = PendingNoticeLook(item);
      m_viewHost->AppendHistoryLine(item.text, look.colour, look.height);
    } else if (item.kind == PendingChatItem::kStoredMessage &&
               item.subKind == PendingChatItem::kLocationSubKind) {
      // Kept with the line break of a stored body, which is no part of the address.
      QString location = item.text;
      // A location kept as "place\r\n" is asked for as "place"; text without the break is left as
      // it is.
      if (location.endsWith(QStringLiteral("\r\n"))) location.chop(2);
      // Writes nothing yet: the map is requested with the window's handle and its answer arrives
      // in OnLocationMapReady, so it can come after items that stood behind it.
      RequestLocationMap(location, GetSafeHwnd());
    } else if (item.kind == PendingChatItem::kStoredMessage) {
      m_viewHost->AppendStoredMessageBody(item.text, item.extraText);
    } else if (item.kind == PendingChatItem::kNotRemind) {
      m_viewHost->ShowNotRemindNotice(item.text, item.extraText);
    }
  }
}

LRESULT CChatDlg::OnNoShakeTipHidden(WPARAM, LPARAM) {
  m_viewHost->OnNoShakeTipHidden();
  return 0;
}

LRESULT CChatDlg::OnNotRemindClicked(WPARAM, LPARAM) {
  return m_viewHost->OnNotRemindClicked();
}

// Leaves a multi-person session and closes its window. Three ways lead there, chosen by running
// transfers and by whether the session has a row in the log; they differ in what is asked and in
// when the server is told.
void CChatDlg::LeaveSession() {
  // There is no session to leave in the other kinds, so the command is a plain close with its
  // usual questions.
  if (m_chat.Kind() != ChatKind::MultiPerson) {
    CloseChatWindow(false);
    return;
  }
  // The leave has to reach the server, so without a connection the window stays open and says why.
  if (!SignedIn()) {
    m_viewHost->AppendHistoryLine(QStringLiteral("您还未登录！\r\n"), kNoticeColour, kNoticeHeight);
    return;
  }
  // The server is told whenever the user leaves, or the user would stay a member and the
  // window come back with the next message. Files in transfer are always asked about; a session
  // kept in the log is left only after the user confirms, with the call or meeting it ends
  // named in the question; otherwise the window's close asks about the call and leaves.
  ChatPromptDialogs prompts(this);
  if (m_files->FilePage().HasActiveTransfers()) {
    if (prompts.Ask(QStringLiteral("有文件正在传输，您确定要退出本次会话吗？"),
                    QStringLiteral("提示"), 3) == 2)
      return;
    SendLeaveSession(m_chat);
    // With a row in the log the close is forced and asks nothing more. Without one it still asks
    // about a call, but not about the transfers, which the leave has just switched off.
    CloseChatWindow(m_chat.MultiLogId() != -1);
    return;
  }
  if (m_chat.MultiLogId() == -1) {
    // The flag puts the leave off until CloseChatWindow has asked its last question. A tab's close
    // returns early to the container, whose forced close then finds the flag still set.
    m_chat.State().leaveOnClose = true;
    CloseChatWindow(false);
    // A refused question keeps the window and the session.
    if (!m_closing) m_chat.State().leaveOnClose = false;
    return;
  }
  // Empty when no call or meeting would end by leaving; the general question is asked in that
  // case.
  const QString voice =
      VoicePageHooks::QuestionText(m_calls->VoiceCall().Question(), VoicePageHooks::Closing::Leave);
  const QString question = voice.isEmpty() ? QStringLiteral("您确定要退出本次会话吗？") : voice;
  if (prompts.Ask(question, QStringLiteral("提示"), 1) == 2) return;
  SendLeaveSession(m_chat);
  // Forced when the question already named the call, so the user is not asked about it twice.
  // Otherwise the close may still ask about a remote assistance.
  CloseChatWindow(!voice.isEmpty());
}

// Closes in two halves: up to the container's part the user or the container can still keep the
// window, after it each step is carried out. Force skips the questions and is what the container
// uses for its tabs.
void CChatDlg::CloseChatWindow(bool force) {
  // Ending calls, removing the tab or hiding can lead back here; the second call finds the flag
  // set and does nothing.
  if (m_closing) return;
  // The user is asked first about a call or a remote assistance that closing ends, then about
  // the file transfers it stops; refusing either keeps the window.
  if (!force) {
    const QString question = m_calls->CloseQuestion();
    ChatPromptDialogs prompts(this);
    // The answer 2 is the refusal, and no question is put when nothing would end.
    if (!question.isEmpty() && prompts.Ask(question, QStringLiteral("提示"), 3) == 2) return;
  }
  // Read once before the stops, because the later step needs to know whether transfers were
  // running when the close began.
  const bool running = m_files->FilePage().HasActiveTransfers();
  if (!force && running && m_chat.State().askOnTransfers &&
      !m_files->FilePage().ConfirmStoppingTransfers())
    return;
  // An unforced close of a tab ends with the container's call, and m_closing is still false then,
  // so the container's forced call is not turned away by the guard at the top.
  ChatTabHost* host = ChatTabHost::Of(*this);
  // The user closing a tab hands over to its container, which closes it by force.
  if (host && !force) return host->CloseTabOf(this);
  // From here on nothing stops the close: the peers learn that the transfers end, and a call
  // or meeting ends through the server before its panel goes.
  m_closing = true;
  if (running) m_files->FilePage().StopTransfers(1);
  // The session is left after the running transfers were stopped, so the members hear of the
  // stopped files while the user still belongs to the session.
  if (m_chat.State().leaveOnClose) SendLeaveSession(m_chat);
  m_files->FilePage().StopTransfers(2);
  m_calls->EndOnClose();
  m_panel->Close();
  // The tab is taken out while the window is still whole, so the container does not go on showing
  // a window about to be deleted.
  if (ChatTabHost* stillDocked = ChatTabHost::Of(*this)) stillDocked->RemoveTab(this);
  // A window that was never shown has no sizes of its own to keep.
  if (m_chat.State().created) m_frame->WriteSizes();
  // Drops what the attention part remembers of the last message before the window goes out of
  // sight.
  m_viewHost->Attention().ForgetMessageStamp();
  hide();
  // The deletion waits for the event loop, because callers are still inside this object:
  // LeaveSession reads m_closing right after the call, and button and key handlers return through
  // the window.
  deleteLater();
}

void CChatDlg::OnCancel() {
  CloseChatWindow(false);
}

LRESULT CChatDlg::OnRemoteAssistUserEnded(WPARAM, LPARAM) {
  m_calls->RemoteAssist().OnViewerUserEnded();
  return 0;
}

LRESULT CChatDlg::OnRemoteAssistNetworkError(WPARAM, LPARAM) {
  m_calls->RemoteAssist().OnNetworkError();
  return 0;
}

LRESULT CChatDlg::OnRemoteAssistVersionError(WPARAM, LPARAM) {
  m_calls->RemoteAssist().OnVersionError();
  return 0;
}

void CChatDlg::changeEvent(QEvent* event) {
  CTenSileDialog::changeEvent(event);
  // The event comes for gaining and for losing the activation alike; the test of the active window
  // lets just the gain through.
  if (event->type() == QEvent::ActivationChange && isActiveWindow())
    m_viewHost->Attention().Activated();
}

LRESULT CChatDlg::OnLocationMapReady(WPARAM wParam, LPARAM lParam) {
  return m_viewHost->OnLocationMapReady(wParam, lParam);
}

LRESULT CChatDlg::OnFileButton(WPARAM wParam, LPARAM lParam) {
  return m_files->OnFileButton(wParam, lParam);
}

LRESULT CChatDlg::OnPasteFilesMessage(WPARAM wParam, LPARAM lParam) {
  return m_files->OnPasteFilesMessage(wParam, lParam);
}

void CChatDlg::dragEnterEvent(QDragEnterEvent* event) {
  // Whether the dragged data is accepted is decided by the files part; the window forwards the
  // event without touching it.
  m_files->OnDragEnter(event);
}

void CChatDlg::dropEvent(QDropEvent* event) {
  m_files->OnDrop(event);
}

LRESULT CChatDlg::OnCommandMessage(WPARAM wParam, LPARAM) {
  // The low 16 bits hold the command id and the high ones a notification code, so 0x00010065 is
  // command 0x65. The result 0 says that the id was not one of the window's.
  return m_commands->OnCommand(static_cast<UINT>(wParam & 0xFFFF)) ? 1 : 0;
}

LRESULT CChatDlg::OnParticipantDblClick(WPARAM wParam, LPARAM) {
  // The message carries the address of the tree that was clicked, so the sender has to keep the
  // tree alive until this returns.
  m_people->OnParticipantDblClick(reinterpret_cast<const COwnerDrawTree*>(wParam));
  return 0;
}

LRESULT CChatDlg::OnHistoryMoreClicked(WPARAM wParam, LPARAM) {
  return m_viewHost->OnHistoryMoreClicked(wParam);
}

LRESULT CChatDlg::OnHistoryPaneClosed(WPARAM, LPARAM) {
  // The pane has hidden itself: the window lets it go as the tab's close mark does, so the
  // panel narrows again, the first page is chosen and the pane's timer stops.
  m_panel->RightTabs().CloseHistoryTab();
  return 0;
}

bool CChatDlg::RouteWheel(const QWheelEvent& event) {
  return m_panel->RightTabs().RouteWheel(event);
}

LRESULT CChatDlg::OnQuickReplyItem(WPARAM wParam, LPARAM lParam) {
  return m_panel->VisitorReplies().OnQuickReplyItem(wParam, lParam);
}

LRESULT CChatDlg::OnDetailLinkClicked(WPARAM wParam, LPARAM) {
  return m_viewHost->OnDetailLinkClicked(wParam);
}

void CChatDlg::OnTimer(UINT_PTR id) {
  // The window takes one timer of its own; the base class gets the others, or its own timers would
  // stop working.
  switch (id) {
    case ChatTimer::kAssistTimeout:
      m_calls->RemoteAssist().CheckAssistTimeout();
      break;
    default:
      CTenSileDialog::OnTimer(id);
      break;
  }
}

void CChatDlg::OnTempSessionRefused() {
  m_viewHost->AppendHistoryLine(
      QStringLiteral("发送失败，对方设置不接收临时会话消息，请先添加为好友！\r\n"), kNoticeColour,
      kNoticeHeight);
  // Nothing the user offers the peer can reach him: his files leave the list and the call ends.
  if (CFileControl* list = m_files->FilePage().FileList()) {
    // Goes through the whole list and takes out what the user offered; files the peer sent stay.
    // An entry without a record is passed over.
    for (const HTREEITEM item : list->ItemsInOrder()) {
      const FileTransferItem* record = list->Record(item);
      if (record && record->outgoing) list->DeleteItem(item);
    }
    // Called once after the loop and not for each item, so the page adjusts itself to the final
    // list.
    m_files->FilePage().AfterListRemoval();
  }
  // Runs even when there is no file list, since the call can exist without any file.
  m_calls->VoiceCall().CloseVoicePanel();
}

LRESULT CChatDlg::OnOutgoingPrepared(WPARAM, LPARAM lParam) {
  m_composer->OnOutgoingPrepared(lParam);
  return 0;
}

LRESULT CChatDlg::OnDrawingSaved(WPARAM, LPARAM lParam) {
  // The message hands over a string on the heap; Take gives it to the unique_ptr, so it is freed
  // even when there is no input to put the picture into.
  const std::unique_ptr<QString> path = kMsgDrawingSaved.Take(lParam);
  if (!path || !m_input) return 0;
  m_composer->InputBox().InsertOutgoingPicture(OutgoingPicture{1, 0, QString(), *path});
  return 0;
}
