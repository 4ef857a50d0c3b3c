/*
 * Turns received notices into log rows, windows, message-box entries and tray bubbles. A broadcast
 * is split into recipient ids and body, logged, and then handed to ShowOrKeepHidden; when that
 * returns false, the caller adds the message-box entry and flashes the box window. The failure and
 * refusal notices take the same path, but their window and box times come from NextNoticeTime,
 * whose last result is the state these calls share. System and OA messages touch neither log nor
 * box: once parsed and accepted, they fill a BubbleMessage for the tray.
 */
#include "NoticeMessages.h"

#include <QDateTime>
#include <QFile>

#include <span>
#include <vector>

#include "AppPaths.h"
#include "BroadcastRichBody.h"
#include "BroadcastWindowCalls.h"
#include "ChatLogStatements.h"
#include "ChatWindows.h"
#include "IncomingMessageHost.h"
#include "Log.h"
#include "MessageBoxHost.h"
#include "MessageBoxStore.h"
#include "NoticeMessageTexts.h"
#include "NoticeRows.h"
#include "PendingNotices.h"
#include "ReceivedMessage.h"
#include "ReceivedMessageFields.h"
#include "SessionPaths.h"
#include "TextLists.h"
#include "TipsCalls.h"
#include "UiThread.h"
#include "UserSetup.h"

namespace {

// Kind given to the pending notices, and to the box entries built here for failures and refusals.
constexpr int kBroadcastNotice = 3;
constexpr std::uint32_t kOaDisplayValue = 6000;
// Precedes the body in the log and in the message box only; the window gets the bare body and the
// failed flag instead.
const QString kNotSentPrefix = QStringLiteral("系统提示：广播消息发送失败！");
const QString kRefusedTitle = QStringLiteral("系统提示：禁止发送消息！");

// Writes the broadcast into the broadcast log: with a formatted body, that body is the content
// and the plain body the style text; without one the plain body is the content.
void StoreBroadcast(std::int32_t sender, const QString& partnerText, const QString& richBody,
                    std::int64_t time, const QString& body) {
  const bool rich = !richBody.isEmpty();
  InsertBroadcastLog(sender, partnerText, rich ? body : QString::fromUtf16(kPlainBroadcastStyle),
                     rich ? richBody : body, time);
}

QString ReceivedPictureFolder() {
  return SessionPaths::UserFolder() + QStringLiteral("/recvpic");
}

// Runs for each system message, so a changed file counts without a restart. At most 255 bytes are
// parsed. A file that cannot be opened gives nullopt, which OnSystemMessage passes on to
// IsSystemMessageShown rather than dropping the message itself.
std::optional<std::uint32_t> ReadProgramVersion() {
  const QString path = AppPaths::ProgramPath(QStringLiteral("version.txt"));
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    LogInfo(u"file open: %s %s\r\n", path, file.errorString());
    return std::nullopt;
  }
  return ProgramVersionNumber(file.read(255));
}

}  // namespace

CNoticeMessages::Environment CNoticeMessages::ProgramEnvironment() {
  return {[] { return QDateTime::currentSecsSinceEpoch(); }, ReadProgramVersion};
}

CNoticeMessages::CNoticeMessages(MessageBoxHost& box, IncomingMessageHost& host,
                                 CMessageBoxStore& store, Environment environment)
    : m_box(box), m_host(host), m_store(store), m_environment(std::move(environment)) {}

std::int64_t CNoticeMessages::NextNoticeTime(std::int64_t time) {
  // Zero means no notice yet, so the first time is taken as it is. After a notice at 1000, a
  // second one for 1000 gets 1001 and a third 1002, while one for 1500 keeps 1500.
  if (m_lastNoticeTime != 0 && m_lastNoticeTime >= time) time = m_lastNoticeTime + 1;
  m_lastNoticeTime = time;
  return time;
}

void CNoticeMessages::FlashMessageBox() {
  if (m_box.MessageBoxWindowOpen()) m_box.FlashMessageBoxWindow();
}

