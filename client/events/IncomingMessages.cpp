#include "IncomingMessages.h"

#include <QStringList>

#include <optional>
#include <set>
#include <vector>

#include "AppToolCalls.h"
#include "ChatLogStatements.h"
#include "ChatWindows.h"
#include "ContactListFunctions.h"
#include "ContactPaneCalls.h"
#include "ContactSettings.h"
#include "DataLineItem.h"
#include "DataLineStatements.h"
#include "EventSoundPlayer.h"
#include "IncomingMessageHost.h"
#include "Log.h"
#include "MessageBoxHost.h"
#include "MessageBoxStore.h"
#include "MessageText.h"
#include "NoticeLine.h"
#include "ReceivedMessageFields.h"
#include "RecipientRange.h"
#include "SessionPaths.h"
#include "TextHelpers.h"
#include "TimeTexts.h"
#include "UiThread.h"
#include "UserSetup.h"

namespace {

// How the lines of a one-to-one conversation look (colours 0x00BBGGRR, heights in twips).
constexpr COLORREF kPeerHeaderColour = 0xFC6E00;
constexpr COLORREF kOwnHeaderColour = 0x408100;
constexpr COLORREF kQueuedBodyColour = 0xFF0000;
constexpr int kHeaderHeight = 200;
constexpr int kContentBody = 1;
constexpr int kContentLocation = 2;
constexpr int kContentNotice = 3;

// The first id of a comma-separated receiver text.
std::int32_t FirstReceiver(const QString& receivers) {
  return receivers.section(u',', 0, 0).trimmed().toInt();
}

// What a presenter writes into a conversation's window for one message.
struct WindowLines {
  QString header;
  QString text;     // the message text, line breaks as "\n"
  QString logText;  // the text as logged: picture codes turned into picture items
  QString style;
  std::int32_t sender = 0;  // the partner or member the new-message strip names
  bool own = false;
  bool notice = false;         // a notice line: no header of its own when shown
  bool notRemind = false;      // shown as an automatic reply with the link "不再提醒"
  bool queuedAsReply = false;  // kept as an automatic reply while the window is hidden
};

// A shown window gets the lines at once, a hidden one keeps them (header, then body).
void WriteToWindow(HWND handle, const WindowLines& lines, const ReceivedMessage& message) {
  ChatDlgCalls& chat = ChatDlgCalls::Current();
  if (ChatWindows::IsShown(handle)) {
    if (lines.notice) {
      chat.AppendHistoryLine(handle, lines.text, kNoticeColour, kNoticeHeight);
      return;
    }
    chat.AppendHistoryLine(handle, lines.header, lines.own ? kOwnHeaderColour : kPeerHeaderColour,
                           kHeaderHeight);
    if (!lines.own) chat.ShowNewMessageTip(handle, lines.sender, lines.text);
    if (lines.notRemind) {
      chat.ShowNotRemindNotice(handle, lines.text, lines.style);
    } else if (message.contentType == kContentBody) {
      chat.AppendMessageBody(handle, lines.logText, lines.style);
    } else if (message.contentType == kContentLocation) {
      chat.RequestLocationMap(handle, lines.text);
    }
    return;
  }
  chat.QueueReceivedItem(handle, {0, 0, lines.header, {}, kPeerHeaderColour, message.time});
  if (lines.queuedAsReply) {
    chat.QueueReceivedItem(handle,
                           {3, 0, lines.text, lines.style, kQueuedBodyColour, message.time});
  } else {
    chat.QueueReceivedItem(handle, {2, message.contentType, lines.logText + QStringLiteral("\r\n"),
                                    lines.style, kQueuedBodyColour, message.time});
  }
}

// "nickname(name)  time" or "nickname  time", and a line break.
QString HeaderOf(const ContactInfo& person, const QString& timeText) {
  return person.m_strRealName.isEmpty()
             ? QStringLiteral("%1  %2\r\n").arg(person.m_strName, timeText)
             : QStringLiteral("%1(%2)  %3\r\n")
                   .arg(person.m_strName, person.m_strRealName, timeText);
}

}  // namespace

