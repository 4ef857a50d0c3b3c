#pragma once
// The contact record of every window: one person, department or visitor. The contact model
// fills it (the own record, the contact cache, the contact table, the visitor store); a record
// whose m_nId stays -1 names nobody.
//
// Every contact list holds its own copy of the records it shows, so a copy is kept cheap: what
// the contact table does not hold (ContactDetails: what the sign-in, the visitor store and the
// administrators' list add) is held once and shared by the copies until one of them changes
// it.

#include <QSharedData>
#include <QSharedDataPointer>
#include <QString>

#include <cstdint>

struct ContactDetails : public QSharedData {
  QString m_strPost;
  QString m_strAddress;
  QString m_strCountry;
  QString m_strProvince;
  QString m_strCity;
  QString m_strBoundEmail;
  QString m_strBoundMobile;
  QString m_strLoginName;
  QString m_strReserved;
};

// The empty details every new record starts with (one block for all of them).
inline const QSharedDataPointer<ContactDetails>& NoContactDetails() {
  static const QSharedDataPointer<ContactDetails> none(new ContactDetails);
  return none;
}

struct ContactInfo {
  std::int32_t m_nTag = 0;
  std::int32_t m_nId = -1;
  std::int32_t m_nParentId = 0;
  std::int32_t m_nType = 1;  // 0 removed, 1 department, 2 person
  QString m_strAccount;
  QString m_strName;         // display name
  QString m_strDescription;  // signature; a visitor's remark
  QString m_strDescriptionCopy;
  QString m_strEmail;
  QString m_strMobile;
  QString m_strTel;
  std::int32_t m_nAvatar = 0;  // built-in avatar index; 10000 = own picture file
  std::int32_t m_nSex = 0;
  std::int32_t m_nState = 0;       // 0 offline, 1 away, 2 online, -1 unknown
  std::int32_t m_nPhoneState = 0;  // 2 online on a mobile device
  std::int32_t m_nReserved1 = 0;
  std::uint8_t m_bListMark = 0;
  std::uint8_t m_bListShow = 1;
  QString m_strDomain;
  std::int32_t m_nMemberLevel = 3;  // 1 master, 2 administrator, 3 member
  std::int32_t m_nRights = 0;
  std::int32_t m_nReserved2 = -1;  // friend-group server id
  std::uint8_t m_bMergedMember = 0;
  QString m_strRealName;  // full name
  std::int32_t m_nUpdateTime = 0;
  std::int32_t m_nOrgId = 0;
  std::uint8_t m_bVisitorSessionOpen = 0;
  std::int32_t m_nVisitorType = 0;
  std::uint8_t m_bIsVisitor = 0;
  std::uint8_t m_bVisitorReplied = 0;
  std::uint32_t m_pReserved = 0;  // time of the latest message exchanged with a visitor
  std::int32_t m_nFollowTime = 0;
  // Post, address, place, the bound mail and mobile, the login name and the sign-in's extra
  // text.
  QSharedDataPointer<ContactDetails> m_details = NoContactDetails();

  const ContactDetails& Details() const { return *m_details; }
  // The record's own details to change (shared ones are copied first).
  ContactDetails& EditDetails() { return *m_details; }
};
