#pragma once
// The list types of the contact panes; the main window makes one pane of each.

struct PaneList {
  enum Type : int {
    kOrganisation = 0,  // departments and people, or the friend groups in custom grouping
    kContactGroups = 2,
    kPublicGroups = 3,
    kRecent = 4,
    kFriends = 5,
    kVisitors = 6,
    kAllColleagues = 7,  // one flat list of the organisation's people
  };
};