CIncomingMessages::CIncomingMessages(MessageBoxHost& box, IncomingMessageHost& host,
                                     CMessageBoxStore& store,
                                     CNoticeMessages::Environment environment)
    : m_box(box),
      m_host(host),
      m_store(store),
      m_notices(box, host, store, std::move(environment)) {}

void CIncomingMessages::OnIncomingMessage(std::unique_ptr<ReceivedMessage> message) {
  if (Present(std::move(message))) PlayMessageSound();
}

bool CIncomingMessages::Present(std::unique_ptr<ReceivedMessage> message) {
  PQ_ASSERT_UI_THREAD();
  if (!message) return false;
  const bool alreadyRead = message->alreadyRead;
  bool playSound = true;
  if (message->contentType == 0) message->contentType = kContentBody;
  switch (message->kind) {
    case 1:
      message->content = StripEmoji(message->content);
      OnSingleChatMessage(*message, playSound);
      break;
    case 2:
    case 5:
      message->content = StripEmoji(message->content);
      OnGroupChatMessage(*message, playSound);
      break;
    case 3:
      m_notices.OnBroadcastMessage(*message, playSound);
      break;
    case 4:
      m_notices.OnSystemMessage(*message, playSound);
      break;
    case 6:
      m_notices.OnOaMessage(*message, playSound);
      break;
    case 7:
    case 8:
    case 9:
      if (message->kind != 7) message->content = StripEmoji(message->content);
      OnDataLineText(*message);
      break;
    default:
      LogInfo(u"received message of kind %d not presented\r\n", message->kind);
      playSound = false;
      break;
  }
  message.reset();
  return playSound && !alreadyRead && UserSetup::Instance().voiceOn == 1;
}

void CIncomingMessages::OnSingleChatMessage(ReceivedMessage& message, bool& playSound) {
  const UserSetup& setup = UserSetup::Instance();
  const ContactInfo own = m_host.OwnRecord();
  const std::int32_t sender = SenderIdOf(message);
  const std::int32_t receiver = FirstReceiver(message.receivers);
  std::int32_t partner = sender;
  bool ownMessage = false;
  if (sender == own.m_nId) {
    // Sent by the user from another terminal.
    partner = receiver;
    playSound = false;
    message.alreadyRead = true;
    ownMessage = true;
  }
  const bool notice = message.contentType == kContentNotice;
  const bool hasFont = HasFontRecord(message);
  const bool markedAutoReply = IsMarkedAutoReply(message);
  if (markedAutoReply && m_host.AutoReplyHidden(partner)) {
    playSound = false;
    return;
  }

  ChatWindows* windows = m_host.Windows();
  const ChatWindows::IncomingRules rules{setup.pop == 1, m_box.MessageBoxWindowOpen()};
  std::optional<ChatWindows::IncomingWindow> window;
  if (windows) window = windows->FindSingleChatWindowForIncoming(partner, message.time, -1, rules);
  const ContactInfo contact = m_host.Contact(partner);
  const QString timeText = FormatMessageTime(0, message.time);
  if (!window && windows) {
    window = windows->CreateSingleChatWindow(message.chatType, partner, contact.m_nAvatar,
                                             message.time, message.alreadyRead, rules);
  }

  WindowLines lines;
  lines.header = ownMessage ? HeaderOf(own, timeText)
                            : FormatUserDisplayName(contact) + QStringLiteral("  ") + timeText +
                                  QStringLiteral("\r\n");
  lines.sender = partner;
  lines.own = ownMessage;
  lines.notice = notice;
  lines.notRemind = markedAutoReply && !ownMessage;
  lines.queuedAsReply = markedAutoReply;
  lines.style = notice ? CMessageBoxStore::kNoticeStyle : StyleOf(message);
  lines.logText =
      notice ? message.content
             : ConvertInsPic2Tags(LogTextOf(message.content, ownMessage ? own.m_nId : partner));
  lines.text = message.content;
  lines.text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  SingleLogRow row;
  row.sender = sender;
  row.receiver = receiver;
  row.chatType = notice ? 2 : message.chatType;
  row.messageType = message.contentType;
  row.style = lines.style;
  row.content = notice ? message.content + QStringLiteral("\r\n") : lines.logText;
  row.logTime = message.time;

  if (!window) {
    // No window can be made: the message is still kept in the log and the box.
    playSound = false;
    LogInfo(u"no window for the message of %d: kept in the log and the message box\r\n", partner);
    WriteSingleLog(row);
    m_host.RecordRecentMessage(0, partner, 0, 0, message.time, row.content);
    if (!message.alreadyRead) m_store.StoreMessageInBox(message, {}, IsAutoReply(message));
    return;
  }

  ChatDlgCalls& chat = ChatDlgCalls::Current();
  const HWND handle = window->window;
  if (contact.m_bIsVisitor) chat.ShowVisitorTyping(handle, {});
  const bool muted = IsMessageNoHint(0, static_cast<std::uint32_t>(partner));
  if (!message.alreadyRead) windows->PresentChatWindow(*window, muted, rules);
  chat.SetLastReceivedId(handle, ServerIdOf(message));
  if (ownMessage || muted) playSound = false;
  // Whether the window is shown is read afresh from here on: it may have popped up above.
  WriteToWindow(handle, lines, message);
  WriteSingleLog(row);
  m_host.RecordRecentMessage(0, partner, 0, 0, message.time, row.content);

  if (!ownMessage && own.m_nState == 1 && hasFont && !markedAutoReply && setup.replayTate == 1 &&
      !setup.replyText.isEmpty() && !message.isCatchUp &&
      !IsRecipientRefused(partner, RestrictionScope::Messages, LookupOf(m_host))) {
    chat.SendAutoReply(handle, setup.replyText);
  }

  if (ChatWindows::IsShown(handle)) return;
  if (message.alreadyRead) {
    if (m_store.RemoveMessageBoxEntry(1, partner, 0, 0, 0, false))
      windows->RemoveUnreadSessionKey(window->key, true, true, true, false);
    return;
  }
  m_store.StoreMessageInBox(message, {}, IsAutoReply(message));
  if (m_box.MessageBoxWindowOpen() && setup.pop == 0) m_box.FlashMessageBoxWindow();
}

