// Whether the service bars the user from sending to the receivers of a conversation window.

#include "ChatSendRight.h"

#include "ChatConversation.h"
#include "SendPermission.h"

ChatSendRight::ChatSendRight(const ChatConversation& chat,
                             std::function<void(const QString& line)> line)
    : m_chat(chat), m_line(std::move(line)) {}

bool ChatSendRight::Check(bool forFiles) {
  // A public group passes unchecked, with m_allowed and m_notice left as they were.
  if (m_chat.Kind() == ChatKind::PublicGroup) return false;
  m_allowed.clear();
  m_notice.clear();
  const std::vector<std::int32_t> receivers = m_chat.Kind() == ChatKind::MultiPerson
                                                  ? m_chat.Members()
                                                  : std::vector<std::int32_t>{m_chat.PeerId()};
  SendPermission permission = CheckSendPermission(receivers, forFiles);
  // Kept even when nobody is barred, so Allowed then still tells who may be reached.
  m_allowed = std::move(permission.allowed);
  if (!permission.forbidden) return false;
  if (!permission.names.isEmpty()) {
    m_notice = (forFiles ? QStringLiteral("您被禁止发送文件给%1，详情请咨询管理员！\r\n")
                         : QStringLiteral("您被禁止发送信息给%1，详情请咨询管理员！\r\n"))
                   .arg(permission.names);
  }
  return true;
}

// Barring some receivers is not enough for true: with one of three barred and two allowed, the
// notice is written and the result is false.
bool ChatSendRight::Barred(bool forFiles, const QString& failedWork) {
  if (!Check(forFiles)) return false;
  if (!m_notice.isEmpty()) {
    QString text = m_notice;
    // The text replaced must match the ending of both notices in Check exactly; if one changes
    // alone, the failed work is silently left out.
    if (!failedWork.isEmpty())
      text.replace(QStringLiteral("，详情请咨询管理员！\r\n"),
                   QStringLiteral("，%1，详情请咨询管理员！\r\n").arg(failedWork));
    m_line(text);
  }
  return m_allowed.empty();
}
