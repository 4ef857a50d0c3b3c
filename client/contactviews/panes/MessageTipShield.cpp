/*
 * Switches message tips off or on for one person or public group. A TipShieldTargetOf overload
 * first reduces a row to a kind and an id, then ToggleMessageTipShield asks the user, records the
 * change through two SetMessageNoHint calls and informs the host, if there is one.
 */
#include "contactviews/panes/MessageTipShield.h"

#include <QDateTime>

#include "ContactSettings.h"
#include "ContactStatements.h"
#include "PublicGroupInfo.h"
#include "SettingsRequests.h"
#include "contactviews/dialogs/PaneDialogs.h"
#include "contactviews/panes/ContactPaneHost.h"

TipShieldTarget TipShieldTargetOf(const RecentChatRecord& entry) {
  if (entry.m_nType == 0) return {false, static_cast<std::uint32_t>(entry.m_nFromId)};
  if (entry.m_nType == 2) return {true, static_cast<std::uint32_t>(entry.m_nChatId)};
  // The default id 0 makes ToggleMessageTipShield return false before it asks anything.
  return {};
}

TipShieldTarget TipShieldTargetOf(const ContactInfo& record) {
  PublicGroupInfo group;
  // The group lookup goes first and swaps the record's local id for the group's sid; a person's id
  // is used as it is.
  if (GetPublicGroupById(record.m_nId, group)) return {true, group.sid};
  return {false, static_cast<std::uint32_t>(record.m_nId)};
}

bool ToggleMessageTipShield(PaneDialogs& dialogs, ContactPaneHost* host, TipShieldTarget target,
                            bool block) {
  if (target.id == 0) return false;
  const char16_t* question =
      target.group
          ? (block ? u"您是否确认屏蔽该群的消息提示？" : u"您是否确认取消对该群会话的屏蔽？")
          : (block ? u"您是否确认屏蔽该联系人的消息提示？" : u"您是否确认取消对该联系人的屏蔽？");
  if (dialogs.Ask(QString::fromUtf16(question), QStringLiteral("提示"), 3) == 2) return false;
  // Action and kind share one number here: 0 blocks a person, 1 blocks a group, 2 unblocks a
  // person, 3 unblocks a group. The second call takes them apart, so unblocking a group passes 3
  // first and then 1 and 1.
  const std::uint32_t operation = (block ? 0 : 2) + (target.group ? 1 : 0);
  SetMessageNoHint(operation, std::vector<std::uint32_t>{target.id});
  SetMessageNoHint(block ? 0 : 1, target.group ? 1 : 0, target.id,
                   static_cast<std::uint32_t>(QDateTime::currentSecsSinceEpoch()));
  if (host != nullptr) host->ShowTipsBlocked(target.group, static_cast<std::int32_t>(target.id));
  return true;
}
