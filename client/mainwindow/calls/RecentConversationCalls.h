#pragma once
// What the conversation windows tell the recent conversations after they stored a message or
// notice in the chat log. The contact panes register the implementation while they exist.
// UI thread.

#include <QString>

#include <cstdint>
#include <vector>

#include "UpwardCalls.h"

class RecentConversationCalls : public UpwardCalls<RecentConversationCalls> {
 public:
  // The recent conversations record the message (type 0 a person, 1 a multi-person
  // conversation, 2 a public group) and the pane shows it.
  virtual void RecordRecentMessage(std::int32_t /*type*/, std::int32_t /*fromId*/,
                                   std::int32_t /*createId*/, std::int32_t /*chatId*/,
                                   std::int64_t /*time*/, const QString& /*content*/) {}
  // A multi-person conversation got its row in the chat log: it is kept among the recent
  // multi-person conversations with its members (the user not among them) under the name.
  virtual void SaveRecentGroup(std::int32_t /*createId*/, std::int32_t /*chatId*/,
                               const std::vector<std::int32_t>& /*members*/,
                               const QString& /*name*/) {}
};
