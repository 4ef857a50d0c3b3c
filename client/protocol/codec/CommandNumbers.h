/*
 * Gives packet numbers compile-time names and gathers them in two tables, one per direction, that
 * code can search or loop over. A number used both ways, such as 74, stands in both tables, so the
 * number alone does not tell who sent the packet. Many replies take the request's number plus one,
 * but nothing here computes them and some neighbours are unrelated. The server table leaves out
 * the application channel, while the client table holds its requests. Both tables run in ascending
 * order, and a new constant enters them only when it is added by hand.
 */
#pragma once
// The command numbers (mCmd) of every packet the client and the service exchange, named once.
// A request and its answer are neighbours; "_ANSWER" is the server's reply to the request of the
// same name, "_REQUEST" asks for the list named without it. Directions: C→S client to server,
// S→C server to client. This header depends on nothing but <cstdint>: the client, the stand-in
// service and the tests share it.

#include <cstdint>

using CommandNumber = std::uint16_t;

// Session commands are below CMDS_MAX.
inline constexpr CommandNumber CMDS_MAX = 296;

// Connection, sign-in and session.
inline constexpr CommandNumber CMDG_ACK = 0;              // both: acknowledgement
inline constexpr CommandNumber CMDG_LOGIN = 3;            // C→S: sign in with the password digest
inline constexpr CommandNumber CMDG_LOGIN_REPLY = 4;      // S→C
// Stands in both tables, so the side that receives it, not the number, decides whether a client is
// leaving or the service is ending the session.
inline constexpr CommandNumber CMDG_LOGOFF = 5;           // both: log-off, or a forced log-off
// No reply is named for it: 8 has no constant here, and 9 already belongs to the contact list
// request.
inline constexpr CommandNumber CMDG_HEARTBEAT = 7;        // C→S
inline constexpr CommandNumber CMDG_VERSION_QUERY = 106;  // C→route server
inline constexpr CommandNumber CMDG_VERSION_ANSWER = 107;   // route server→C
inline constexpr CommandNumber CMDG_RESYNC = 118;           // S→C: synchronise again
// The 4 is the login result being set, not a position: 121 sets result 4 and 122 sets result 1, so
// the higher command carries the lower result.
inline constexpr CommandNumber CMDG_LOGIN_RESULT_4 = 121;   // S→C: sets the login result to 4
inline constexpr CommandNumber CMDG_LOGIN_RESULT_1 = 122;   // S→C: sets the login result to 1
// Separate from CMDG_ACK (0), which stands in both tables. This one is in the server table only,
// so a client receives it but does not list it for sending.
inline constexpr CommandNumber CMDG_ACK_WITH_NUMBER = 208;  // S→C: acknowledgement + message id
// An alternative to CMDG_LOGIN (3). The next number, 220, is a remote assistance request, so the
// plus-one pairing does not hold here.
inline constexpr CommandNumber CMDG_QR_LOGIN = 219;         // C→S: sign in with a QR token
inline constexpr CommandNumber CMDG_ROUTE_QUERY = 222;      // C→route server
// Route server packets share the range below CMDS_MAX with the session connection, as 106 and 107
// do. A number under the limit therefore does not prove that a packet belongs to the session.
inline constexpr CommandNumber CMDG_ROUTE_ANSWER = 223;     // route server→C
inline constexpr CommandNumber CMDG_CHANGE_PASSWORD = 278;
inline constexpr CommandNumber CMDG_CHANGE_PASSWORD_ANSWER = 279;

// Contacts, presence and the own profile.
inline constexpr CommandNumber CMDG_CONTACT_LIST_REQUEST = 9;
// Here the odd number asks (9) and the even one answers (10). With contact groups it is the other
// way round, 98 asks and 99 answers, so parity tells nothing about direction.
inline constexpr CommandNumber CMDG_CONTACT_LIST = 10;
// 11 stands in the server table as well as the client table, so a search of
// kServerToClientCommands still finds it. The reply to an update is 12.
inline constexpr CommandNumber CMDG_CONTACT_UPDATE = 11;  // C→S: own profile (S→C retired)
inline constexpr CommandNumber CMDG_CONTACT_UPDATE_ANSWER = 12;
inline constexpr CommandNumber CMDG_PRESENCE_LIST_REQUEST = 13;
inline constexpr CommandNumber CMDG_PRESENCE_LIST = 14;
inline constexpr CommandNumber CMDG_PRESENCE = 15;  // both: own / a contact's presence
inline constexpr CommandNumber CMDG_CONTACT_IDS_REQUEST = 67;
inline constexpr CommandNumber CMDG_CONTACT_IDS = 68;
inline constexpr CommandNumber CMDG_ORGANISATION_ROWS = 125;  // S→C: departments and people
inline constexpr CommandNumber CMDG_SHOWN_DEPARTMENTS = 135;  // S→C: what the tree shows
inline constexpr CommandNumber CMDG_AVATAR_FILE = 38;         // S→C: a contact's picture
// 38 and 39 are neighbours but not a request and its answer: the first comes from the server, the
// second goes to it, and no reply to 39 is named.
inline constexpr CommandNumber CMDG_AVATAR_UPLOAD = 39;       // C→S: own small picture
inline constexpr CommandNumber CMDG_BIG_AVATAR_UPLOAD = 127;  // C→S: own big picture
inline constexpr CommandNumber CMDG_CONTACT_SEARCH = 204;
inline constexpr CommandNumber CMDG_CONTACT_SEARCH_ANSWER = 205;

