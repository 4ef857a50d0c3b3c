#pragma once
// The contact record that stands for a visitor everywhere outside its session: in the contact
// store, the visitor pane and the conversation windows. Built from the visitor's session and
// the record shown so far; its group is the visitor pane's group of its source. UI thread.

#include <cstdint>

#include "ContactInfo.h"
#include "VisitorInfo.h"

namespace VisitorContact {

// The record of the visitor: previous (the stored record of the same visitor, or null) with
// the session's fields set. A source type outside 1 to 4 keeps the name, group and avatar as
// they were; a session state outside 0 and 1 keeps the session, reply and presence as they
// were, and so does a reply state outside 0 and 1 for the reply and presence. Each of these is
// logged. now: the refresh time.
ContactInfo Make(const VisitorInfo& visitor, const ContactInfo* previous, std::int32_t now);

}  // namespace VisitorContact
