#pragma once
// The directory and the own record of a signed-in user alice (online) who knows bob (online),
// carol (away), dave (online), erin (offline) and a web-site visitor; the tests change
// presences, and give conversations their message stamps.

#include <map>
#include <tuple>

#include "PeopleDirectory.h"

inline constexpr std::int32_t kAlice = 1;
inline constexpr std::int32_t kBob = 5;
inline constexpr std::int32_t kCarol = 6;
inline constexpr std::int32_t kDave = 7;
inline constexpr std::int32_t kErin = 8;
inline constexpr std::int32_t kVisitor = 900;

class KnownPeople : public PeopleDirectory {
 public:
  KnownPeople() : PeopleDirectory(kAlice, QStringLiteral("alice")) {
    Add(kBob, QStringLiteral("bob"), 2);
    Add(kCarol, QStringLiteral("carol"), 1);
    Add(kDave, QStringLiteral("dave"), 2);
    Add(kErin, QStringLiteral("erin"), 0);
    ContactInfo& visitor = Add(kVisitor, QStringLiteral("访客900"), 2);
    visitor.m_bIsVisitor = 1;
    visitor.m_nVisitorType = 2;
    visitor.m_strDescription = QStringLiteral("官网");
    visitor.m_bVisitorReplied = 1;  // still in the conversation, so he can be answered
  }
  // The stamps the tests give conversations: (type, creator, chat id) -> sid.
  std::int64_t FindMessageStamp(std::int32_t type, std::int32_t creator,
                                std::int32_t chatId) override {
    const auto found = stamps.find({type, creator, chatId});
    return found == stamps.end() ? 0 : found->second;
  }
  std::map<std::tuple<std::int32_t, std::int32_t, std::int32_t>, std::int64_t> stamps;
};
