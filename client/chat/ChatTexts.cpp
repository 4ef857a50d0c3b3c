/*
 * Builds a chat window's caption from a snapshot of facts and rewrites notice lines, reading
 * nothing but its arguments. MakeChatCaption finishes group and multi-person captions inside its
 * switch, while one-to-one and visitor windows leave the switch and share the peer lookup below
 * it.
 */
#include "ChatTexts.h"

#include <algorithm>

namespace {

bool IsAway(const ContactInfo& c) {
  return c.m_nState == 1;
}
bool IsOnline(const ContactInfo& c) {
  // State 1 is excluded so that nobody counts as both away and online; a contact in state 1 with
  // phone state 2 is away only. The offline count, found by subtraction, relies on this.
  return c.m_nState == 2 || (c.m_nState != 1 && c.m_nPhoneState == 2);
}

}  // namespace

QString PeerStatusText(const ContactInfo& peer) {
  if (peer.m_nState == 2) return QStringLiteral("[在线]");
  if (peer.m_nState == 1) return QStringLiteral("[离开]");
  if (peer.m_nPhoneState == 2) return QStringLiteral("[手机在线]");
  return QStringLiteral("[离线]");
}

ChatCaption MakeChatCaption(const ChatCaptionFacts& facts) {
  ChatCaption caption;
  switch (facts.kind) {
    case ChatKind::PublicGroup:
      caption.windowText = facts.groupName;
      // The number shown is one less than the length of the id list: 51 ids give "(50人)".
      caption.title = QStringLiteral("%1(%2人)")
                          .arg(facts.groupName)
                          .arg(static_cast<long long>(facts.memberIdCount) - 1);
      caption.status = QStringLiteral("群号：%1").arg(facts.groupNumber);
      return caption;
    case ChatKind::MultiPerson: {
      const auto count = [&](auto pred) {
        return std::count_if(facts.members.begin(), facts.members.end(), pred);
      };
      const auto away = count(IsAway);
      const auto online = count(IsOnline);
      // Whoever is neither away nor online: of five members with one away and two online, two are
      // offline.
      const auto offline = static_cast<long long>(facts.members.size()) - away - online;
      caption.title = QStringLiteral("多人对话(%1人)").arg(facts.members.size());
      caption.windowText = caption.title;
      caption.status =
          QStringLiteral("[在线:%1 离开:%2 离线:%3]").arg(online).arg(away).arg(offline);
      return caption;
    }
    case ChatKind::OneToOne:
    case ChatKind::Visitor:
      break;
  }
  const bool visitor = facts.kind == ChatKind::Visitor;
  const auto peer = std::find_if(facts.members.begin(), facts.members.end(),
                                 [&](const ContactInfo& c) { return c.m_nId == facts.peerId; });
  // Without a record for the peer, the id stands in for the name and peerSignedIn stays false.
  if (peer == facts.members.end()) {
    caption.windowText = QString::number(facts.peerId);
    caption.status = visitor ? QString() : QStringLiteral("[离线]");
  } else {
    // The two-argument arg() fills both places in one pass, so a "%2" inside the description is
    // not replaced by the name.
    caption.windowText = visitor && !peer->m_strDescription.isEmpty()
                             ? QStringLiteral("%1(%2)").arg(peer->m_strDescription, peer->m_strName)
                             : peer->m_strName;
    caption.status = visitor ? QString() : PeerStatusText(*peer);
    caption.peerSignedIn = !visitor && (IsOnline(*peer) || IsAway(*peer));
  }
  caption.title = caption.windowText;
  return caption;
}

QString NormalizeNoticeText(QString text) {
  // Must come before the comparison below, whose text ends in "\r\n". One existing "\r\n" leaves
  // the whole text as it is, lone "\n" included.
  if (!text.contains(QStringLiteral("\r\n"))) text.replace(QChar(u'\n'), QStringLiteral("\r\n"));
  if (text == QStringLiteral("对方向您发送语音邀请，请打开会话窗口进行操作。\r\n")) {
    return QStringLiteral("对方向您发送语音邀请。\r\n");
  }
  static const QString meeting = QStringLiteral("创建了语音会议室，请打开会话窗口进行操作。");
  if (text.contains(meeting)) {
    // Cuts from the comma on, which also drops the line end and whatever follows the request, so a
    // line end is added again.
    text.truncate(text.indexOf(QStringLiteral("，请打开会话窗口进行操作。")));
    text += QStringLiteral("\r\n");
  }
  return text;
}
