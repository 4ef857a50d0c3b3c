/*
 * Keeps two separate maps, each made on first use, so one group can have an entry in both.
 */
#include "contactviews/bridges/GroupWindowMap.h"

GroupWindowMap& GroupWindowMap::DataWindows() {
  static GroupWindowMap map;
  return map;
}

GroupWindowMap& GroupWindowMap::ViewWindows() {
  static GroupWindowMap map;
  return map;
}

QWidget* GroupWindowMap::Live(std::uint32_t sid) {
  const auto found = m_windows.find(sid);
  if (found == m_windows.end()) return nullptr;
  // The window was destroyed and its QPointer cleared itself; the stale entry goes at the first
  // lookup after that.
  if (found->second.isNull()) {
    m_windows.erase(found);
    return nullptr;
  }
  return found->second.data();
}

bool GroupWindowMap::Raise(std::uint32_t sid) {
  QWidget* window = Live(sid);
  if (window == nullptr) return false;
  window->showNormal();
  window->raise();
  window->activateWindow();
  return true;
}