void CIncomingMessages::OnGroupChatMessage(ReceivedMessage& message, bool& playSound) {
  const UserSetup& setup = UserSetup::Instance();
  const ContactInfo own = m_host.OwnRecord();
  // A member joined a public group: a notice line of the group's system.
  const bool joinNotice = message.sender == u"加入群系统消息";
  const std::int32_t sender = joinNotice ? 0 : SenderIdOf(message);
  const bool ownMessage = !joinNotice && sender == own.m_nId;
  if (ownMessage) {
    playSound = false;
    message.alreadyRead = true;
  }
  std::vector<std::int32_t> ids;
  for (const QString& part : message.receivers.split(u',', Qt::SkipEmptyParts)) {
    bool ok = false;
    const std::int32_t id = part.trimmed().toInt(&ok);
    if (ok) ids.push_back(id);
  }
  if (ids.empty()) {
    playSound = false;
    return;
  }
  // A public group is named by its server id alone, or as creator 0 and its server id (the
  // form its own window sends); anything else is a multi-person conversation: creator, chat
  // id, members.
  const bool publicGroup = ids.size() == 1 || ids[0] == 0;
  const std::int32_t creatorId = publicGroup ? 0 : ids[0];
  const std::int32_t chatId = ids.size() == 1 ? ids[0] : ids[1];
  // Logged and boxed in the one form a public group's record is kept in.
  if (publicGroup) message.receivers = QString::number(chatId);
  if (publicGroup && !joinNotice && !m_host.IsPublicGroupMember(chatId)) {
    playSound = false;
    LogInfo(u"message of %d for group %d dropped: the user is no member\r\n", sender, chatId);
    return;
  }

  ChatWindows* windows = m_host.Windows();
  const ChatWindows::IncomingRules rules{setup.pop == 1, m_box.MessageBoxWindowOpen()};
  std::optional<ChatWindows::IncomingWindow> window;
  if (windows) {
    window =
        windows->FindGroupChatWindowForIncoming(sender, message.time, creatorId, chatId, -1, rules);
  }
  const ContactInfo contact = m_host.Contact(sender);
  if (!window && windows && !publicGroup) {
    std::vector<std::int32_t> members{creatorId, chatId};
    if (!ownMessage) members.push_back(sender);
    for (std::size_t i = 2; i < ids.size(); ++i) {
      if (ids[i] != own.m_nId && ids[i] != sender) members.push_back(ids[i]);
    }
    window = windows->CreateGroupChatWindow(sender, contact.m_nAvatar, message.time, members,
                                            message.alreadyRead, rules);
  }

  WindowLines lines;
  lines.header = HeaderOf(contact, FormatMessageTime(0, message.time));
  lines.sender = sender;
  lines.own = ownMessage;
  lines.notice = joinNotice;
  lines.style = joinNotice ? CMessageBoxStore::kNoticeStyle : StyleOf(message);
  lines.logText = joinNotice ? message.content : LogTextOf(message.content, sender);
  lines.text = message.content;
  lines.text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));

  std::int32_t logId = FindMultiLogId(creatorId, chatId);
  if (logId == 0) {
    logId = InsertMultiLog(creatorId, chatId, message.receivers, lines.logText, message.time);
    // A new multi-person conversation is kept with its members (the user left out), named by
    // its first words when its creator is unknown.
    if (!publicGroup) {
      std::vector<std::int32_t> members;
      for (std::size_t i = 2; i < ids.size(); ++i) {
        if (ids[i] != own.m_nId) members.push_back(ids[i]);
      }
      if (!ownMessage && sender != 0) members.push_back(sender);
      ContactPaneCalls::Current().SaveRecentGroup(creatorId, chatId, members,
                                                  lines.logText.left(10));
    }
  }
  if (logId != 0) {
    InsertMultiLogMessage(logId, sender, message.contentType, lines.style, lines.logText,
                          message.time);
  }
  if (!publicGroup) ContactPaneCalls::Current().TouchRecentGroup(creatorId, chatId);
  m_host.RecordRecentMessage(publicGroup ? 2 : 1, sender, creatorId, chatId, message.time,
                             lines.logText);
  message.kind = 2;  // a conversation named by its first receiver is kept as a group's

  if (!window) {
    // No window can be made (a public group's comes with its pane): kept in the log and box.
    playSound = false;
    if (!message.alreadyRead) m_store.StoreMessageInBox(message, {}, false);
    return;
  }
  ChatDlgCalls& chat = ChatDlgCalls::Current();
  const HWND handle = window->window;
  const bool muted = publicGroup && IsMessageNoHint(1, static_cast<std::uint32_t>(chatId));
  if (!message.alreadyRead) windows->PresentChatWindow(*window, muted, rules);
  if (const std::int64_t sid = ServerIdOf(message); sid != 0) chat.SetLastReceivedId(handle, sid);
  if (ownMessage || muted) playSound = false;
  WriteToWindow(handle, lines, message);

  if (ChatWindows::IsShown(handle)) return;
  if (message.alreadyRead) {
    if (m_store.RemoveMessageBoxEntry(2, 0, creatorId, chatId, 0, false))
      windows->RemoveUnreadSessionKey(window->key, true, true, true, false);
    return;
  }
  m_store.StoreMessageInBox(message, {}, false);
  if (m_box.MessageBoxWindowOpen() && setup.pop == 0) m_box.FlashMessageBoxWindow();
}

