#pragma once
// The right-click menus of the organisation, all-colleagues and friends panes, as tables from
// the state of the pane at the click (MenuState) to the items shown. MenuStateOf reads that
// state from a pane; the menu functions are pure.

#include <QString>

#include <optional>
#include <vector>

#include "contactviews/panes/PaneMenu.h"

class CUserListDlg;

// What the item under the cursor is.
enum class CaretKind { None, Own, Person, Group, EmptyGroup, Other };

struct MenuState {
  int listType = 0;
  int showType = 1;  // organisation pane: 1 organisation structure, 2 custom grouping
  int selectedCount = 0;
  bool multiSelect = true;
  CaretKind caret = CaretKind::None;
  // The caret contact's presence (m_nState) and whether its tips are blocked.
  int contactState = 0;
  bool tipsBlocked = false;
  bool offlineFileRoute = false;
  bool userOnline = true;
  bool largeAvatars = false;
  // The caret group is the default friend group "我的联系人".
  bool defaultGroup = false;
  // Custom grouping: the friend groups the caret contact may move to.
  std::optional<std::vector<QString>> moveGroups;
};

// The state of the pane's selection and caret item now.
MenuState MenuStateOf(const CUserListDlg& pane);

// Organisation (type 0) and all-colleagues (type 7) panes.
PaneMenu OrganisationMenu(const MenuState& state);
// Friends pane (type 5).
PaneMenu FriendMenu(const MenuState& state);
// The menu of a right click on the empty part of the organisation pane: avatar display, a
// separator, refresh, then (custom grouping) add group, add contact (organisation type 2)
// and order groups, or (organisation structure) add contact alone (organisation type 2).
PaneMenu OrganisationTabMenu(int showType, bool largeAvatars, int orgType);
// The organisation menu of display mode 1 and the custom grouping menu of mode 2, with the
// items of rename and delete greyed for the default group and the send items greyed for an
// empty group.
PaneMenu DisplayModeMenu(const MenuState& state, bool emptyGroup);
