/*
 * Answers which receivers a message or files may go to, by lending FormatRecipientNames two
 * look-ups over the contact directory and passing on its verdict, allowed list and names.
 */
#include "SendPermission.h"

#include <optional>

#include "ContactDirectory.h"
#include "ContactInfo.h"
#include "RecipientRange.h"

SendPermission CheckSendPermission(const std::vector<std::int32_t>& receivers, bool forFiles) {
  ContactDirectory& directory = ContactDirectory::Current();
  const auto known = [&directory](std::int32_t id) {
    ContactInfo info;
    directory.GetContactInfo(id, info, true);
    return info;
  };
  // A department whose record comes back with id -1 gives no parent at all, so the default parent
  // id of an empty record is not taken for a real one.
  const RecipientLookup lookup{known, [&known](std::int32_t id) -> std::optional<std::int32_t> {
                                 const ContactInfo department = known(id);
                                 if (department.m_nId == -1) return std::nullopt;
                                 return department.m_nParentId;
                               }};
  SendPermission permission;
  permission.forbidden = FormatRecipientNames(
      receivers, permission.allowed, permission.names,
      forFiles ? RestrictionScope::Files : RestrictionScope::Messages, lookup);
  return permission;
}