void CIncomingMessages::OnMessageNotDelivered(WPARAM code,
                                              std::unique_ptr<ReceivedMessage> message) {
  PQ_ASSERT_UI_THREAD();
  if (!message) return;
  const std::int32_t ownId = m_host.OwnRecord().m_nId;
  QString text = message->content;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  if (code == 1) {
    // Only a visitor conversation's refusal: the service's reason.
    if (message->chatType != 12) return;
    ShowSendFailure(1, text + QStringLiteral("\r\n"), message->time,
                    FirstReceiver(message->receivers), {ownId});
    return;
  }
  if (code != 0) return;
  const QString notice = FormatMessageTime(0, message->time) + QStringLiteral(":“") +
                         MessageToPlainSummary(text) + QStringLiteral("” 发送失败！\r\n");
  if (message->kind == 1) {
    ShowSendFailure(1, notice, message->time, FirstReceiver(message->receivers), {ownId});
  } else if (message->kind == 2) {
    std::vector<std::int32_t> ids;
    for (const QString& part : message->receivers.split(u',', Qt::SkipEmptyParts))
      ids.push_back(part.trimmed().toInt());
    if (ids.size() >= 3) ShowSendFailure(2, notice, message->time, ids[2], ids);
  } else if (message->kind == 3) {
    m_notices.OnBroadcastNotSent(*message);
  }
}

