#pragma once
// The colleagues of a feed benchmark, as the contact directory knows them while this lives:
// count people from the first id on, each named "同事<id>" with an avatar of the set.

#include <cstdint>
#include <map>

#include "ContactDirectory.h"

class BenchPeople final : public ContactDirectory {
 public:
  BenchPeople(std::int32_t firstId, int count) {
    for (std::int32_t id = firstId; id < firstId + count; ++id) {
      ContactInfo& contact = m_people[id];
      contact.m_nId = id;
      contact.m_nType = 2;
      contact.m_strName = QStringLiteral("同事%1").arg(id);
      contact.m_nAvatar = id % 60 + 1;
    }
    ContactDirectory::Register(this);
  }
  ~BenchPeople() override { ContactDirectory::Register(nullptr); }
  BenchPeople(const BenchPeople&) = delete;
  BenchPeople& operator=(const BenchPeople&) = delete;
  void GetContactInfo(std::int32_t id, ContactInfo& info, bool) override {
    if (const auto found = m_people.find(id); found != m_people.end()) info = found->second;
  }

 private:
  std::map<std::int32_t, ContactInfo> m_people;
};
