#pragma once
// The open windows of public groups by server id: the group data windows, and the join
// windows showing their view face. An opener looks here first and brings a live window
// forward instead of opening a second one; every opener keys by server id, so one group has
// at most one data window. Entries of closed windows drop out by themselves. UI thread.

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <map>

class GroupWindowMap {
 public:
  static GroupWindowMap& DataWindows();
  static GroupWindowMap& ViewWindows();

  // The live window of the group, or null.
  QWidget* Live(std::uint32_t sid);
  // Brings the live window of the group forward; false when there is none.
  bool Raise(std::uint32_t sid);
  void Enter(std::uint32_t sid, QWidget* window) { m_windows[sid] = window; }
  void Remove(std::uint32_t sid) { m_windows.erase(sid); }

 private:
  std::map<std::uint32_t, QPointer<QWidget>> m_windows;
};
