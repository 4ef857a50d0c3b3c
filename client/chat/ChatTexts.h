#pragma once
// The texts a chat window shows of its conversation: the caption (window text, title and
// status) and the rewriting of every notice line before it enters the message view. Pure
// functions.

#include <QString>

#include <cstdint>
#include <vector>

#include "ChatKind.h"
#include "ContactInfo.h"

struct ChatCaption {
  QString windowText;
  QString title;
  QString status;
  // A one-to-one peer who is not offline (his status turns red while he is marked).
  bool peerSignedIn = false;
};

struct ChatCaptionFacts {
  ChatKind kind = ChatKind::OneToOne;
  std::int32_t peerId = 0;
  // The records of the conversation: the members (or the peer), the user's own last.
  std::vector<ContactInfo> members;
  // Public groups: name, the length of the member-id list and the number the user sees.
  QString groupName;
  std::size_t memberIdCount = 0;
  std::uint32_t groupNumber = 0;
};

ChatCaption MakeChatCaption(const ChatCaptionFacts& facts);

// "[在线]", "[离开]", "[手机在线]" or "[离线]" of a one-to-one peer.
QString PeerStatusText(const ContactInfo& peer);

// Every "\n" becomes "\r\n" unless the text has a "\r\n" already; the voice invitation's and
// the voice meeting's notices lose their request to open the window.
QString NormalizeNoticeText(QString text);
