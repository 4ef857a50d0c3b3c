#pragma once
// The heap records that the contact and presence handlers post to the main window.

#include <QString>

#include <cstdint>
#include <map>
#include <vector>

// One contact row (a person, or a department of the organisation rows), with the fields the
// answers carry: an organisation of 50,000 people arrives as two lists of these, held
// together until they are written, so the record holds nothing more.
struct ContactUpdateRecord {
  std::int32_t nId = 0;
  std::int32_t nParentId = 0;  // 0 in rows of the contact list (answer 10)
  // 0 removed, 1 department, 2 person; kNoType in rows of the contact list, which carry none.
  std::int32_t nType = kNoType;
  QString strAccount;
  QString strName;  // display name (nickname)
  QString strDescription;
  std::int32_t nAvatar = 0;
  std::int32_t nSex = 0;
  QString strEmail, strMobile, strTel;
  std::int32_t nUpdateTime = 0;
  QString strDomain;
  QString strFullName;  // full name

  static constexpr std::int32_t kNoType = -1;
};

// kMsgContactRows: the rows of one contact-list answer.
using ContactUpdateRows = std::vector<ContactUpdateRecord>;

// kMsgOwnLoginNames: the login e-mail and mobile number bound to the signed-in account, as the
// end of the contact list (answer 10) carries them; empty when none is bound.
struct OwnLoginNames {
  QString email;
  QString mobile;
};

// kMsgPresenceChanged: one contact's presence (0 offline, 1 away, 2 online).
struct PresenceRecord {
  std::uint32_t contactId = 0;
  std::uint32_t presence = 0;
};

// kMsgPresenceList: contact id → presence.
using PresenceMap = std::map<std::uint32_t, std::uint32_t>;
