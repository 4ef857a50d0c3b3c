#pragma once
// One content area below the main window's tab row: a contact pane of one list type, a feed
// pane or the application centre. The main window owns the area, places it, shows the one of
// the current tab and asks it for its selection; the subsystem that draws it implements this.
// UI thread.

#include <QString>

#include <cstdint>
#include <vector>

class QWidget;

class MainWindowPane {
 public:
  virtual ~MainWindowPane() = default;

  // The child window of the main window that the area draws in (owned by the pane).
  virtual QWidget* Widget() = 0;
  // The pane timer (id 7, 220 ms): it runs only on the pane that is shown; the pane remembers
  // whether it runs.
  virtual void SetPaneTimer(bool running) = 0;
  virtual bool IsPaneTimerRunning() const = 0;
  // A notice became pending: a shown area that flashes its unread rows, asleep while nothing
  // flashed, flashes again.
  virtual void WakeFlashing() {}
  // The keyboard focus into the area (its tree where it has one).
  virtual void TakeFocus() = 0;
  // Reloads the skin at the next paint when it last loaded another skin folder than the
  // current one, or was told to.
  virtual void ReloadSkinIfBehind(const QString& skinDir) = 0;
  // The ids of the selected contacts: selected departments contribute their members, the own
  // id is left out.
  virtual std::vector<std::uint32_t> SelectedIds() const = 0;
  // The number of items of the area's list (the friend count under the tabs).
  virtual int ItemCount() const = 0;
  // The window of the area's list, which the wheel scrolls; the area's own window when it has
  // no list.
  virtual QWidget* ListWindow() { return Widget(); }
  // Selected contacts are being dragged out of the list (the main window holds the mouse
  // meanwhile); the main window ends the drag where it drops them.
  virtual bool IsDragging() const { return false; }
  virtual void EndDrag() {}
  // Expands the path to the first department that holds people, so that a record of the
  // window (the demo's) shows colleagues with their pictures and presence.
  virtual void OpenFirstDepartment() {}
  // Opens the conversation with the colleague of the display name, as a double click on the
  // colleague does; the demo records it.
  virtual void OpenColleague(const QString& /*name*/) {}
  // The id of the colleague of the display name; 0 when the pane knows nobody of that name.
  virtual std::int32_t ColleagueId(const QString& /*name*/) const { return 0; }
  // Opens the conversation of the group of the name, as the group's menu does; the demo
  // records it. Nothing when the pane lists no such group.
  virtual void OpenGroup(const QString& /*name*/) {}
};
