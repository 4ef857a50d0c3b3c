#pragma once
// The rows of the message box's tray pop-up: copies of the pending notices, later time first
// (equal times keep the list's order), each with the text its row shows in its title. Pure
// functions over the notices and the names the main window knows.

#include <QString>

#include <deque>
#include <vector>

#include "MsgBoxRowBuilder.h"
#include "PendingNotice.h"

// The fixed keys of the notices that stand for a list rather than a conversation.
inline constexpr char16_t kFriendVerifyKey[] = u"好友验证消息";
inline constexpr char16_t kGroupVerifyKey[] = u"群验证消息";
inline constexpr char16_t kBindingReminderKey[] = u"绑定提醒";

// The row text of one notice: the user's own notices keep their stored text; verification
// notices and the binding reminder their fixed words; a public group its stored name when it
// has one; everyone else the sender's display name.
QString TipRowText(const PendingNotice& notice, const MsgBoxNaming& naming);

// The notices sorted for the pop-up with their row texts.
std::vector<PendingNotice> TipRows(const std::deque<PendingNotice>& notices,
                                   const MsgBoxNaming& naming);