// Messages.
inline constexpr CommandNumber CMDG_BROADCAST = 17;
inline constexpr CommandNumber CMDG_STORED_MESSAGE = 20;          // S→C
inline constexpr CommandNumber CMDG_MULTICHAT_INVITE = 21;        // both
inline constexpr CommandNumber CMDG_MULTICHAT_LEAVE = 23;         // both
inline constexpr CommandNumber CMDG_WINDOW_SHAKE = 45;            // both
// Has its own number because the ids differ from those under 20, so the two must not be merged
// into one case without telling the id forms apart.
inline constexpr CommandNumber CMDG_STORED_MESSAGE_OLD_IDS = 69;  // S→C: like 20, old ids
inline constexpr CommandNumber CMDG_CHAT = 74;                    // both
// Named as an answer, yet no request stands beside it: 74 is CMDG_CHAT, which travels both ways.
// Subtracting one does not give its request.
inline constexpr CommandNumber CMDG_SYNC_ANSWER = 75;        // S→C: relayed to the main window
inline constexpr CommandNumber CMDG_SYSTEM_NOTICE = 126;     // S→C
inline constexpr CommandNumber CMDG_MESSAGES_SINCE = 209;    // C→S
// 209 and 210 keep to the plus-one pattern although neither name ends in _REQUEST or _ANSWER: 209
// is in the client table only, 210 in the server table only.
inline constexpr CommandNumber CMDG_MISSED_MESSAGE = 210;    // S→C
inline constexpr CommandNumber CMDG_READ_MARKS = 215;        // both
inline constexpr CommandNumber CMDG_LOCATION_MESSAGE = 280;  // S→C

// Send restrictions, marked contacts, sign-in window, terminals and mail domains.
inline constexpr CommandNumber CMDG_SEND_RESTRICTIONS_REQUEST = 57;
inline constexpr CommandNumber CMDG_SEND_RESTRICTIONS = 58;
inline constexpr CommandNumber CMDG_FLAGGED_IDS_REQUEST = 59;
inline constexpr CommandNumber CMDG_FLAGGED_IDS = 60;
inline constexpr CommandNumber CMDG_TIME_WINDOW_REQUEST = 61;
inline constexpr CommandNumber CMDG_TIME_WINDOW = 62;
inline constexpr CommandNumber CMDG_SIGNAL_REQUEST = 63;
inline constexpr CommandNumber CMDG_SIGNAL = 64;
// Differs from CMDG_FLAGGED_IDS (60) by one letter. 60 answers request 59 with a list, while 65
// has no request of its own. Mixing them up still compiles, since both are plain numbers.
inline constexpr CommandNumber CMDG_FLAGGED_ID = 65;  // S→C: marks one contact
inline constexpr CommandNumber CMDG_MAIL_DOMAINS_REQUEST = 78;
inline constexpr CommandNumber CMDG_MAIL_DOMAINS = 79;
inline constexpr CommandNumber CMDG_TERMINAL_EVENT = 85;  // S→C: another terminal signed in/out
inline constexpr CommandNumber CMDG_TERMINALS_REQUEST = 94;
inline constexpr CommandNumber CMDG_TERMINALS = 95;
// Follows the pair 94 and 95 but is itself a request, found in the client table only, and no
// answer to it is named.
inline constexpr CommandNumber CMDG_TERMINAL_LOGOFF = 96;  // C→S: log a terminal off

// Files, folders, remote assistance and the data line.
inline constexpr CommandNumber CMDG_FILE_REQUEST = 25;
// The file and folder numbers from here to CMDG_FOLDER_NOTICE stand in both tables, since either
// end of a transfer may send them. The direction has to come from the connection side, not from
// the number.
inline constexpr CommandNumber CMDG_FILE_CANCEL = 27;
inline constexpr CommandNumber CMDG_FILE_ACCEPT = 29;
inline constexpr CommandNumber CMDG_FILE_NOTICE = 33;
inline constexpr CommandNumber CMDG_OFFLINE_FILE = 41;
inline constexpr CommandNumber CMDG_OFFLINE_FILE_NOTICE = 43;
// Adding 24 to the file numbers 25, 27 and 29 gives the folder numbers 49, 51 and 53, but the rule
// stops there: 33 would give 57, CMDG_SEND_RESTRICTIONS_REQUEST, while the folder notice is 55.
// Use the names instead of an offset.
inline constexpr CommandNumber CMDG_FOLDER_REQUEST = 49;
inline constexpr CommandNumber CMDG_FOLDER_CANCEL = 51;
inline constexpr CommandNumber CMDG_FOLDER_ACCEPT = 53;
inline constexpr CommandNumber CMDG_FOLDER_NOTICE = 55;
// Lies far from the other file numbers. A range test from 25 to 55 would miss 113 and would also
// take in 38, 39 and 45, which are pictures and the window shake.
inline constexpr CommandNumber CMDG_FILE_TO_OFFLINE = 113;  // both: switch to an offline file
inline constexpr CommandNumber CMDG_REMOTE_ASSIST_REQUEST = 220;
// Unlike the numbers whose names end in _ANSWER, this reply stands in both tables together with
// 220, so a client may send it as well as receive it.
inline constexpr CommandNumber CMDG_REMOTE_ASSIST_REPLY = 221;
// Data-line files of the own devices 1, 2 and 3.
inline constexpr CommandNumber CMDG_DATA_LINE_FILE_1 = 224;
// The number is 223 plus the device number, so device 2 gives 225. Device 0 would give 223,
// CMDG_ROUTE_ANSWER, and device 4 would give 227, which has no name here, so such a sum needs a
// device from 1 to 3.
inline constexpr CommandNumber CMDG_DATA_LINE_FILE_2 = 225;
inline constexpr CommandNumber CMDG_DATA_LINE_FILE_3 = 226;

