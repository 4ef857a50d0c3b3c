/*
 * Hands the code under test a directory of contacts kept in memory: a lookup copies out what Add
 * stored under that id.
 */
#pragma once
// The contacts the feed tests know, registered as the contact directory while the object lives.

#include <map>

#include "ContactDirectory.h"

class FeedTestPeople final : public ContactDirectory {
 public:
  FeedTestPeople() { ContactDirectory::Register(this); }
  // Leaves no directory registered, not the one before, so two of these must not overlap.
  ~FeedTestPeople() override { ContactDirectory::Register(nullptr); }
  FeedTestPeople(const FeedTestPeople&) = delete;
  FeedTestPeople& operator=(const FeedTestPeople&) = delete;

  void Add(std::int32_t id, const QString& name, std::int32_t avatar = 0,
           const QString& signature = {}) {
    ContactInfo& contact = m_people[id];
    contact.m_nId = id;
    contact.m_nType = 2;
    contact.m_strName = name;
    contact.m_nAvatar = avatar;
    contact.m_strDescription = signature;
  }
  void GetContactInfo(std::int32_t id, ContactInfo& info, bool) override {
    // An unknown id leaves the caller's info as it was.
    if (const auto found = m_people.find(id); found != m_people.end()) info = found->second;
  }

 private:
  std::map<std::int32_t, ContactInfo> m_people;
};
