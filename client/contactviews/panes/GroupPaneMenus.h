#pragma once
// The right-click menus of the contact-group, public-group and recent-conversation panes as
// data: what is under the cursor, the user's presence and rights and the contact's presence
// give the items in order, each with its command, text and greyed mark. The pane builds the
// shown menu from the list. Pure functions.

#include "contactviews/panes/PaneMenu.h"

// What a right click of a group pane (contact groups, public groups) is on.
enum class GroupPaneTarget {
  kNothing,     // no caret row
  kOtherLeaf,   // a leaf that is not a person
  kOwnItem,     // the user's own row
  kPerson,      // another person
  kEmptyGroup,  // a group row without members
  kGroup,       // a group row with members
};

struct GroupPaneMenuState {
  bool multiSelection = false;  // more than one row selected
  GroupPaneTarget target = GroupPaneTarget::kNothing;
  bool userOffline = false;
  // A file cannot reach the person (offline and no offline-file route).
  bool fileUnreachable = false;
  // Public groups: the user's level in the group (1 master, 2 administrator, 3 member), the
  // member's level, and whether the group's message tips are blocked.
  int ownLevel = 3;
  int memberLevel = 3;
  bool groupMuted = false;
};

PaneMenu ContactGroupMenu(const GroupPaneMenuState& state);
PaneMenu PublicGroupMenu(const GroupPaneMenuState& state);

struct RecentMenuState {
  int kind = 0;  // the entry's kind (RecentChatRecord::m_nType)
  // One-to-one entries: the partner.
  bool partnerUnknown = false;
  bool partnerVisitor = false;
  bool partnerOffline = false;
  bool visitorSessionOpen = false;
  bool noOfflineFileRoute = false;
  // Public-group entries: the group's message tips are blocked.
  bool groupMuted = false;
};

PaneMenu RecentMenu(const RecentMenuState& state);
