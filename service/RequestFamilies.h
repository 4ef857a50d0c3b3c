#pragma once
// Every request family of the login server, each once. The request table reaches a family by
// its type; sign-ins, sign-outs and hook verbs go to all of them in the order of All().

#include <memory>
#include <span>
#include <tuple>
#include <vector>

#include "AvatarUploads.h"
#include "CallRelay.h"
#include "ChatRelay.h"
#include "ConversationMembers.h"
#include "ConversationRelay.h"
#include "FeedService.h"
#include "FriendService.h"
#include "GroupService.h"
#include "NoticeRelay.h"
#include "PasswordService.h"
#include "PresenceService.h"
#include "ReplyService.h"
#include "RestrictionService.h"
#include "SettingsService.h"
#include "SuperAdminService.h"
#include "TerminalService.h"
#include "TransferRelay.h"
#include "VisitorDesk.h"
#include "VoteService.h"
#include "WebHooks.h"

class Directory;

class RequestFamilies {
 public:
  // Creates every family's tables in the directory. Throws std::runtime_error.
  explicit RequestFamilies(Directory& directory);

  template <class Family>
  Family& Get() {
    return *std::get<std::unique_ptr<Family>>(m_families);
  }
  // Every family, in the order they are told of sign-ins and asked for hook verbs.
  std::span<RequestFamily* const> All() const { return m_order; }

 private:
  // Shared by the conversation and chat families; made before them.
  ConversationMembers m_conversations;
  std::tuple<std::unique_ptr<PresenceService>, std::unique_ptr<RestrictionService>,
             std::unique_ptr<TerminalService>, std::unique_ptr<PasswordService>,
             std::unique_ptr<VoteService>, std::unique_ptr<FeedService>,
             std::unique_ptr<GroupService>, std::unique_ptr<SuperAdminService>,
             std::unique_ptr<ConversationRelay>, std::unique_ptr<NoticeRelay>,
             std::unique_ptr<AvatarUploads>, std::unique_ptr<TransferRelay>,
             std::unique_ptr<CallRelay>, std::unique_ptr<FriendService>,
             std::unique_ptr<SettingsService>, std::unique_ptr<ReplyService>,
             std::unique_ptr<WebHooks>, std::unique_ptr<VisitorDesk>, std::unique_ptr<ChatRelay>>
      m_families;
  std::vector<RequestFamily*> m_order;
};