// Contact groups.
inline constexpr CommandNumber CMDG_CUSTOM_GROUP_ADD = 98;
inline constexpr CommandNumber CMDG_CUSTOM_GROUP_ADD_ANSWER = 99;
inline constexpr CommandNumber CMDG_CUSTOM_GROUP_UPDATE = 100;
inline constexpr CommandNumber CMDG_CUSTOM_GROUP_UPDATE_ANSWER = 101;
inline constexpr CommandNumber CMDG_CUSTOM_GROUP_DELETE = 102;
inline constexpr CommandNumber CMDG_CUSTOM_GROUP_DELETE_ANSWER = 103;
inline constexpr CommandNumber CMDG_CUSTOM_GROUPS_REQUEST = 104;
inline constexpr CommandNumber CMDG_CUSTOM_GROUPS = 105;

// Public groups.
inline constexpr CommandNumber CMDG_PUBLIC_GROUPS_REQUEST = 131;
inline constexpr CommandNumber CMDG_PUBLIC_GROUPS = 132;
inline constexpr CommandNumber CMDG_GROUP_CREATE = 133;
inline constexpr CommandNumber CMDG_GROUP_CREATE_ANSWER = 134;
inline constexpr CommandNumber CMDG_GROUP_MODIFY = 136;
inline constexpr CommandNumber CMDG_GROUP_MODIFY_ANSWER = 137;
// Group changes come in threes: 136 asks, 137 answers the request and 138 tells of the change.
// Dismissal (139 to 141), invitation (142 to 144), removal (145 to 147) and levels (148 to 150)
// keep the same step. Creation has no third number, as 135 is CMDG_SHOWN_DEPARTMENTS.
inline constexpr CommandNumber CMDG_GROUP_CHANGED = 138;
inline constexpr CommandNumber CMDG_GROUP_DISMISS = 139;
inline constexpr CommandNumber CMDG_GROUP_DISMISS_ANSWER = 140;
inline constexpr CommandNumber CMDG_GROUP_DISMISSED = 141;
inline constexpr CommandNumber CMDG_GROUP_INVITE = 142;
inline constexpr CommandNumber CMDG_GROUP_INVITE_ANSWER = 143;
inline constexpr CommandNumber CMDG_GROUP_MEMBERS_ADDED = 144;
inline constexpr CommandNumber CMDG_GROUP_REMOVE = 145;
inline constexpr CommandNumber CMDG_GROUP_REMOVE_ANSWER = 146;
inline constexpr CommandNumber CMDG_GROUP_MEMBERS_REMOVED = 147;
inline constexpr CommandNumber CMDG_GROUP_SET_LEVEL = 148;
inline constexpr CommandNumber CMDG_GROUP_SET_LEVEL_ANSWER = 149;
inline constexpr CommandNumber CMDG_GROUP_LEVEL_CHANGED = 150;
inline constexpr CommandNumber CMDG_GROUP_ADMINS_REQUEST = 151;
inline constexpr CommandNumber CMDG_GROUP_ADMINS = 152;
inline constexpr CommandNumber CMDG_GROUP_FIND = 231;
inline constexpr CommandNumber CMDG_GROUP_FIND_ANSWER = 232;
inline constexpr CommandNumber CMDG_GROUP_JOIN = 233;
// Easily confused with CMDG_GROUP_JOIN_ANSWERED (239), as the names differ by two letters and both
// are in the server table. 234 pairs with request 233, while 239 reports to the applicant how the
// request was answered.
inline constexpr CommandNumber CMDG_GROUP_JOIN_ANSWER = 234;
// Serves two exchanges. A join runs 233 from the applicant, 238 to the administrators, 235 back
// from them and 239 to the applicant. An invitation runs 142, then 237 to the invited person, then
// 235. A handler has to tell from the body which of the two is being answered.
inline constexpr CommandNumber CMDG_GROUP_VERIFY_REPLY = 235;  // answers an invitation or request
inline constexpr CommandNumber CMDG_GROUP_VERIFY_REPLY_ANSWER = 236;
inline constexpr CommandNumber CMDG_GROUP_INVITATION = 237;     // S→C
inline constexpr CommandNumber CMDG_GROUP_JOIN_REQUEST = 238;   // S→C, to the administrators
inline constexpr CommandNumber CMDG_GROUP_JOIN_ANSWERED = 239;  // S→C, to the applicant
inline constexpr CommandNumber CMDG_GROUP_MEMBER_JOINED = 242;  // S→C

// Voice calls and meetings (both directions).
inline constexpr CommandNumber CMDG_VOICE_INVITE = 155;
inline constexpr CommandNumber CMDG_VOICE_CONTROL = 156;
inline constexpr CommandNumber CMDG_CONFERENCE_REQUEST = 157;
inline constexpr CommandNumber CMDG_CONFERENCE_CREATE = 158;
// In the server table only, as is 162. The other voice and meeting numbers from 155 to 164 stand
// in both tables.
inline constexpr CommandNumber CMDG_CONFERENCE_ANSWER = 159;
inline constexpr CommandNumber CMDG_CONFERENCE_MEMBERS = 160;
inline constexpr CommandNumber CMDG_CONFERENCE_JOIN = 161;
inline constexpr CommandNumber CMDG_CONFERENCE_MEMBER_STATE = 162;
inline constexpr CommandNumber CMDG_CONFERENCE_UPDATE = 163;
inline constexpr CommandNumber CMDG_CONFERENCE_END = 164;

