/*
 * Supplies row building with an id and a set of lookup callbacks, and reads a contact's desktop
 * and phone states for the rows. The callbacks keep references to both hosts, so the returned
 * naming must not be used after either host is gone.
 */
#include "MessageBoxContacts.h"

#include "ContactInfo.h"
#include "ContactStatements.h"
#include "IncomingMessageHost.h"
#include "MessageBoxHost.h"
#include "contactviews/trees/ContactListCalls.h"

MsgBoxNaming MessageBoxNaming(MessageBoxHost& box, IncomingMessageHost& incoming) {
  MsgBoxNaming naming;
  naming.ownId = box.OwnUserId();
  naming.displayName = [&box](std::int32_t id) { return box.DisplayName(id); };
  naming.avatarIndex = [&incoming](std::int32_t id) {
    const ContactInfo contact = incoming.Contact(id);
    // A contact whose m_nId is -1 counts as unknown and gives the index -1, whatever its m_nAvatar
    // holds.
    return contact.m_nId == -1 ? -1 : contact.m_nAvatar;
  };
  // The public-groups pane's name, or the stored group's while the pane does not know it.
  naming.groupName = [](std::int32_t sid) {
    QString name = ContactListCalls::Current().PublicGroupName(sid);
    PublicGroupInfo group;
    if (name.isEmpty() && GetPublicGroupBySid(sid, group)) name = group.name;
    return name;
  };
  naming.conversationTitle = [&box](std::int32_t creatorId, std::int32_t chatId) {
    return box.ConversationTitle(creatorId, chatId);
  };
  return naming;
}

bool ShownOffline(IncomingMessageHost& incoming, std::int32_t contactId) {
  const ContactInfo contact = incoming.Contact(contactId);
  // Without the id check an unknown contact with state 0 would count as offline.
  return contact.m_nId != -1 && contact.m_nState == 0;
}

bool OnlyOnPhone(IncomingMessageHost& incoming, std::int32_t contactId) {
  const ContactInfo contact = incoming.Contact(contactId);
  return contact.m_nId != -1 && contact.m_nState == 0 && contact.m_nPhoneState == 2;
}
