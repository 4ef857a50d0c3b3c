#pragma once
// Rules on contact records that every list shares: the copy that keeps a row's expanded mark,
// the avatar check, presence classes and their order, member levels, id lists in texts,
// display names and the quick filter.

#include <QString>

#include <cstdint>
#include <span>
#include <vector>

#include "ContactInfo.h"

// Copies every field but m_bListMark, which the destination keeps.
void CopyContactInfo(const ContactInfo& source, ContactInfo& destination);

// The own picture (10000) and indexes of the built-in pictures stay; anything else becomes 0.
std::int32_t CheckedAvatarIndex(std::int32_t avatar, int builtInCount);

inline constexpr std::int32_t kOwnPictureAvatar = 10000;

// The presence classes in list order: online, online on the phone (and anything else), away,
// offline, presence unset.
enum class PresenceClass : int { kOnline = 0, kPhone = 1, kAway = 2, kOffline = 3, kUnset = 4 };
PresenceClass ClassOfPresence(std::int32_t state, std::int32_t phoneState);
inline PresenceClass ClassOfContact(const ContactInfo& info) {
  return ClassOfPresence(info.m_nState, info.m_nPhoneState);
}

// A stable partition by presence class, relative order kept inside each class.
void SortContactsByPresence(std::vector<ContactInfo>& contacts);

// 2 when the id is one of the administrators, else 3.
std::int32_t GetMemberLevel(std::span<const std::int32_t> administrators, std::int32_t id);
// Whether ",id," occurs in ",list,": an id is never found inside a longer one.
bool IsIdInList(std::int32_t id, const QString& list);

// The text of a person row: "name(signature)", or the name when the signature is empty.
QString PersonRowText(const ContactInfo& info);
// The name a contact is shown with in conversations and search results (visitors with their
// remark and location).
QString FormatUserDisplayName(const ContactInfo& info);
// The quick filter: a case-sensitive substring of the name, or of the account (and, unless
// the sign-in was by account, the full name and a visitor's remark).
bool ContactMatchesFilter(const QString& text, const ContactInfo& info, bool accountLogin);