// Synchronisation between the own devices, the do-not-notify list and settings.
inline constexpr CommandNumber CMDG_SYNC_NOTICE = 165;  // S→C: a list changed elsewhere
inline constexpr CommandNumber CMDG_NO_HINT_CHANGE = 166;
// Changing and fetching are separate pairs: 166 with 167 alters the list, 168 with 169 reads it.
// Personal settings repeat the shape from 170 to 173.
inline constexpr CommandNumber CMDG_NO_HINT_CHANGE_ANSWER = 167;
inline constexpr CommandNumber CMDG_NO_HINT_REQUEST = 168;
inline constexpr CommandNumber CMDG_NO_HINT_LIST = 169;
inline constexpr CommandNumber CMDG_PERSONAL_SETTINGS = 170;
inline constexpr CommandNumber CMDG_PERSONAL_SETTINGS_ANSWER = 171;
inline constexpr CommandNumber CMDG_PERSONAL_SETTINGS_REQUEST = 172;
inline constexpr CommandNumber CMDG_PERSONAL_SETTINGS_LIST = 173;
inline constexpr CommandNumber CMDG_ORG_SETTINGS_REQUEST = 202;
// These settings have only the fetching pair, 202 and 203. No number is named for changing them,
// unlike the personal ones.
inline constexpr CommandNumber CMDG_ORG_SETTINGS = 203;

// Friends and friend groups.
inline constexpr CommandNumber CMDG_FRIEND_GROUPS_REQUEST = 176;
inline constexpr CommandNumber CMDG_FRIEND_GROUPS = 177;
inline constexpr CommandNumber CMDG_FRIEND_GROUP_ADD = 178;
inline constexpr CommandNumber CMDG_FRIEND_GROUP_ADD_ANSWER = 179;
inline constexpr CommandNumber CMDG_FRIEND_GROUP_UPDATE = 180;
inline constexpr CommandNumber CMDG_FRIEND_GROUP_UPDATE_ANSWER = 181;
inline constexpr CommandNumber CMDG_FRIEND_GROUP_DELETE = 182;
inline constexpr CommandNumber CMDG_FRIEND_GROUP_DELETE_ANSWER = 183;
inline constexpr CommandNumber CMDG_FRIEND_MOVE = 184;
inline constexpr CommandNumber CMDG_FRIEND_MOVE_ANSWER = 185;
inline constexpr CommandNumber CMDG_FRIEND_SYNC_REQUEST = 186;
inline constexpr CommandNumber CMDG_FRIEND_SYNC = 187;
inline constexpr CommandNumber CMDG_FRIEND_REQUEST = 188;
inline constexpr CommandNumber CMDG_FRIEND_REQUEST_ANSWER = 189;
inline constexpr CommandNumber CMDG_FRIEND_REPLY = 190;
inline constexpr CommandNumber CMDG_FRIEND_REPLY_ANSWER = 191;
inline constexpr CommandNumber CMDG_FRIEND_DELETE = 192;
inline constexpr CommandNumber CMDG_FRIEND_DELETE_ANSWER = 193;
// No request is named for it: 194 has no constant, and 195 stands in the server table only.
inline constexpr CommandNumber CMDG_TEMP_FRIEND_ANSWER = 195;     // S→C
// A friend request touches three numbers: 188 from the requester, 189 back to the requester and
// 199 to the target. The target's reply mirrors it with 190, 191 and 201, the last going to the
// requester.
inline constexpr CommandNumber CMDG_FRIEND_REQUEST_NOTICE = 199;  // S→C, to the target
inline constexpr CommandNumber CMDG_FRIEND_REPLY_NOTICE = 201;    // S→C, to the requester

// QR-code sign-in (the locator on the route server, then the QR server).
inline constexpr CommandNumber CMDG_QR_LOCATE = 174;
// From here on the QR numbers are past CMDS_MAX yet still stand in the two tables, so an array
// sized by CMDS_MAX needs a range check before it is indexed by command. CMDG_QR_LOCATE (174) is
// the one number of this section below the limit.
inline constexpr CommandNumber CMDG_QR_CODE_REQUEST = 20001;
inline constexpr CommandNumber CMDG_QR_CODE = 20002;
inline constexpr CommandNumber CMDG_QR_SCANNED = 20004;
inline constexpr CommandNumber CMDG_QR_CONFIRMED = 20006;
// Like 20004 and 20006, it is in the server table with no request beside it. Only 20001 and 20002
// form a request and its answer here.
inline constexpr CommandNumber CMDG_QR_EXPIRED = 20007;
inline constexpr CommandNumber CMDG_QR_STOP = 20009;

