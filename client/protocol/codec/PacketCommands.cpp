/*
 * Sorts command numbers into kinds, by lookup in three constant tables and by range checks on the
 * feed and vote blocks of the application channel. The tables are searched by halving, so their
 * order matters and is checked while compiling. IsValidCommand joins the general limit with the
 * two blocks, and DecodePacket relies on it to refuse a packet. The functions keep no state, so
 * they can be called in any order and from any thread.
 */
#include "PacketCommands.h"

#include <algorithm>
#include <array>

#include "CommandNumbers.h"
#include "MessagePacket.h"

namespace {

// The session's 50, then the application channel's fragmented answers.
constexpr std::array<std::uint16_t, 59> kServerPartCommands = {
    CMDG_CONTACT_LIST,
    CMDG_CONTACT_UPDATE,
    CMDG_PRESENCE_LIST,
    CMDG_BROADCAST,
    CMDG_STORED_MESSAGE,
    CMDG_MULTICHAT_INVITE,
    CMDG_FILE_NOTICE,
    CMDG_AVATAR_FILE,
    CMDG_OFFLINE_FILE_NOTICE,
    CMDG_FOLDER_NOTICE,
    CMDG_SEND_RESTRICTIONS,
    CMDG_FLAGGED_IDS,
    CMDG_CONTACT_IDS,
    CMDG_STORED_MESSAGE_OLD_IDS,
    CMDG_CHAT,
    CMDG_MAIL_DOMAINS,
    CMDG_TERMINALS,
    CMDG_CUSTOM_GROUPS,
    CMDG_ORGANISATION_ROWS,
    CMDG_SYSTEM_NOTICE,
    CMDG_PUBLIC_GROUPS,
    CMDG_SHOWN_DEPARTMENTS,
    CMDG_GROUP_MEMBERS_ADDED,
    CMDG_GROUP_MEMBERS_REMOVED,
    CMDG_GROUP_ADMINS,
    CMDG_CONFERENCE_CREATE,
    CMDG_CONFERENCE_MEMBERS,
    CMDG_NO_HINT_LIST,
    CMDG_PERSONAL_SETTINGS_LIST,
    CMDG_FRIEND_GROUPS,
    CMDG_FRIEND_SYNC,
    CMDG_ORG_SETTINGS,
    CMDG_CONTACT_SEARCH_ANSWER,
    CMDG_MISSED_MESSAGE,
    CMDG_READ_MARKS,
    CMDG_GROUP_FIND_ANSWER,
    CMDG_VISITOR_LIST,
    CMDG_VISITOR_STATES,
    CMDG_PRIVATE_REPLIES,
    CMDG_PUBLIC_REPLIES,
    CMDG_PUBLIC_FILES,
    CMDG_VISITOR_CHAT,
    CMDG_WEB_VISITOR_MESSAGE,
    CMDG_WECHAT_VISITOR_MESSAGE,
    CMDG_APP_VISITOR_MESSAGE,
    CMDG_LOCATION_MESSAGE,
    CMDG_VISITOR_MESSAGES,
    CMDG_UNREAD_PARTS_285,
    CMDG_UNREAD_PARTS_287,
    CMDG_VISITOR_TYPING,
    CMDG_FEED_LIST,
    CMDG_FEED_DETAILS,
    CMDG_FEED_NOTICE_LIST,
    CMDG_FEED_AUTHOR_POSTS,
    CMDG_FEED_NOTICE_DETAILS,
    CMDG_FEED_UPDATE_LIST,
    CMDG_VOTE_LIST,
    CMDG_VOTE_RESULT,
    CMDG_VOTE_COMMENTS,
};

// The session's 29, then the application channel's fragmented requests.
constexpr std::array<std::uint16_t, 38> kClientPartCommands = {
    CMDG_CONTACT_UPDATE,
    CMDG_BROADCAST,
    CMDG_MULTICHAT_INVITE,
    CMDG_MULTICHAT_LEAVE,
    CMDG_FILE_NOTICE,
    CMDG_AVATAR_UPLOAD,
    CMDG_OFFLINE_FILE_NOTICE,
    CMDG_FOLDER_NOTICE,
    CMDG_CHAT,
    CMDG_CUSTOM_GROUP_ADD,
    CMDG_CUSTOM_GROUP_UPDATE,
    CMDG_CUSTOM_GROUP_DELETE,
    CMDG_BIG_AVATAR_UPLOAD,
    CMDG_PUBLIC_GROUPS_REQUEST,
    CMDG_GROUP_INVITE,
    CMDG_GROUP_REMOVE,
    CMDG_CONFERENCE_MEMBERS,
    CMDG_CONFERENCE_UPDATE,
    CMDG_NO_HINT_CHANGE,
    CMDG_PERSONAL_SETTINGS,
    CMDG_FRIEND_GROUP_UPDATE,
    CMDG_FRIEND_GROUP_DELETE,
    CMDG_FRIEND_MOVE,
    CMDG_CONTACT_SEARCH,
    CMDG_READ_MARKS,
    CMDG_VISITOR_DETAILS_REQUEST,
    CMDG_VISITOR_REMARK,
    CMDG_VISITOR_SESSION_LIST,
    CMDG_REPLY_ADD,
    CMDG_REPLY_MODIFY,
    CMDG_VISITOR_CHAT,
    CMDG_FEED_PUBLISH,
    CMDG_FEED_DETAILS_REQUEST,
    CMDG_FEED_COMMENT,
    CMDG_FEED_NOTICE_DETAILS_REQUEST,
    CMDG_FEED_UPDATE_QUERY,
    CMDG_VOTE_CREATE,
    CMDG_VOTE_COMMENT,
};

// Each of these 13 commands also stands in kClientPartCommands, so a command found here is a
// client part command too. Nothing checks that relation while compiling; a new entry has to be
// added to both tables to keep it.
constexpr std::array<std::uint16_t, 13> kHeldPartCommands = {
    CMDG_BROADCAST,           CMDG_MULTICHAT_INVITE,
    CMDG_MULTICHAT_LEAVE,     CMDG_FILE_NOTICE,
    CMDG_AVATAR_UPLOAD,       CMDG_OFFLINE_FILE_NOTICE,
    CMDG_FOLDER_NOTICE,       CMDG_CHAT,
    CMDG_CUSTOM_GROUP_ADD,    CMDG_CUSTOM_GROUP_UPDATE,
    CMDG_CUSTOM_GROUP_DELETE, CMDG_BIG_AVATAR_UPLOAD,
    CMDG_VISITOR_CHAT,
};

template <std::size_t N>
bool Contains(const std::array<std::uint16_t, N>& sorted, std::uint16_t command) {
  // The search discards half of the table at each step, so an entry out of order could be missed
  // although it is present. N is deduced, which lets one routine serve tables of different sizes.
  return std::binary_search(sorted.begin(), sorted.end(), command);
}

// Besides misplaced entries, this catches a size set too large: the unfilled places at the end are
// 0 and would follow larger numbers. A command listed twice still passes, and does no harm to the
// search.
static_assert(std::is_sorted(kServerPartCommands.begin(), kServerPartCommands.end()));
static_assert(std::is_sorted(kClientPartCommands.begin(), kClientPartCommands.end()));
static_assert(std::is_sorted(kHeldPartCommands.begin(), kHeldPartCommands.end()));

}  // namespace

