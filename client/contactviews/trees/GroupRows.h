#pragma once
// One group of a group pane as data: the group row's record and its member rows' records in
// the order the pane shows them. The contact-group and public-group panes keep their lists in
// this form and the pane's tree shows it.

#include <QString>

#include <vector>

#include "ContactInfo.h"

struct GroupRows {
  ContactInfo group;  // m_nId the group's local id, m_strName its name
  std::vector<ContactInfo> members;
};

// The group of the local id in the list, or null.
inline GroupRows* FindGroupRows(std::vector<GroupRows>& groups, std::int32_t id) {
  for (GroupRows& rows : groups)
    if (rows.group.m_nId == id) return &rows;
  return nullptr;
}
inline ContactInfo* FindMemberRow(GroupRows& rows, std::int32_t id) {
  for (ContactInfo& member : rows.members)
    if (member.m_nId == id) return &member;
  return nullptr;
}