// Visitors (web site, WeChat and app visitors served by members).
inline constexpr CommandNumber CMDG_VISITOR_SEND_RESULT = 243;  // S→C: WeChat send result
inline constexpr CommandNumber CMDG_VISITOR_DETAILS_REQUEST = 244;  // C→S, answered by 245
inline constexpr CommandNumber CMDG_VISITOR_LIST = 245;
inline constexpr CommandNumber CMDG_VISITOR_REMARK = 246;
inline constexpr CommandNumber CMDG_VISITOR_REMARK_ANSWER = 247;
inline constexpr CommandNumber CMDG_PENDING_VISITORS_REQUEST = 248;
inline constexpr CommandNumber CMDG_PENDING_VISITORS = 249;
inline constexpr CommandNumber CMDG_VISITOR_TRANSFER = 250;
inline constexpr CommandNumber CMDG_VISITOR_TRANSFER_ANSWER = 251;
// The name reads like a list, but this is the request and stands in the client table.
// CMDG_VISITOR_LIST (245) is no answer to it; that one belongs to 244.
inline constexpr CommandNumber CMDG_VISITOR_SESSION_LIST = 256;  // C→S, answered by 257
inline constexpr CommandNumber CMDG_VISITOR_STATES = 257;
inline constexpr CommandNumber CMDG_VISITOR_SESSION_EVENT = 259;
// The one visitor number that stands in both tables. Messages arriving under 272, 274 and 276 are
// split by channel and are in the server table only.
inline constexpr CommandNumber CMDG_VISITOR_CHAT = 270;
inline constexpr CommandNumber CMDG_WEB_VISITOR_MESSAGE = 272;
inline constexpr CommandNumber CMDG_WECHAT_VISITOR_MESSAGE = 274;
inline constexpr CommandNumber CMDG_APP_VISITOR_MESSAGE = 276;
inline constexpr CommandNumber CMDG_VISITOR_MESSAGES_REQUEST = 282;
inline constexpr CommandNumber CMDG_VISITOR_MESSAGES = 283;
inline constexpr CommandNumber CMDG_VISITOR_OFFLINE_FILE = 288;      // C→S
inline constexpr CommandNumber CMDG_APP_VISITOR_OFFLINE_FILE = 289;  // S→C
// Send results are split by channel: 243 for WeChat and 290 for the app. No such number is named
// for web visitors.
inline constexpr CommandNumber CMDG_APP_VISITOR_SEND_RESULT = 290;   // S→C
// In the server table only, so a client receives it but no typing command is listed for sending.
inline constexpr CommandNumber CMDG_VISITOR_TYPING = 292;
// New mail in the account's web mailbox: {u32 form (1 one mail, 2 several), u32 length, the
// notice's UTF-8 text}.
inline constexpr CommandNumber CMDG_NEW_MAIL = 293;  // S→C
inline constexpr CommandNumber CMDG_WEB_VISITOR_OFFLINE_FILE = 294;     // S→C
// The highest session number, one below CMDS_MAX (296). A new session command at 296 or above
// would break the limit unless CMDS_MAX rises with it.
inline constexpr CommandNumber CMDG_WECHAT_VISITOR_OFFLINE_FILE = 295;  // S→C

// Quick replies and public files.
inline constexpr CommandNumber CMDG_REPLY_ADD = 260;
// From 260 to 269 the even number asks and the odd one answers, without a gap.
inline constexpr CommandNumber CMDG_REPLY_ADD_ANSWER = 261;
inline constexpr CommandNumber CMDG_REPLY_MODIFY = 262;
inline constexpr CommandNumber CMDG_REPLY_MODIFY_ANSWER = 263;
inline constexpr CommandNumber CMDG_PRIVATE_REPLIES_REQUEST = 264;
inline constexpr CommandNumber CMDG_PRIVATE_REPLIES = 265;
inline constexpr CommandNumber CMDG_PUBLIC_REPLIES_REQUEST = 266;
inline constexpr CommandNumber CMDG_PUBLIC_REPLIES = 267;
inline constexpr CommandNumber CMDG_PUBLIC_FILES_REQUEST = 268;
inline constexpr CommandNumber CMDG_PUBLIC_FILES = 269;

// Part commands the server may send that no routine of the client reads.
inline constexpr CommandNumber CMDG_UNREAD_PARTS_285 = 285;
inline constexpr CommandNumber CMDG_UNREAD_PARTS_287 = 287;

// The application channel: the activity feed (30008-30034).
inline constexpr CommandNumber CMDG_FEED_FIRST = 30008;
// Equal to CMDG_FEED_FIRST, so one switch cannot hold both as case labels. FIRST and LAST are
// inclusive ends, and a feed command added outside them needs an end moved.
inline constexpr CommandNumber CMDG_FEED_PUBLISH = 30008;
inline constexpr CommandNumber CMDG_FEED_PUBLISH_ANSWER = 30009;
inline constexpr CommandNumber CMDG_FEED_DELETE = 30010;
inline constexpr CommandNumber CMDG_FEED_DELETE_ANSWER = 30011;
inline constexpr CommandNumber CMDG_FEED_LIST_REQUEST = 30012;
inline constexpr CommandNumber CMDG_FEED_LIST = 30013;
inline constexpr CommandNumber CMDG_FEED_DETAILS_REQUEST = 30014;
inline constexpr CommandNumber CMDG_FEED_DETAILS = 30015;
inline constexpr CommandNumber CMDG_FEED_COMMENT = 30016;
inline constexpr CommandNumber CMDG_FEED_COMMENT_ANSWER = 30017;
inline constexpr CommandNumber CMDG_FEED_LIKE = 30018;
inline constexpr CommandNumber CMDG_FEED_LIKE_ANSWER = 30019;
inline constexpr CommandNumber CMDG_FEED_NOTICE_LIST_REQUEST = 30020;
inline constexpr CommandNumber CMDG_FEED_NOTICE_LIST = 30021;
// Stands in neither table: the server table leaves out this channel, and the client table has no
// request for it, 30022 being unnamed.
inline constexpr CommandNumber CMDG_FEED_AUTHOR_POSTS = 30023;
inline constexpr CommandNumber CMDG_FEED_NOTICE_DETAILS_REQUEST = 30024;
inline constexpr CommandNumber CMDG_FEED_NOTICE_DETAILS = 30025;
inline constexpr CommandNumber CMDG_FEED_NOTICE_ANSWER = 30027;
inline constexpr CommandNumber CMDG_FEED_ANSWER_30029 = 30029;  // no effect
inline constexpr CommandNumber CMDG_FEED_UPDATE_QUERY = 30030;
inline constexpr CommandNumber CMDG_FEED_UPDATE_LIST = 30031;
inline constexpr CommandNumber CMDG_FEED_REMOVE_COMMENT = 30032;
inline constexpr CommandNumber CMDG_FEED_REMOVE_COMMENT_ANSWER = 30033;
// The one even feed number missing from the client table. The other even ones named here are
// requests, so an even number does not prove that the client sent it.
inline constexpr CommandNumber CMDG_FEED_ACTIVITY_NOTICE = 30034;
// Numbers from 30035 to 31000 belong to neither the feed nor the votes, so testing only for 30008
// or more does not identify a feed packet. Both ends must be checked.
inline constexpr CommandNumber CMDG_FEED_LAST = 30034;