// The direction matters: CMDG_CHAT is in both the server's and the client's table,
// CMDG_CONTACT_LIST only in the server's and CMDG_AVATAR_UPLOAD only in the client's.
bool IsServerPartCommand(std::uint16_t command) {
  return Contains(kServerPartCommands, command);
}

bool IsClientPartCommand(std::uint16_t command) {
  return Contains(kClientPartCommands, command);
}

bool IsHeldPartCommand(std::uint16_t command) {
  return Contains(kHeldPartCommands, command);
}

bool IsFeedAnswerCommand(std::uint16_t command) {
  // The lower bound is exclusive: CMDG_FEED_FIRST itself is no answer, though IsAppChannelCommand
  // accepts it, while CMDG_FEED_LAST counts in both.
  return command > CMDG_FEED_FIRST && command <= CMDG_FEED_LAST;
}

bool IsVoteAnswerCommand(std::uint16_t command) {
  // The same half-open range as for the feed, so CMDG_VOTE_FIRST gives false here.
  return command > CMDG_VOTE_FIRST && command <= CMDG_VOTE_LAST;
}

bool IsAppChannelCommand(std::uint16_t command) {
  // Both ends of each block belong to it, and a number between the two blocks belongs to neither.
  return (command >= CMDG_FEED_FIRST && command <= CMDG_FEED_LAST) ||
         (command >= CMDG_VOTE_FIRST && command <= CMDG_VOTE_LAST);
}

bool IsValidCommand(std::uint16_t command) {
  // CMDS_MAX itself is already out of range unless it lies in one of the blocks. True means only
  // that the number is acceptable, not that a dispatch table has a routine for it.
  return command < CMDS_MAX || IsAppChannelCommand(command);
}
