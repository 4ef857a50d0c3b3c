#pragma once
// A contact directory for the main window's tests: knows the people it is given, registered
// for the fixture's lifetime.

#include <cstdint>
#include <map>

#include "ContactDirectory.h"

class KnownContacts : public ContactDirectory {
 public:
  KnownContacts() { Register(this); }
  ~KnownContacts() override { Register(nullptr); }
  KnownContacts(const KnownContacts&) = delete;
  KnownContacts& operator=(const KnownContacts&) = delete;

  // A person with an avatar index; a visitor with its presence when visitorState is given.
  void Add(std::int32_t id, std::int32_t avatar = 0, int visitorState = -2) {
    ContactInfo info;
    info.m_nId = id;
    info.m_nType = 2;
    info.m_nAvatar = avatar;
    info.m_strName = QStringLiteral("person %1").arg(id);
    if (visitorState != -2) {
      info.m_bIsVisitor = 1;
      info.m_nState = visitorState;
    }
    m_people[id] = info;
  }

  void GetContactInfo(std::int32_t id, ContactInfo& info, bool /*useTable*/) override {
    const auto found = m_people.find(id);
    if (found != m_people.end()) info = found->second;
  }

 private:
  std::map<std::int32_t, ContactInfo> m_people;
};
