#include "RequestFamilies.h"

#include "VisitorDesk.h"
#include "WebHooks.h"

#include "AvatarUploads.h"
#include "ChatRelay.h"
#include "CallRelay.h"
#include "ConversationRelay.h"
#include "FeedService.h"
#include "FriendService.h"
#include "GroupService.h"
#include "LocalMessageIds.h"
#include "NoticeRelay.h"
#include "PasswordService.h"
#include "PresenceService.h"
#include "ReplyService.h"
#include "RestrictionService.h"
#include "SettingsService.h"
#include "TerminalService.h"
#include "TransferRelay.h"
#include "VoteService.h"

std::vector<std::unique_ptr<RequestFamily>> MakeRequestFamilies(Directory& directory,
                                                                const ServiceOptions& /*options*/) {
  std::vector<std::unique_ptr<RequestFamily>> families;
  families.push_back(std::make_unique<PresenceService>());
  families.push_back(std::make_unique<RestrictionService>(directory));
  families.push_back(std::make_unique<TerminalService>(directory));
  families.push_back(std::make_unique<PasswordService>());
  families.push_back(std::make_unique<VoteService>());
  families.push_back(std::make_unique<FeedService>());
  families.push_back(std::make_unique<GroupService>(directory));
  families.push_back(std::make_unique<ConversationRelay>(directory, NextLocalMessageId));
  families.push_back(std::make_unique<NoticeRelay>(directory, NextLocalMessageId));
  families.push_back(std::make_unique<AvatarUploads>(directory));
  families.push_back(std::make_unique<TransferRelay>(directory, NextLocalMessageId));
  families.push_back(std::make_unique<CallRelay>(NextLocalMessageId));
  families.push_back(std::make_unique<FriendService>(directory));
  families.push_back(std::make_unique<SettingsService>(directory));
  families.push_back(std::make_unique<ReplyService>(directory));
  families.push_back(std::make_unique<WebHooks>(directory));
  families.push_back(std::make_unique<VisitorDesk>());
  families.push_back(std::make_unique<ChatRelay>(directory, NextLocalMessageId));
  return families;
}
