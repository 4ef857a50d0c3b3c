#pragma once
// The contact card and name lists of the contact model: what opening a contact's card does,
// and the display text of a list of contact ids. UI thread.

#include <QString>

#include <cstdint>
#include <vector>

class CContactStore;

enum class ContactCardAction {
  OwnProfile,   // the user's own id: the own profile window instead
  NoSuchUser,   // nobody known: the tip "无此用户资料！"
  PersonCard,   // the profile card in read-only viewing
  VisitorCard,  // the same with the visitor form
};

// What opening the card of the id does; the store may read the contact table.
ContactCardAction ContactCardFor(CContactStore& store, std::int32_t id);

// The display names of the ids joined with ";": the cache first, the own record, then the
// contact table; an id nobody knows adds nothing, and no lookup adds it to the cache.
QString FormatNameList(const CContactStore& store, const std::vector<std::int32_t>& ids);