// The application channel: votes (31001-31016).
inline constexpr CommandNumber CMDG_VOTE_FIRST = 31001;
inline constexpr CommandNumber CMDG_VOTE_CREATE = 31001;
inline constexpr CommandNumber CMDG_VOTE_CREATE_ANSWER = 31002;
inline constexpr CommandNumber CMDG_VOTE_CAST = 31003;
inline constexpr CommandNumber CMDG_VOTE_CAST_ANSWER = 31004;
inline constexpr CommandNumber CMDG_VOTE_NOTICE = 31005;
// The request's parity changes within the votes: 31001, 31003 and 31013 are odd, 31006 is even.
// The answer is the request plus one in all four cases.
inline constexpr CommandNumber CMDG_VOTE_DELETE = 31006;
inline constexpr CommandNumber CMDG_VOTE_DELETE_ANSWER = 31007;
inline constexpr CommandNumber CMDG_VOTE_DELETED = 31008;
// In neither table, like 31012 and 31016, and no constant names a request for it.
inline constexpr CommandNumber CMDG_VOTE_LIST = 31010;
inline constexpr CommandNumber CMDG_VOTE_RESULT = 31012;
inline constexpr CommandNumber CMDG_VOTE_COMMENT = 31013;
inline constexpr CommandNumber CMDG_VOTE_COMMENT_ANSWER = 31014;
inline constexpr CommandNumber CMDG_VOTE_COMMENTS = 31016;
// Shares its value with CMDG_VOTE_COMMENTS, so a vote command numbered higher has to move this
// end. The 16 bits of CommandNumber leave room up to 65535.
inline constexpr CommandNumber CMDG_VOTE_LAST = 31016;

