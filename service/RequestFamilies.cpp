/*
 * Makes one object of every request family and keeps two views of them. The tuple owns the
 * families and serves lookups by type, while m_order holds plain pointers to the same objects for
 * callers that go through all of them. Nothing is added or replaced after the constructor, so both
 * views stay in step.
 */
#include "RequestFamilies.h"

#include "LocalMessageIds.h"

RequestFamilies::RequestFamilies(Directory& directory)
    // Braces: the families are made in this order.
    : m_families{std::make_unique<PresenceService>(),
                 std::make_unique<RestrictionService>(directory),
                 std::make_unique<TerminalService>(directory),
                 std::make_unique<PasswordService>(),
                 std::make_unique<VoteService>(),
                 std::make_unique<FeedService>(),
                 std::make_unique<GroupService>(directory, NextLocalMessageId),
                 std::make_unique<SuperAdminService>(directory),
                 std::make_unique<ConversationRelay>(directory, NextLocalMessageId, m_conversations),
                 std::make_unique<NoticeRelay>(directory, NextLocalMessageId),
                 std::make_unique<AvatarUploads>(directory),
                 std::make_unique<TransferRelay>(directory, NextLocalMessageId),
                 std::make_unique<CallRelay>(NextLocalMessageId),
                 std::make_unique<FriendService>(directory),
                 std::make_unique<SettingsService>(directory),
                 std::make_unique<ReplyService>(directory),
                 std::make_unique<WebHooks>(directory),
                 std::make_unique<VisitorDesk>(),
                 std::make_unique<ChatRelay>(directory, NextLocalMessageId, m_conversations)} {
  // The comma fold runs left to right, so m_order follows the tuple: PresenceService first,
  // ChatRelay last. Moving a type in the tuple therefore also changes who hears of a sign-in
  // first.
  std::apply([this](const auto&... family) { (m_order.push_back(family.get()), ...); }, m_families);
}
