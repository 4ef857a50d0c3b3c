/*
 * Turns filed verification messages into an entry of the recent pane and, where they count as new,
 * a pending notice. Friend and group messages both end in RaisePending, which folds an earlier
 * notice of the same family into the new one by its count. TextsOf chooses the wording and kinds
 * for group messages. ReadOnAnotherTerminal goes the other way and lowers or removes the group
 * notice to follow the records' unread count.
 */
#include "VerifyNotices.h"

#include "ContactStatements.h"
#include "GroupCheckRecords.h"
#include "MessageBoxHost.h"
#include "PendingNotices.h"
#include "PublicGroupInfo.h"
#include "UiThread.h"

namespace {

// Both texts serve as title and key. CServerNotifications removes notices by the same literals, so
// the two places must stay equal.
const QString kFriendKey = QStringLiteral("好友验证消息");
const QString kGroupKey = QStringLiteral("群验证消息");
constexpr std::int32_t kFriendNoticeKind = 4;

bool IsGroupNotice(const PendingNotice& notice) {
  // Covers the pending kinds TextsOf gives out, so the four sorts of group message replace one
  // another in a single notice.
  return notice.kind >= 11 && notice.kind <= 14;
}

bool IsFriendNotice(const PendingNotice& notice) {
  return notice.kind == kFriendNoticeKind && notice.key == kFriendKey;
}

}  // namespace

CVerifyNotices::CVerifyNotices(MessageBoxHost& host, CGroupCheckRecords& records)
    : m_host(host), m_records(records) {}

void CVerifyNotices::OnFriendVerifyMessage(const FriendVerifyEvent& event) {
  PQ_ASSERT_UI_THREAD();
  const auto contactId = static_cast<std::int32_t>(event.contactId);
  m_host.UpdateRecentItem(5, contactId, 0, event.time,
                          event.text.isEmpty() ? kFriendKey : event.text);
  PendingNotice notice;
  notice.title = kFriendKey;
  notice.key = kFriendKey;
  notice.time = event.time;
  notice.kind = kFriendNoticeKind;
  RaisePending(std::move(notice), true);
}

CVerifyNotices::GroupNoticeTexts CVerifyNotices::TextsOf(std::int32_t requestKind,
                                                         std::int32_t filedType,
                                                         const GroupVerifyFields& fields,
                                                         const QString& groupName) {
  GroupNoticeTexts texts;
  const QString& name = fields.operatorName;
  switch (requestKind) {
    // Returns early because its two texts differ; the other cases share the copy of notice into
    // recent at the end.
    case 0:
      texts.pendingKind = 12;
      texts.recentKind = 8;
      texts.notice = name + QStringLiteral("邀请您加入群 ") + groupName;
      texts.recent = name + QStringLiteral("群邀请你加入群 ") + groupName;
      return texts;
    case 1:
      texts.pendingKind = 11;
      texts.recentKind = 7;
      texts.notice = name + QStringLiteral("申请加入您所在的群 ") + groupName;
      break;
    case 2:
      texts.recentKind = 9;
      // Any value but 0 reads as a refusal. The word is set for a joined member too, though that
      // notice does not show it in its sentence.
      texts.answer = fields.answer == 0 ? QStringLiteral("同意") : QStringLiteral("拒绝");
      if (filedType == CGroupCheckRecords::kMemberJoined) {
        texts.pendingKind = 14;
        texts.notice = QStringLiteral("%1已加入 %2").arg(name, groupName);
      } else {
        // Operator "A" with answer 0 gives "A同意了您的加群申请" and pending kind 13.
        texts.pendingKind = 13;
        texts.notice = name + texts.answer + QStringLiteral("了您的加群申请");
      }
      break;
    default:
      texts.pendingKind = 14;
      texts.recentKind = 10;
      texts.notice = QStringLiteral("%1已加入 %2").arg(name, groupName);
      break;
  }
  texts.recent = texts.notice;
  return texts;
}

void CVerifyNotices::OnGroupVerifyMessage(std::int32_t kind, const GroupVerifyFields& fields,
                                          std::uint32_t time, const GroupVerifyFiling& filing) {
  PQ_ASSERT_UI_THREAD();
  // A type outside this range leaves no trace, neither a notice nor a recent entry.
  if (filing.type < CGroupCheckRecords::kInvitation ||
      filing.type > CGroupCheckRecords::kMemberJoined)
    return;
  QString groupName = fields.groupName;
  // The stored group fills in a missing name; if that lookup fails too, the texts end without one.
  if (groupName.isEmpty()) {
    PublicGroupInfo group;
    if (GetPublicGroupBySid(static_cast<std::int32_t>(fields.groupSid), group))
      groupName = group.name;
  }
  const GroupNoticeTexts texts = TextsOf(kind, filing.type, fields, groupName);
  if (filing.counted) {
    PendingNotice notice;
    notice.title = kGroupKey;
    notice.key = kGroupKey;
    notice.text1 = texts.notice;
    notice.text2 = fields.operatorName;
    notice.text3 = texts.answer;
    notice.time = time;
    notice.kind = texts.pendingKind;
    notice.creatorId = static_cast<std::int32_t>(fields.operatorId);
    notice.chatId = static_cast<std::int32_t>(fields.groupSid);
    RaisePending(std::move(notice), false);
  }
  m_host.UpdateRecentItem(texts.recentKind, static_cast<std::int32_t>(fields.operatorId),
                          static_cast<std::int32_t>(fields.groupSid), time, texts.recent);
}

void CVerifyNotices::RaisePending(PendingNotice notice, bool friendNotice) {
  PendingNotices* pending = m_host.Pending();
  if (!pending) return;
  // Taken out before the window test on purpose of the count: with the window open the old notice
  // is gone, so the next one raised after it closes starts at 1 again.
  const std::optional<PendingNotice> previous =
      pending->TakeFirst(friendNotice ? IsFriendNotice : IsGroupNotice);
  if (m_host.MessageBoxWindowOpen()) {
    m_host.FlashMessageBoxWindow();
    return;
  }
  // A previous count of 2 gives 3; with no previous notice the count is 1.
  notice.count = (previous ? previous->count : 0) + 1;
  pending->PushFront(std::move(notice));
  m_host.FlashTray();
}

void CVerifyNotices::ReadOnAnotherTerminal() {
  PQ_ASSERT_UI_THREAD();
  // Nothing lowered means nothing to redraw, and the pending notices stay as they are.
  if (!m_records.LowerUnreadCount()) return;
  m_host.RepaintRecentPane();
  PendingNotices* pending = m_host.Pending();
  if (!pending) return;
  // Matches by title, which the group kinds share, so friend notices are untouched.
  const auto group = [](const PendingNotice& notice) { return notice.title == kGroupKey; };
  if (m_records.UnreadCount() > 0) {
    // With unread messages left the notice stays with a lower count; at zero the tip and the
    // notice both go.
    pending->LowerCounts(group);
  } else {
    m_host.HideMessageBoxTip();
    pending->RemoveAll(group);
  }
}