// Every command outside the application channel that a client may receive: from the login
// server on the session connection, from the route server and from the QR server.
inline constexpr CommandNumber kServerToClientCommands[] = {
    CMDG_ACK,
    CMDG_LOGIN_REPLY,
    CMDG_LOGOFF,
    CMDG_CONTACT_LIST,
    CMDG_CONTACT_UPDATE,
    CMDG_CONTACT_UPDATE_ANSWER,
    CMDG_PRESENCE_LIST,
    CMDG_PRESENCE,
    CMDG_BROADCAST,
    CMDG_STORED_MESSAGE,
    CMDG_MULTICHAT_INVITE,
    CMDG_MULTICHAT_LEAVE,
    CMDG_FILE_REQUEST,
    CMDG_FILE_CANCEL,
    CMDG_FILE_ACCEPT,
    CMDG_FILE_NOTICE,
    CMDG_AVATAR_FILE,
    CMDG_OFFLINE_FILE,
    CMDG_OFFLINE_FILE_NOTICE,
    CMDG_WINDOW_SHAKE,
    CMDG_FOLDER_REQUEST,
    CMDG_FOLDER_CANCEL,
    CMDG_FOLDER_ACCEPT,
    CMDG_FOLDER_NOTICE,
    CMDG_SEND_RESTRICTIONS,
    CMDG_FLAGGED_IDS,
    CMDG_TIME_WINDOW,
    CMDG_SIGNAL,
    CMDG_FLAGGED_ID,
    CMDG_CONTACT_IDS,
    CMDG_STORED_MESSAGE_OLD_IDS,
    CMDG_CHAT,
    CMDG_SYNC_ANSWER,
    CMDG_MAIL_DOMAINS,
    CMDG_TERMINAL_EVENT,
    CMDG_TERMINALS,
    CMDG_CUSTOM_GROUP_ADD_ANSWER,
    CMDG_CUSTOM_GROUP_UPDATE_ANSWER,
    CMDG_CUSTOM_GROUP_DELETE_ANSWER,
    CMDG_CUSTOM_GROUPS,
    CMDG_VERSION_ANSWER,
    CMDG_FILE_TO_OFFLINE,
    CMDG_RESYNC,
    CMDG_LOGIN_RESULT_4,
    CMDG_LOGIN_RESULT_1,
    CMDG_ORGANISATION_ROWS,
    CMDG_SYSTEM_NOTICE,
    CMDG_PUBLIC_GROUPS,
    CMDG_GROUP_CREATE_ANSWER,
    CMDG_SHOWN_DEPARTMENTS,
    CMDG_GROUP_MODIFY_ANSWER,
    CMDG_GROUP_CHANGED,
    CMDG_GROUP_DISMISS_ANSWER,
    CMDG_GROUP_DISMISSED,
    CMDG_GROUP_INVITE_ANSWER,
    CMDG_GROUP_MEMBERS_ADDED,
    CMDG_GROUP_REMOVE_ANSWER,
    CMDG_GROUP_MEMBERS_REMOVED,
    CMDG_GROUP_SET_LEVEL_ANSWER,
    CMDG_GROUP_LEVEL_CHANGED,
    CMDG_GROUP_ADMINS,
    CMDG_VOICE_INVITE,
    CMDG_VOICE_CONTROL,
    CMDG_CONFERENCE_REQUEST,
    CMDG_CONFERENCE_CREATE,
    CMDG_CONFERENCE_ANSWER,
    CMDG_CONFERENCE_MEMBERS,
    CMDG_CONFERENCE_JOIN,
    CMDG_CONFERENCE_MEMBER_STATE,
    CMDG_CONFERENCE_UPDATE,
    CMDG_CONFERENCE_END,
    CMDG_SYNC_NOTICE,
    CMDG_NO_HINT_CHANGE_ANSWER,
    CMDG_NO_HINT_LIST,
    CMDG_PERSONAL_SETTINGS_ANSWER,
    CMDG_PERSONAL_SETTINGS_LIST,
    CMDG_FRIEND_GROUPS,
    CMDG_FRIEND_GROUP_ADD_ANSWER,
    CMDG_FRIEND_GROUP_UPDATE_ANSWER,
    CMDG_FRIEND_GROUP_DELETE_ANSWER,
    CMDG_FRIEND_MOVE_ANSWER,
    CMDG_FRIEND_SYNC,
    CMDG_FRIEND_REQUEST_ANSWER,
    CMDG_FRIEND_REPLY_ANSWER,
    CMDG_FRIEND_DELETE_ANSWER,
    CMDG_TEMP_FRIEND_ANSWER,
    CMDG_FRIEND_REQUEST_NOTICE,
    CMDG_FRIEND_REPLY_NOTICE,
    CMDG_ORG_SETTINGS,
    CMDG_CONTACT_SEARCH_ANSWER,
    CMDG_ACK_WITH_NUMBER,
    CMDG_MISSED_MESSAGE,
    CMDG_READ_MARKS,
    CMDG_REMOTE_ASSIST_REQUEST,
    CMDG_REMOTE_ASSIST_REPLY,
    CMDG_ROUTE_ANSWER,
    CMDG_DATA_LINE_FILE_1,
    CMDG_DATA_LINE_FILE_2,
    CMDG_DATA_LINE_FILE_3,
    CMDG_GROUP_FIND_ANSWER,
    CMDG_GROUP_JOIN_ANSWER,
    CMDG_GROUP_VERIFY_REPLY_ANSWER,
    CMDG_GROUP_INVITATION,
    CMDG_GROUP_JOIN_REQUEST,
    CMDG_GROUP_JOIN_ANSWERED,
    CMDG_GROUP_MEMBER_JOINED,
    CMDG_VISITOR_SEND_RESULT,
    CMDG_VISITOR_LIST,
    CMDG_VISITOR_REMARK_ANSWER,
    CMDG_PENDING_VISITORS,
    CMDG_VISITOR_TRANSFER_ANSWER,
    CMDG_VISITOR_STATES,
    CMDG_VISITOR_SESSION_EVENT,
    CMDG_REPLY_ADD_ANSWER,
    CMDG_REPLY_MODIFY_ANSWER,
    CMDG_PRIVATE_REPLIES,
    CMDG_PUBLIC_REPLIES,
    CMDG_PUBLIC_FILES,
    CMDG_VISITOR_CHAT,
    CMDG_WEB_VISITOR_MESSAGE,
    CMDG_WECHAT_VISITOR_MESSAGE,
    CMDG_APP_VISITOR_MESSAGE,
    CMDG_CHANGE_PASSWORD_ANSWER,
    CMDG_LOCATION_MESSAGE,
    CMDG_VISITOR_MESSAGES,
    CMDG_UNREAD_PARTS_285,
    CMDG_UNREAD_PARTS_287,
    CMDG_APP_VISITOR_OFFLINE_FILE,
    CMDG_APP_VISITOR_SEND_RESULT,
    CMDG_VISITOR_TYPING,
    CMDG_NEW_MAIL,
    CMDG_WEB_VISITOR_OFFLINE_FILE,
    CMDG_WECHAT_VISITOR_OFFLINE_FILE,
    CMDG_QR_CODE,
    CMDG_QR_SCANNED,
    CMDG_QR_CONFIRMED,
    CMDG_QR_EXPIRED,
};

