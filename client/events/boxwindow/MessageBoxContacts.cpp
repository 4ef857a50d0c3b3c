#include "MessageBoxContacts.h"

#include "ContactInfo.h"
#include "IncomingMessageHost.h"
#include "MessageBoxHost.h"
#include "contactviews/trees/ContactListCalls.h"

MsgBoxNaming MessageBoxNaming(MessageBoxHost& box, IncomingMessageHost& incoming) {
  MsgBoxNaming naming;
  naming.ownId = box.OwnUserId();
  naming.displayName = [&box](std::int32_t id) { return box.DisplayName(id); };
  naming.avatarIndex = [&incoming](std::int32_t id) {
    const ContactInfo contact = incoming.Contact(id);
    return contact.m_nId == -1 ? -1 : contact.m_nAvatar;
  };
  naming.groupName = [](std::int32_t sid) {
    return ContactListCalls::Current().PublicGroupName(sid);
  };
  return naming;
}

bool ShownOffline(IncomingMessageHost& incoming, std::int32_t contactId) {
  const ContactInfo contact = incoming.Contact(contactId);
  return contact.m_nId != -1 && contact.m_nState == 0;
}

bool OnlyOnPhone(IncomingMessageHost& incoming, std::int32_t contactId) {
  const ContactInfo contact = incoming.Contact(contactId);
  return contact.m_nId != -1 && contact.m_nState == 0 && contact.m_nPhoneState == 2;
}
