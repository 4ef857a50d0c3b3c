/*
 * Resolves contact ids through the store, where the first match wins: own record, then visitors,
 * then the general lookup for a card; cache, then own record, then table for a name.
 */
#include "ContactCard.h"

#include <QStringList>

#include "ContactStore.h"

ContactCardAction ContactCardFor(CContactStore& store, std::int32_t id) {
  if (id == store.OwnRecord().m_nId) return ContactCardAction::OwnProfile;
  const auto visitor = store.Visitors().find(id);
  if (visitor != store.Visitors().end()) return ContactCardAction::VisitorCard;
  ContactInfo info;
  store.GetContactInfo(id, info, true);
  // An id still at -1 means the lookup found nobody.
  if (info.m_nId == -1) return ContactCardAction::NoSuchUser;
  return info.m_bIsVisitor ? ContactCardAction::VisitorCard : ContactCardAction::PersonCard;
}

QString FormatNameList(const CContactStore& store, const std::vector<std::int32_t>& ids) {
  QStringList names;
  for (std::int32_t id : ids) {
    if (const ContactInfo* cached = store.FindCached(id)) {
      names << cached->m_strName;
    } else if (id == store.OwnRecord().m_nId) {
      names << store.OwnRecord().m_strName;
    } else {
      ContactInfo info;
      // An unknown id leaves no gap: for 1, 2, 3 with 2 unknown the result is "A;C".
      if (store.LoadContactFromDb(id, info)) names << info.m_strName;
    }
  }
  return names.join(QLatin1Char(';'));
}
