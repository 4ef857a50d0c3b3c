#pragma once
// The people a test or a benchmark knows: a contact directory and contact model over a map of
// contact records and the own record (online), registered as both while it lives. Callers add
// the people they need and change their records.

#include <QString>

#include <map>

#include "ContactDirectory.h"
#include "ContactModelCalls.h"

class PeopleDirectory : public ContactDirectory, public ContactModelCalls {
 public:
  PeopleDirectory(std::int32_t ownId, const QString& ownName) {
    m_own.m_nId = ownId;
    m_own.m_nType = 2;
    m_own.m_strName = ownName;
    m_own.m_nState = 2;
    ContactDirectory::Register(this);
    ContactModelCalls::Register(this);
  }
  ~PeopleDirectory() override {
    ContactModelCalls::Register(nullptr);
    ContactDirectory::Register(nullptr);
  }
  PeopleDirectory(const PeopleDirectory&) = delete;
  PeopleDirectory& operator=(const PeopleDirectory&) = delete;

  void GetContactInfo(std::int32_t id, ContactInfo& info, bool) override {
    const auto found = m_people.find(id);
    if (found != m_people.end()) info = found->second;
  }
  ContactInfo& OwnRecord() override { return m_own; }

  // A person (type 2) with the name and presence; the record, for more.
  ContactInfo& Add(std::int32_t id, const QString& name, int state) {
    ContactInfo& c = m_people[id];
    c.m_nId = id;
    c.m_nType = 2;
    c.m_strName = name;
    c.m_nState = state;
    return c;
  }
  ContactInfo& Person(std::int32_t id) { return m_people[id]; }

 private:
  std::map<std::int32_t, ContactInfo> m_people;
  ContactInfo m_own;
};
