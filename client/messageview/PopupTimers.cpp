/*
 * Keeps a table of running pop-up timers by window handle and timer id, beside the real window
 * timers. Start and Stop update both, except that in manual mode Start only fills the table.
 */
#include "PopupTimers.h"

#include <map>
#include <utility>

namespace {

bool g_manual = false;
std::map<std::pair<HWND, UINT_PTR>, UINT> g_running;

}  // namespace

void PopupTimers::Start(CWnd& window, UINT_PTR id, UINT periodMs) {
  // Starting a running timer again replaces its period; the entry is made in manual mode too.
  g_running[{window.GetSafeHwnd(), id}] = periodMs;
  if (!g_manual) window.SetTimer(id, periodMs);
}

void PopupTimers::Stop(CWnd& window, UINT_PTR id) {
  g_running.erase({window.GetSafeHwnd(), id});
  window.KillTimer(id);
}

bool PopupTimers::IsRunning(const CWnd& window, UINT_PTR id) {
  return g_running.contains({window.GetSafeHwnd(), id});
}

UINT PopupTimers::Period(const CWnd& window, UINT_PTR id) {
  const auto found = g_running.find({window.GetSafeHwnd(), id});
  return found == g_running.end() ? 0 : found->second;
}

void PopupTimers::Forget(const CWnd& window) {
  const HWND handle = window.GetSafeHwnd();
  std::erase_if(g_running, [handle](const auto& entry) { return entry.first.first == handle; });
}

PopupTimers::ManualScope::ManualScope() {
  g_manual = true;
}

PopupTimers::ManualScope::~ManualScope() {
  g_manual = false;
}
