#pragma once
// The rows of the notice list window: the 30 newest broadcasts or system messages of the
// signed-in user's main database, the friend requests newest first, and the recipients' names
// of a broadcast. UI thread (the database functions open the main database).

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "NoticeRow.h"
#include "VerifyMessage.h"

// The style of a broadcast whose content is plain text.
inline constexpr char16_t kPlainBroadcastStyle[] = u"0,0,0,0,200,0,宋体";

// Mode 0: the 30 newest broadcasts, newest first; a plain-text one carries its content as
// title and an empty body, the others their style as title and their RTF content as body.
// Mode 1: the 30 newest system messages with their subject and content. False (the rows left
// empty and the error logged) when the database cannot be read.
bool LoadNoticeRows(int mode, std::vector<NoticeRow>& rows);

// Mode 2: the friend requests among the verification records (types below 31), newest first
// (equal times keep their order), each with its result text as title and its remark as body.
std::vector<NoticeRow> FriendRequestRows(
    const std::vector<VerifyMessage>& records,
    const std::function<QString(std::int32_t type, std::int32_t peerId)>& resultText);

// The recipients of a broadcast: each id of the comma-separated list by its name (the id's
// digits without one), each followed by "; ", the last separator cut off.
QString FormatRecipients(const QString& partner, const std::map<std::int32_t, QString>& names);
