/*
 * Small rules on contact records with no state of their own. The presence functions build on each
 * other: the two state values give a class, and the numeric order of the classes is the list
 * order. The display names do too, since a contact who is no visitor gets the plain row text.
 */
#include "ContactListFunctions.h"

#include <algorithm>

void CopyContactInfo(const ContactInfo& source, ContactInfo& destination) {
  // Saved first because the assignment below replaces every field, the mark included.
  const std::uint8_t mark = destination.m_bListMark;
  destination = source;
  destination.m_bListMark = mark;
}

std::int32_t CheckedAvatarIndex(std::int32_t avatar, int builtInCount) {
  // Tested before the range, since 10000 would otherwise normally fail it and become 0.
  if (avatar == kOwnPictureAvatar) return avatar;
  return avatar >= 0 && avatar < builtInCount ? avatar : 0;
}

PresenceClass ClassOfPresence(std::int32_t state, std::int32_t phoneState) {
  switch (state) {
    case 2:
      return PresenceClass::kOnline;
    case 1:
      return PresenceClass::kAway;
    case -1:
      return PresenceClass::kUnset;
    case 0:
      // The phone state matters only here: state 0 with phone state 1 is kPhone, while state 2 is
      // kOnline whatever the phone state.
      return phoneState == 0 ? PresenceClass::kOffline : PresenceClass::kPhone;
    default:
      return PresenceClass::kPhone;
  }
}

void SortContactsByPresence(std::vector<ContactInfo>& contacts) {
  std::stable_sort(contacts.begin(), contacts.end(),
                   [](const ContactInfo& a, const ContactInfo& b) {
                     // Only the class is compared; the stable sort keeps contacts of equal class
                     // in their previous order.
                     return ClassOfContact(a) < ClassOfContact(b);
                   });
}

std::int32_t GetMemberLevel(std::span<const std::int32_t> administrators, std::int32_t id) {
  return std::find(administrators.begin(), administrators.end(), id) != administrators.end() ? 2
                                                                                             : 3;
}

bool IsIdInList(std::int32_t id, const QString& list) {
  // The added commas let the first and last id match like the others: 12 is found in "12,40" but
  // not in "112,120". The list must have no blanks around its ids.
  const QString wanted = QLatin1Char(',') + QString::number(id) + QLatin1Char(',');
  return (QLatin1Char(',') + list + QLatin1Char(',')).contains(wanted);
}

QString PersonRowText(const ContactInfo& info) {
  if (info.m_strDescription.isEmpty()) return info.m_strName;
  // Both values are filled in by one arg call, so a "%2" inside a name is not taken for a
  // placeholder.
  return QStringLiteral("%1(%2)").arg(info.m_strName, info.m_strDescription);
}

namespace {

QString VisitorLocation(const ContactInfo& info) {
  if (info.m_nVisitorType == 1) return {};
  // Where province and city are the same, the name is given once instead of doubled; two empty
  // fields give an empty location.
  if (info.Details().m_strProvince == info.Details().m_strCity)
    return info.Details().m_strCity.trimmed();
  return info.Details().m_strProvince + info.Details().m_strCity;
}

}  // namespace

QString FormatUserDisplayName(const ContactInfo& info) {
  if (!info.m_bIsVisitor) return PersonRowText(info);
  const QString location = VisitorLocation(info);
  const QString& remark = info.m_strDescription;
  // For the name B, remark A and location 上海 the result is "A(上海的B)"; without the remark "上海的B",
  // without the location "A(B)".
  if (!location.isEmpty()) {
    if (!remark.isEmpty())
      return QStringLiteral("%1(%2的%3)").arg(remark, location, info.m_strName);
    return QStringLiteral("%1的%2").arg(location, info.m_strName);
  }
  if (!remark.isEmpty()) return QStringLiteral("%1(%2)").arg(remark, info.m_strName);
  return info.m_strName;
}

bool ContactMatchesFilter(const QString& text, const ContactInfo& info, bool accountLogin) {
  // An empty filter text is contained in any name, so it lets every contact through.
  if (info.m_strName.contains(text)) return true;
  if (info.m_strAccount.contains(text)) return true;
  if (accountLogin) return false;
  return info.m_strRealName.contains(text) ||
         (info.m_bIsVisitor && info.m_strDescription.contains(text));
}