bool CNoticeMessages::ShowOrKeepHidden(const BroadcastShown& broadcast, std::int32_t noticeId,
                                       std::int32_t avatarIndex, std::int64_t noticeTime) {
  BroadcastWindowCalls& windows = BroadcastWindowCalls::Current();
  // The setting is tested first, so no visible window is made while pop-ups are off. A window that
  // cannot be made falls through to the hidden path, so the broadcast still reaches the message
  // box.
  if (UserSetup::Instance().pop == 1 && windows.CreateBroadcastShown(broadcast, true) != HWND{})
    return true;
  // Once the message box window is open the broadcast waits there alone.
  if (m_box.MessageBoxWindowOpen()) return false;
  ChatWindows* chatWindows = m_host.Windows();
  PendingNotices* pending = m_box.Pending();
  if (!chatWindows || !pending) return false;
  // The hidden window must exist before Register can give its key, and the pending notice needs
  // that key to refer to the window. From here on the result is false even on success, because the
  // caller must still add the box entry.
  const HWND window = windows.CreateBroadcastShown(broadcast, false);
  if (window == HWND{}) return false;
  const QString key = chatWindows->Register(1, window);
  pending->AddPendingNotice(kBroadcastNotice, noticeId, avatarIndex, noticeTime, key, -1, -1, {});
  return false;
}

void CNoticeMessages::OnBroadcastMessage(ReceivedMessage& message, bool& playSound) {
  const std::int32_t sender = SenderIdOf(message);
  const BroadcastText parts = SplitBroadcastText(message.content);
  // Replaced before any branch, so that StoreMessageInBox below gets the body without the
  // recipient ids in front.
  message.content = parts.body;
  if (sender == m_box.OwnUserId()) {
    // Sent by the user from another terminal: only logged.
    playSound = false;
    const QString richBody = TakeBroadcastRichBody(message.picturePaths, ReceivedPictureFolder());
    StoreBroadcast(sender, parts.ids, richBody, message.time, parts.body);
    return;
  }
  std::vector<std::int32_t> recipients;
  SplitIdList(recipients, parts.ids);
  const ContactInfo contact = m_host.Contact(sender);
  BroadcastShown broadcast;
  broadcast.senderId = sender;
  broadcast.senderName = contact.m_strName;
  broadcast.recipientNames = m_host.NameList(recipients);
  broadcast.recipientIds = parts.ids;
  broadcast.body = parts.body;
  broadcast.richBody = TakeBroadcastRichBody(message.picturePaths, ReceivedPictureFolder());
  broadcast.time = message.time;
  broadcast.serverId = ServerIdOf(message);
  // Logged before the alreadyRead test: a broadcast read elsewhere still gets its log row, but no
  // window, pending notice or box entry.
  StoreBroadcast(sender, parts.ids, broadcast.richBody, message.time, parts.body);
  if (message.alreadyRead) return;
  if (ShowOrKeepHidden(broadcast, sender, contact.m_nAvatar, message.time)) return;
  m_store.StoreMessageInBox(message, broadcast.richBody, false);
  FlashMessageBox();
}

void CNoticeMessages::OnSystemMessage(ReceivedMessage& message, bool& playSound) {
  // The header travels in the message's font bytes, not in its content; content is used unchanged
  // as the bubble's text.
  const auto header = ParseSystemHeader(std::span<const std::uint8_t>(message.font));
  if (!header) {
    playSound = false;
    LogInfo(u"system message without its header dropped\r\n");
    return;
  }
  // The version and the clock are read at the moment of the decision. A message not meant for this
  // client also loses its sound, as playSound would otherwise keep the caller's value.
  const bool shown = IsSystemMessageShown(*header, m_environment.programVersion(),
                                          m_environment.now(), message.receivers);
  if (!shown) {
    playSound = false;
    return;
  }
  BubbleMessage bubble;
  bubble.kind = BubbleMessage::Kind::System;
  bubble.displayValue = header->displayValue;
  bubble.title = QStringLiteral("系统消息");
  bubble.subject = header->text;
  bubble.time = message.time;
  bubble.text = message.content;
  bubble.alreadyRead = message.alreadyRead;
  TipsCalls::Current().ShowMessageBubble(bubble);
}