// Every command a client may send: on the session connection to the login server, to the
// route server and to the QR server, and the application channel's requests.
inline constexpr CommandNumber kClientToServerCommands[] = {
    CMDG_ACK,
    CMDG_LOGIN,
    CMDG_LOGOFF,
    CMDG_HEARTBEAT,
    CMDG_CONTACT_LIST_REQUEST,
    CMDG_CONTACT_UPDATE,
    CMDG_PRESENCE_LIST_REQUEST,
    CMDG_PRESENCE,
    CMDG_BROADCAST,
    CMDG_MULTICHAT_INVITE,
    CMDG_MULTICHAT_LEAVE,
    CMDG_FILE_REQUEST,
    CMDG_FILE_CANCEL,
    CMDG_FILE_ACCEPT,
    CMDG_FILE_NOTICE,
    CMDG_AVATAR_UPLOAD,
    CMDG_OFFLINE_FILE,
    CMDG_OFFLINE_FILE_NOTICE,
    CMDG_WINDOW_SHAKE,
    CMDG_FOLDER_REQUEST,
    CMDG_FOLDER_CANCEL,
    CMDG_FOLDER_ACCEPT,
    CMDG_FOLDER_NOTICE,
    CMDG_SEND_RESTRICTIONS_REQUEST,
    CMDG_FLAGGED_IDS_REQUEST,
    CMDG_TIME_WINDOW_REQUEST,
    CMDG_SIGNAL_REQUEST,
    CMDG_CONTACT_IDS_REQUEST,
    CMDG_CHAT,
    CMDG_MAIL_DOMAINS_REQUEST,
    CMDG_TERMINALS_REQUEST,
    CMDG_TERMINAL_LOGOFF,
    CMDG_CUSTOM_GROUP_ADD,
    CMDG_CUSTOM_GROUP_UPDATE,
    CMDG_CUSTOM_GROUP_DELETE,
    CMDG_CUSTOM_GROUPS_REQUEST,
    CMDG_VERSION_QUERY,
    CMDG_FILE_TO_OFFLINE,
    CMDG_BIG_AVATAR_UPLOAD,
    CMDG_PUBLIC_GROUPS_REQUEST,
    CMDG_GROUP_CREATE,
    CMDG_GROUP_MODIFY,
    CMDG_GROUP_DISMISS,
    CMDG_GROUP_INVITE,
    CMDG_GROUP_REMOVE,
    CMDG_GROUP_SET_LEVEL,
    CMDG_GROUP_ADMINS_REQUEST,
    CMDG_VOICE_INVITE,
    CMDG_VOICE_CONTROL,
    CMDG_CONFERENCE_REQUEST,
    CMDG_CONFERENCE_CREATE,
    CMDG_CONFERENCE_MEMBERS,
    CMDG_CONFERENCE_JOIN,
    CMDG_CONFERENCE_UPDATE,
    CMDG_CONFERENCE_END,
    CMDG_NO_HINT_CHANGE,
    CMDG_NO_HINT_REQUEST,
    CMDG_PERSONAL_SETTINGS,
    CMDG_PERSONAL_SETTINGS_REQUEST,
    CMDG_QR_LOCATE,
    CMDG_FRIEND_GROUPS_REQUEST,
    CMDG_FRIEND_GROUP_ADD,
    CMDG_FRIEND_GROUP_UPDATE,
    CMDG_FRIEND_GROUP_DELETE,
    CMDG_FRIEND_MOVE,
    CMDG_FRIEND_SYNC_REQUEST,
    CMDG_FRIEND_REQUEST,
    CMDG_FRIEND_REPLY,
    CMDG_FRIEND_DELETE,
    CMDG_ORG_SETTINGS_REQUEST,
    CMDG_CONTACT_SEARCH,
    CMDG_MESSAGES_SINCE,
    CMDG_READ_MARKS,
    CMDG_QR_LOGIN,
    CMDG_REMOTE_ASSIST_REQUEST,
    CMDG_REMOTE_ASSIST_REPLY,
    CMDG_ROUTE_QUERY,
    CMDG_DATA_LINE_FILE_1,
    CMDG_DATA_LINE_FILE_2,
    CMDG_DATA_LINE_FILE_3,
    CMDG_GROUP_FIND,
    CMDG_GROUP_JOIN,
    CMDG_GROUP_VERIFY_REPLY,
    CMDG_VISITOR_DETAILS_REQUEST,
    CMDG_VISITOR_REMARK,
    CMDG_PENDING_VISITORS_REQUEST,
    CMDG_VISITOR_TRANSFER,
    CMDG_VISITOR_SESSION_LIST,
    CMDG_REPLY_ADD,
    CMDG_REPLY_MODIFY,
    CMDG_PRIVATE_REPLIES_REQUEST,
    CMDG_PUBLIC_REPLIES_REQUEST,
    CMDG_PUBLIC_FILES_REQUEST,
    CMDG_VISITOR_CHAT,
    CMDG_CHANGE_PASSWORD,
    CMDG_VISITOR_MESSAGES_REQUEST,
    CMDG_VISITOR_OFFLINE_FILE,
    CMDG_QR_CODE_REQUEST,
    CMDG_QR_STOP,
    CMDG_FEED_PUBLISH,
    CMDG_FEED_DELETE,
    CMDG_FEED_LIST_REQUEST,
    CMDG_FEED_DETAILS_REQUEST,
    CMDG_FEED_COMMENT,
    CMDG_FEED_LIKE,
    CMDG_FEED_NOTICE_LIST_REQUEST,
    CMDG_FEED_NOTICE_DETAILS_REQUEST,
    CMDG_FEED_UPDATE_QUERY,
    CMDG_FEED_REMOVE_COMMENT,
    CMDG_VOTE_CREATE,
    CMDG_VOTE_CAST,
    CMDG_VOTE_DELETE,
    CMDG_VOTE_COMMENT,
};
