#pragma once
// What one list type brings to the contact pane (CUserListDlg): the pane is the frame (the
// list control, its look, skin, timers, the right click, the double click, sending to the
// selection and the commands every pane shares); a list type fills the tree from the stores,
// gives the right-click menu of the current selection as a table, carries out its own
// commands and may take the double click.
//
// A list type is made for one pane by MakeContactPaneList (ContactPaneLists.h) and lives as
// long as the pane; it reaches the pane's list, stores and main window through the pane.
// UI thread.

#include <QString>

#include <cstdint>
#include <vector>

#include "TreeItemWalk.h"
#include "WinTypes.h"
#include "contactviews/panes/PaneMenu.h"
#include "contactviews/trees/DroppedFiles.h"

struct ContactInfo;

class ContactPaneList {
 public:
  virtual ~ContactPaneList() = default;

  // Fills the pane's tree from the stores (the pane has emptied it first where the list type
  // is rebuilt from nothing).
  virtual void Fill() = 0;
  // The right-click menu for the list's caret item and selection now; empty: no menu.
  virtual PaneMenu Menu() = 0;
  // Carries out a command of the list's own menus; false when the command is not one of the
  // list's, so the pane's shared commands (sending, history, profile, settings) run.
  virtual bool OnCommand(UINT /*id*/) { return false; }
  // A double click on an item; false when the pane's own handling (expand or collapse,
  // personal settings on the own item, the conversation with a contact) applies.
  virtual bool OnDoubleClick(HTREEITEM /*item*/) { return false; }
  // Opens the conversation of the list's group of the name; nothing in lists without groups.
  virtual void OpenGroup(const QString& /*name*/) {}
  // Builds the rows below an item whose children Fill left pending (ChildrenPending): one level.
  virtual void BuildChildren(HTREEITEM /*item*/) {}
  // Builds the rows down to every row of the person with the id, where they are pending.
  virtual void RevealPerson(std::int32_t /*id*/) {}
  // The persons below an item whose children are pending, as they would be built.
  virtual void AppendPendingPersons(HTREEITEM /*item*/,
                                    std::vector<const ContactInfo*>& /*persons*/) const {}
  // Whether the pane empties the tree before Fill (lists that re-use their items keep them).
  virtual bool ClearsBeforeFill() const { return true; }

  // What files dropped on the item go to: its persons (the default), the conversation of a
  // public group (SendFilesToGroup), or the persons of a contact group (the group's id goes
  // with the files).
  enum class DropTarget { Persons, PublicGroup, ContactGroup };
  virtual DropTarget DropTargetOf(HTREEITEM /*item*/) const { return DropTarget::Persons; }
  // Sends the dropped files into the conversation of the public group of the item.
  virtual void SendFilesToGroup(HTREEITEM /*item*/, const DroppedFiles& /*dropped*/) {}
};