void CNoticeMessages::OnOaMessage(ReceivedMessage& message, bool& playSound) {
  // Text that does not split into the OA parts is dropped without a bubble or a sound.
  const auto oa = SplitOaText(message.content);
  if (!oa) {
    playSound = false;
    return;
  }
  BubbleMessage bubble;
  bubble.kind = BubbleMessage::Kind::Oa;
  bubble.displayValue = kOaDisplayValue;
  bubble.title = QStringLiteral("来自OA系统消息");
  bubble.subject = oa->subject;
  bubble.time = message.time;
  bubble.text = oa->content;
  bubble.oaName = oa->oaName;
  bubble.mailAddress = oa->mailAddress;
  bubble.senderName = message.sender;
  bubble.alreadyRead = message.alreadyRead;
  TipsCalls::Current().ShowMessageBubble(bubble);
}

void CNoticeMessages::OnBroadcastNotSent(const ReceivedMessage& message) {
  const BroadcastText parts = SplitBroadcastText(message.content);
  std::vector<std::int32_t> recipients;
  SplitIdList(recipients, parts.ids);
  // Leaves before NextNoticeTime, so a text without recipients does not use up a notice time.
  if (recipients.empty()) return;
  const std::int64_t time = NextNoticeTime(message.time);
  const std::int32_t partner = SenderIdOf(message);
  QString idsText;
  // The ids are written again from the parsed list, so the log, the window and the box entry all
  // name the same recipients.
  JoinIdList(recipients, idsText);
  BroadcastShown broadcast;
  broadcast.senderId = partner;
  broadcast.senderName = m_host.Contact(partner).m_strName;
  broadcast.recipientNames = m_host.NameList(recipients);
  broadcast.recipientIds = idsText;
  broadcast.body = parts.body;
  broadcast.richBody = TakeBroadcastRichBody(message.picturePaths, ReceivedPictureFolder());
  broadcast.time = time;
  broadcast.failed = true;
  // The formatted body is left out of the log here, which makes the prefixed plain text the
  // content; the window and the box entry still get it.
  StoreBroadcast(partner, idsText, {}, time, kNotSentPrefix + parts.body);
  if (ShowOrKeepHidden(broadcast, partner, 0, time)) return;
  m_store.AddNoticeToMessageBox(kNotSentPrefix + parts.body, partner, recipients, time,
                                kBroadcastNotice, 0, broadcast.richBody);
  FlashMessageBox();
}

void CNoticeMessages::OnSendRefusedNotice(std::unique_ptr<QString> text) {
  PQ_ASSERT_UI_THREAD();
  if (!text || text->isEmpty()) return;
  const std::int32_t ownId = m_box.OwnUserId();
  const std::int64_t now = m_environment.now();
  BroadcastShown notice;
  notice.senderName = QStringLiteral("系统");
  notice.recipientNames = m_host.OwnRecord().m_strName;
  notice.system = true;
  notice.body = *text;
  notice.time = now;
  // The text is passed both as formatted and as plain body. Being non-empty, it takes the
  // formatted branch of StoreBroadcast and fills content and style text alike, with the title in
  // the place of the recipient ids.
  StoreBroadcast(ownId, kRefusedTitle, *text, now, *text);
  const std::int64_t noticeTime = NextNoticeTime(now);
  // Window, pending notice and box entry share this time, while the log row above carries the
  // clock's own.
  notice.time = noticeTime;
  if (ShowOrKeepHidden(notice, ownId, -1, noticeTime)) return;
  ReceivedMessage stored;
  stored.kind = kBroadcastNotice;
  stored.sender = QString::number(ownId);
  // The user is both sender and receiver, since the notice comes from this client and not from a
  // contact.
  stored.receivers = stored.sender;
  stored.content = *text;
  stored.time = static_cast<std::uint32_t>(noticeTime);
  m_store.StoreMessageInBox(stored, {}, false);
  FlashMessageBox();
}