void CIncomingMessages::ShowSendFailure(int kind, const QString& notice, std::uint32_t time,
                                        std::int32_t partner,
                                        const std::vector<std::int32_t>& ids) {
  ChatWindows* windows = m_host.Windows();
  if (!windows) return;
  const UserSetup& setup = UserSetup::Instance();
  const std::int32_t ownId = m_host.OwnRecord().m_nId;
  const ChatWindows::IncomingRules rules{setup.pop == 1, m_box.MessageBoxWindowOpen()};
  std::optional<ChatWindows::IncomingWindow> window;
  bool muted = false;
  std::int32_t creatorId = 0;
  std::int32_t chatId = 0;
  if (kind == 1) {
    window = windows->FindSingleChatWindowForIncoming(partner, time, 0, rules);
    if (!window) window = windows->CreateSingleChatWindow(1, partner, 0, time, false, rules);
    muted = IsMessageNoHint(0, static_cast<std::uint32_t>(partner));
  } else {
    creatorId = ids[0];
    chatId = ids[1];
    window = windows->FindGroupChatWindowForIncoming(partner, time, creatorId, chatId, 0, rules);
    if (!window && creatorId != 0) {
      std::vector<std::int32_t> members{creatorId, chatId};
      for (std::size_t i = 2; i < ids.size(); ++i) {
        if (ids[i] != ownId) members.push_back(ids[i]);
      }
      window = windows->CreateGroupChatWindow(partner, 0, time, members, false, rules);
    }
  }
  if (!window) {
    LogInfo(u"no window for the failure notice of conversation %d\r\n", partner);
    return;
  }
  ChatDlgCalls& chat = ChatDlgCalls::Current();
  const HWND handle = window->window;
  windows->PresentChatWindow(*window, muted, rules);
  const QString& style = CMessageBoxStore::kNoticeStyle;
  if (ChatWindows::IsShown(handle)) {
    chat.AppendHistoryLine(handle, notice, kNoticeColour, kNoticeHeight);
  } else {
    chat.QueueReceivedItem(handle, {2, kContentBody, notice, style, kNoticeColour, time});
  }
  if (kind == 1) {
    InsertSingleLog({ownId, partner, 2, kContentNotice, style, notice, time});
  } else {
    std::int32_t logId = FindMultiLogId(creatorId, chatId);
    if (logId == 0) {
      QStringList members;
      for (std::int32_t id : ids)
        members.append(QString::number(id));
      logId = InsertMultiLog(creatorId, chatId, members.join(u','), notice, time);
    }
    if (logId != 0) InsertMultiLogMessage(logId, ownId, kContentNotice, style, notice, time);
    m_host.RecordRecentMessage(creatorId == 0 ? 2 : 1, ownId, creatorId, chatId, time, notice);
  }
  if (ChatWindows::IsShown(handle)) return;
  m_store.AddNoticeToMessageBox(notice, partner, ids, time, kind, 0, {});
  if (m_box.MessageBoxWindowOpen() && setup.pop == 0) m_box.FlashMessageBoxWindow();
}

void CIncomingMessages::OnDataLineText(const ReceivedMessage& message) {
  DataLineItem item;
  item.device = message.kind - 6;
  item.logtype = 1;
  item.logtime = static_cast<std::int32_t>(message.time);
  item.content = message.content;
  if (message.alreadyRead) {
    if (InsertDataLine(item) == 0)
      LogInfo(u"data-line text of device %d not logged\r\n", item.device);
    return;
  }
  AppToolCalls::Current().OnDataLineText(item);
}

void PlayMessageSound() {
  const UserSetup& setup = UserSetup::Instance();
  if (setup.msgOpen != 1) return;
  EventSoundPlayer::Current().Play(setup.msgPath, false);
}
