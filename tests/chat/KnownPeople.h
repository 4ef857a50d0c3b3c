#pragma once
// The directory and the own record of a signed-in user alice (online) who knows bob (online),
// carol (away), dave (online), erin (offline) and a web-site visitor; the tests change
// presences and register it as the contact directory and the contact model.

#include <map>
#include <tuple>

#include "ContactDirectory.h"
#include "ContactModelCalls.h"

inline constexpr std::int32_t kAlice = 1;
inline constexpr std::int32_t kBob = 5;
inline constexpr std::int32_t kCarol = 6;
inline constexpr std::int32_t kDave = 7;
inline constexpr std::int32_t kErin = 8;
inline constexpr std::int32_t kVisitor = 900;

class KnownPeople : public ContactDirectory, public ContactModelCalls {
 public:
  KnownPeople() {
    Add(kBob, "bob", 2);
    Add(kCarol, "carol", 1);
    Add(kDave, "dave", 2);
    Add(kErin, "erin", 0);
    ContactInfo& visitor = Add(kVisitor, "访客900", 2);
    visitor.m_bIsVisitor = 1;
    visitor.m_nVisitorType = 2;
    visitor.m_strDescription = QStringLiteral("官网");
    visitor.m_bVisitorReplied = 1;  // still in the conversation, so he can be answered
    m_own.m_nId = kAlice;
    m_own.m_nType = 2;
    m_own.m_strName = QStringLiteral("alice");
    m_own.m_nState = 2;
    ContactDirectory::Register(this);
    ContactModelCalls::Register(this);
  }
  ~KnownPeople() override {
    ContactModelCalls::Register(nullptr);
    ContactDirectory::Register(nullptr);
  }
  void GetContactInfo(std::int32_t id, ContactInfo& info, bool) override {
    const auto found = m_people.find(id);
    if (found != m_people.end()) info = found->second;
  }
  ContactInfo& OwnRecord() override { return m_own; }
  // The stamps the tests give conversations: (type, creator, chat id) -> sid.
  std::int64_t FindMessageStamp(std::int32_t type, std::int32_t creator,
                                std::int32_t chatId) override {
    const auto found = stamps.find({type, creator, chatId});
    return found == stamps.end() ? 0 : found->second;
  }
  std::map<std::tuple<std::int32_t, std::int32_t, std::int32_t>, std::int64_t> stamps;
  ContactInfo& Person(std::int32_t id) { return m_people[id]; }

 private:
  ContactInfo& Add(std::int32_t id, const char* name, int state) {
    ContactInfo& c = m_people[id];
    c.m_nId = id;
    c.m_nType = 2;
    c.m_strName = QString::fromUtf8(name);
    c.m_nState = state;
    return c;
  }
  std::map<std::int32_t, ContactInfo> m_people;
  ContactInfo m_own;
};
