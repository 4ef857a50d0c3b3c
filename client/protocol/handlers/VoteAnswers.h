#pragma once
// The vote answers and notices of the application channel, run by the application-centre
// panel on its thread for each answer it receives (kMsgVoteAnswer). They store what the
// server sent in the vote tables of the main database and tell the panel through
// kMsgVoteNotice. Every read is checked against the bytes received; a short or inconsistent
// answer stops its handler.

#include <cstdint>

#include "InboundPacket.h"
#include "WinTypes.h"

// To the application-centre panel: wparam a notice code, lparam its value.
inline constexpr UINT kMsgVoteNotice = WM_USER + 2115;  // 3139

enum VoteNoticeCode : WPARAM {
  kVoteListChanged = 0,  // lparam 3: own vote added or a state changed; 6: another's vote added
  kVoteCountsChanged = 1,
  kVoteCommentsChanged = 2,
  kVoteDeleted = 4,  // lparam the vote sid
  kVoteAnswerCode = 5,
  kVoteStartRight = 7  // lparam 1 the user may start votes, 0 not (from the personal settings)
};

// Options of one vote that the client stores at most.
inline constexpr std::uint32_t kMaxVoteOptions = 20;

// Runs the handler of the answer's command; other commands are ignored.
void HandleVoteAnswer(const InboundPacket& answer);

void OnNewVoteAck(const InboundPacket& answer);      // 31002
void OnVoteAck(const InboundPacket& answer);         // 31004
void OnVoteNotice(const InboundPacket& answer);      // 31005
void OnDeleteVoteAck(const InboundPacket& answer);   // 31007
void OnVoteDeleted(const InboundPacket& answer);     // 31008
void OnVoteList(const InboundPacket& answer);        // 31010
void OnVoteResult(const InboundPacket& answer);      // 31012
void OnVoteCommentAck(const InboundPacket& answer);  // 31014
void OnVoteComments(const InboundPacket& answer);    // 31016
